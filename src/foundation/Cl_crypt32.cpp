/*
 * Turns bytes into a string of decimal digits and back with a 16-bit running key. The random
 * six-digit prefix gives both the starting key and the multiplier, so a code carries all that
 * decoding needs besides the shared constants. The text forms convert through GBK and rest on the
 * byte forms.
 */
#include "Cl_crypt32.h"

#include "RandomSource.h"
#include "ScramblerKeys.h"
#include "platform/Gbk.h"

namespace {

// Prefixes run from 100000 to 999999, so the number always prints as exactly six digits.
constexpr std::uint32_t kPrefixLow = 100000;
constexpr std::uint32_t kPrefixCount = 900000;

// QChar::isDigit would also accept the digits of other scripts, which the subtraction of u'0'
// cannot convert.
bool isDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The decimal value of digits, or -1 when one of them is no ASCII digit.
long digitsValue(QStringView digits) {
    long value = 0;
    for (QChar c : digits) {
        if (!isDigit(c))
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

QString EncodeBytes(QByteArrayView bytes) {
    const std::uint32_t n = kPrefixLow + random_source::below(kPrefixCount);
    const std::uint16_t multiplier = scrambler_keys::encodeMultiplier(n);
    auto state = static_cast<std::uint16_t>(n);

    QString code = QString::number(n);
    code.reserve(6 + 3 * bytes.size());
    for (char c : bytes) {
        // With prefix 100000 the state is 34464 (0x86A0), so 'A' (0x41) becomes 0x41 ^ 0x86 = 199
        // and is written "199".
        const auto scrambled = static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) ^ (state >> 8));
        state = scrambler_keys::advance(state, scrambled, multiplier, scrambler_keys::kEncodeAddend);
        code.append(QChar(u'0' + scrambled / 100));
        code.append(QChar(u'0' + scrambled / 10 % 10));
        code.append(QChar(u'0' + scrambled % 10));
    }
    return code;
}

std::optional<QByteArray> DecodeBytes(QStringView code) {
    if (code.size() < 6 || (code.size() - 6) % 3 != 0)
        return std::nullopt;
    const long n = digitsValue(code.left(6));
    if (n < 0)
        return std::nullopt;
    const std::uint16_t multiplier = scrambler_keys::encodeMultiplier(static_cast<std::uint32_t>(n));
    auto state = static_cast<std::uint16_t>(n);

    QByteArray bytes;
    bytes.reserve((code.size() - 6) / 3);
    for (qsizetype at = 6; at < code.size(); at += 3) {
        const long value = digitsValue(code.mid(at, 3));
        // Three digits can reach 999, but a scrambled byte ends at 255.
        if (value < 0 || value > 255)
            return std::nullopt;
        const auto scrambled = static_cast<std::uint8_t>(value);
        bytes.append(static_cast<char>(scrambled ^ (state >> 8)));
        // The key advances from the scrambled byte, as in EncodeBytes, so both sides pass through
        // the same states.
        state = scrambler_keys::advance(state, scrambled, multiplier, scrambler_keys::kEncodeAddend);
    }
    return bytes;
}

QString EncodeText(const QString& text) {
    return EncodeBytes(gbk::encode(text));
}

std::optional<QString> TryDecodeText(const QString& code) {
    const std::optional<QByteArray> bytes = DecodeBytes(code);
    if (!bytes)
        return std::nullopt;
    return gbk::decode(*bytes);
}

QString DecodeText(const QString& code) {
    return TryDecodeText(code).value_or(QString::fromLatin1(scrambler_keys::kDecodeMarker));
}
