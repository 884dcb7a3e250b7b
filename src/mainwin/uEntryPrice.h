#pragma once
// Order prices and amounts as the entry panel checks and steps them: exact integers of a
// millionth of a price unit, so that a tick of 0.2 or 0.005 steps without binary drift and
// limits compare exactly. Texts are parsed and printed without the user's locale.

#include <QString>
#include <cstdint>
#include <optional>

namespace EntryPrice {

using Units = std::int64_t; // millionths of a price unit

inline constexpr Units kScale = 1'000'000;
inline constexpr Units kSystemLimit = 99'999'999 * kScale; // "委托价格超出系统限制！" above it
inline constexpr Units kMarketLimit = 10;                   // 0.00001: up to it a market order
inline constexpr Units kStepFloor = 100;                    // 0.0001: the spinner's zero

// A plain decimal: digits with at most one "." and at most six decimals, no sign, no
// exponent; the trimmed text. None for anything else (also "-1", "1e3", "").
std::optional<Units> Parse(const QString& text);
// The shortest decimal text ("3.2", "0", "0.005").
QString Format(Units price);

// The spinner's tag (thousandths of a price unit) as a tick; none for a tag below 1.
std::optional<Units> TickOfTag(int tagThousandths);

// The price on the tick grid: the nearest multiple of tick (half rounds up). None when the
// multiple would not fit a 32-bit count: such a price is refused, never made one tick.
std::optional<Units> Snap(Units price, Units tick);

// One spinner step: up adds the tick; down subtracts it from a price above 0.0001, a
// result below 0.0001 becomes 0.
Units StepUp(Units price, Units tick);
Units StepDown(Units price, Units tick);

// A whole number of lots from 1 up that fits the order record's amount (at most 10 digits,
// below 2^31); none otherwise (also "0", "-3", "abc", "1.5").
std::optional<std::int64_t> ParseAmount(const QString& text);

} // namespace EntryPrice
