#pragma once
// The colours that settings and style files keep: 32-bit TColor numbers in BGR order
// ($00BBGGRR), their texts ("$00BBGGRR" or a standard name such as clWhite), and QColor.
// Files keep the numbers and texts unchanged; only the screen side is QColor.

#include <QColor>
#include <QString>
#include <cstdint>
#include <optional>

namespace colortext {

using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                        clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                        clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                        clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF;

// The low three bytes as blue, green, red; system colours (high byte set) have no fixed RGB
// and give an invalid QColor.
QColor toQColor(TColor color);
TColor fromQColor(const QColor& color);

// The standard name when the value has one, else "$00" and six upper-case hex digits.
QString toText(TColor color);
// A standard name (any case), "$" hex, "0x" hex or a decimal number; none for anything else.
std::optional<TColor> fromText(const QString& text);

} // namespace colortext
