#pragma once
// Money amounts typed by the user, as exact cents. Only plain decimal text is an amount:
// digits with at most one "." and at most two decimals, no sign, no exponent, no blanks
// inside; so "1e5", "-3" or "0x10" can never reach the server as an amount.

#include <QString>
#include <cstdint>
#include <optional>

namespace money_text {

// Integer digits allowed: the amount members of the request records hold 15 characters.
inline constexpr int kMaxIntegerDigits = 12;

// The cents of a plain decimal text (trimmed first); none when the text is not one.
std::optional<std::int64_t> ParseCents(const QString& text);
// The amount with two decimals, without separators: 123456 -> "1234.56".
QString CentsText(std::int64_t cents);
// Cents as the currency value that the capital-numeral helper takes.
double CentsToDouble(std::int64_t cents);

} // namespace money_text
