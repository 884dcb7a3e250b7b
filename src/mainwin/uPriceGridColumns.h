#pragma once
// The column tables of the six price pages: the five contract pages share one table, the
// combination page has its own. A column's Tag is the quote field it shows.

#include <vector>

struct TGridColumn;

namespace PriceGridColumns {

inline constexpr int kArbiPage = 5;

// Tags of the contract pages.
enum ContractTag {
    Code = 0, CodeName = 1, CurrentPrice = 2, BuyPrice1 = 3, BuyAmount1 = 4, SellPrice1 = 5, SellAmount1 = 6,
    RealAmount = 7, UnRealAmount = 8, Direction = 9, DirectionRange = 10, HighPrice = 11, LowPrice = 12,
    AvgPrice = 13, OpenPrice = 14, PreSquarePrice = 15, UpLimitPrice = 32, DownLimitPrice = 33, ExchType = 34,
    preClosePrice = 35, HoldChange = 36,
};

// Tags of the combination page.
enum ArbiTag {
    FirstCode = 0, SecondCode = 1, ArbiType = 2, ArbiBuyPrice = 3, ArbiBuyAmount = 4, ArbiSellPrice = 5,
    ArbiSellAmount = 6, TotalBuyAmount = 7, TotalSellAmount = 8, ArbiHighPrice = 9, ArbiLowPrice = 10,
    ArbiUpLimitPrice = 11, ArbiDownLimitPrice = 12, ArbiCode = 13, ArbiExchType = 14, BuyPriceLast = 19,
    BuyAmountLast = 20, SellPriceLast = 21, SellAmountLast = 22, LastPrice = 23, LastPriceLast = 24,
};

std::vector<TGridColumn> ContractColumns();
std::vector<TGridColumn> ArbiColumns();

} // namespace PriceGridColumns
