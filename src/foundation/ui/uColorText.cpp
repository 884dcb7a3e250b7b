/*
 * Converts colours between TColor, QColor and the text form kept in settings-like strings: a name
 * where the table has one, otherwise a number. Writing and reading share one name table, so a
 * written name reads back as the same value.
 */
#include "uColorText.h"

#include <array>
#include <charconv>

namespace colortext {

namespace {

struct NamedColor {
    const char* name;
    TColor value;
};

// The first name of a value is the one written; the others are read as aliases.
constexpr std::array<NamedColor, 24> kNames{{
    {"clBlack", clBlack},       {"clMaroon", clMaroon},    {"clGreen", clGreen},
    {"clOlive", clOlive},       {"clNavy", clNavy},        {"clPurple", clPurple},
    {"clTeal", clTeal},         {"clGray", clGray},        {"clSilver", clSilver},
    {"clRed", clRed},           {"clLime", clLime},        {"clYellow", clYellow},
    {"clBlue", clBlue},         {"clFuchsia", clFuchsia},  {"clAqua", clAqua},
    {"clWhite", clWhite},       {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},      {"clMedGray", 0xA4A0A0},   {"clLtGray", clSilver},
    {"clDkGray", clGray},       {"clNone", 0x1FFFFFFF},    {"clDefault", 0x20000000},
}};

std::optional<TColor> parseNumber(QByteArrayView digits, int base) {
    if (digits.isEmpty())
        return std::nullopt;
    std::int64_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value, base);
    // The whole text must be digits, with an optional minus. Both signed and unsigned 32-bit
    // spellings are accepted: -1 and 4294967295 both give 0xFFFFFFFF.
    if (ec != std::errc() || ptr != end || value < INT32_MIN || value > UINT32_MAX)
        return std::nullopt;
    return TColor(std::uint32_t(value));
}

} // namespace

QColor toQColor(TColor color) {
    // A value with anything in the top byte is no plain RGB colour, such as clNone (0x1FFFFFFF),
    // and gives an invalid QColor.
    if (color & 0xFF000000u)
        return {};
    // Red sits in the lowest byte: 0xF0CAA6 is red A6, green CA, blue F0.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

TColor fromQColor(const QColor& color) {
    // Colours held in another model, such as HSV, are converted first; alpha is dropped.
    const QColor rgb = color.toRgb();
    return TColor(rgb.red()) | (TColor(rgb.green()) << 8) | (TColor(rgb.blue()) << 16);
}

QString toText(TColor color) {
    for (const auto& n : kNames)
        if (n.value == color)
            return QString::fromLatin1(n.name);
    // Padded to eight digits: 0x123456 becomes "$00123456".
    return QStringLiteral("$%1").arg(color, 8, 16, QChar('0')).toUpper();
}

std::optional<TColor> fromText(const QString& text) {
    const QString t = text.trimmed();
    for (const auto& n : kNames)
        if (t.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return n.value;
    // Characters outside Latin-1 turn into '?', which parseNumber rejects.
    const QByteArray bytes = t.toLatin1();
    if (bytes.startsWith('$'))
        return parseNumber(QByteArrayView(bytes).sliced(1), 16);
    if (bytes.startsWith("0x") || bytes.startsWith("0X"))
        return parseNumber(QByteArrayView(bytes).sliced(2), 16);
    return parseNumber(bytes, 10);
}

} // namespace colortext
