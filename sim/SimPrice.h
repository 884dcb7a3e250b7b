#pragma once
// Prices and money of the simulated brokerage as exact integers of ten-thousandths, so
// that limit and step checks never depend on binary floating point. Texts are parsed and
// printed without the user's locale.

#include <QString>
#include <cstdint>
#include <optional>

namespace sim {

using Units = std::int64_t; // ten-thousandths of a price or money unit
inline constexpr Units kUnitScale = 10000;

// "1234", "1234.5", "-0.25", " 7.0001 " -> units. Empty text, other characters, more than
// four decimals that are not zeros, or a value beyond +-10^12 give nothing.
std::optional<Units> parseUnits(const QString& text);

// units -> text with exactly `decimals` decimals (0..4), rounded half away from zero.
QString formatUnits(Units value, int decimals);

// units -> text with at most three decimals and no trailing zeros ("0.###").
QString formatUnitsTrimmed(Units value);

// units -> double, for the binary quote records only.
double unitsToDouble(Units value);

// a * b / divisor, rounded half away from zero, without intermediate overflow.
Units mulDiv(Units a, std::int64_t b, std::int64_t divisor);

} // namespace sim
