#pragma once
// The trade pages by the numbers the answers and the rules know them (pgcTrade's order):
// the order book, the order query, the deals, the funds and the positions.

namespace trade_page {
inline constexpr int kEntrust = 0;
inline constexpr int kQueryEntrust = 1;
inline constexpr int kBusiness = 2;
inline constexpr int kFund = 3;
inline constexpr int kHold = 4;
} // namespace trade_page
