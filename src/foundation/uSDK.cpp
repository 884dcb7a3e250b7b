/*
 * Stateless helpers for money and date texts, cutting and padding strings, a reversible letter
 * encoding and a few system lookups. FormatMoney and AmountToChineseCapital both take their digits
 * from twoDecimals and so share its rounding; the capital form hands amounts it cannot spell to
 * FormatMoney. ScrambleBytes and UnscrambleBytes step the same 16-bit state over the scrambled
 * bytes and must be changed together, while the text versions add the GBK conversion.
 */
#include "uSDK.h"

#include "ScramblerKeys.h"
#include "platform/Gbk.h"
#include "platform/SystemInfo.h"
#include "platform/VersionNote.h"

#include <QStringList>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// |value| rounded half away from zero to two decimals, as "digits.dd". Rounds the
// shortest decimal form that reads back as value, so 1.005 gives 1.01 as a person
// expects, not 1.00 as the binary value nearest to it would.
std::string twoDecimals(double absValue) {
    char buffer[512];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, absValue, std::chars_format::fixed);
    const std::string text = ec == std::errc() ? std::string(buffer, end) : std::string("0");
    const auto dot = text.find('.');
    std::string digits = text.substr(0, dot);
    std::string fraction = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    // The third decimal alone decides. For 9.995 the digits become "999", the carry turns them
    // into "000" and a "1" goes in front, which gives "10.00".
    const bool roundUp = fraction.size() > 2 && fraction[2] >= '5';
    fraction.resize(2, '0');
    digits += fraction;
    if (roundUp) {
        auto at = digits.size();
        while (at > 0 && digits[at - 1] == '9')
            digits[--at] = '0';
        if (at == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[at - 1];
    }
    return digits.substr(0, digits.size() - 2) + '.' + digits.substr(digits.size() - 2);
}

} // namespace

int TToolKit::PasswordStrength(const QString& password) {
    // Up to five characters rate 1 whatever they are. Beyond that the number of character classes
    // counts: "abcdef" gives 1, "abc123" 2 and "Abc123" 3.
    if (password.size() <= 5)
        return 1;
    bool digit = false, upper = false, lower = false, other = false;
    for (QChar c : password) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            digit = true;
        else if (u >= u'A' && u <= u'Z')
            upper = true;
        else if (u >= u'a' && u <= u'z')
            lower = true;
        else
            other = true;
    }
    const int classes = int(digit) + int(upper) + int(lower) + int(other);
    return classes < 2 ? 1 : classes == 2 ? 2 : 3;
}

int TToolKit::DaysInMonth(const QDate& date) {
    return date.isValid() ? date.daysInMonth() : 0;
}

QString TToolKit::PadLeft(const QString& text, const QString& fill, int length) {
    // QString::left returns the whole text for a negative count, so the width is held at 0 or
    // more.
    const qsizetype width = std::max(length, 0);
    QString result = text.left(width);
    // An empty fill would never lengthen the result and the loop would not end, so a blank
    // replaces it.
    const QString filler = fill.isEmpty() ? QStringLiteral(" ") : fill;
    while (result.size() < width)
        result.prepend(filler);
    return result;
}

QString TToolKit::FormatMoney(double amount) {
    // Infinity and NaN have no digits to round or group, so they leave before twoDecimals.
    if (!std::isfinite(amount))
        return std::isnan(amount) ? QStringLiteral("nan")
               : amount < 0       ? QStringLiteral("-inf")
                                  : QStringLiteral("inf");
    const std::string fixed = twoDecimals(std::fabs(amount));
    const auto dot = fixed.find('.');
    QString result = InsertThousandsSeparators(QString::fromLatin1(fixed.substr(0, dot))) +
                     QString::fromLatin1(fixed.substr(dot));
    if (amount < 0 && std::fabs(amount) > 0.00001)
        result.prepend(u'-');
    return result;
}

QString TToolKit::AmountToChineseCapital(double amount) {
    const double a = std::fabs(amount);
    // Infinity also exceeds the limit and is answered by FormatMoney.
    if (std::isnan(a) || a > 1e11)
        return FormatMoney(amount);
    if (a < 0.01)
        return QStringLiteral("零");

    // One unit for each digit position, aligned at the right end with 分. At the limit of 1e11 the
    // amount has 14 digits, so first is 1 and the index never falls below 0.
    static const QString kUnits = QStringLiteral("万仟佰拾亿仟佰拾万仟佰拾元角分");
    static const QString kNumerals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    constexpr int kYiAt = 4, kWanAt = 8, kYuanAt = 12, kFenAt = 14;

    std::string fen = twoDecimals(a);
    // Without the point the digits count fen: 1005.30 becomes "100530", and first is 15 - 6 = 9,
    // the 仟 before 元.
    fen.erase(fen.find('.'), 1);
    fen.erase(0, std::min(fen.find_first_not_of('0'), fen.size() - 1));
    const int first = kUnits.size() - static_cast<int>(fen.size());

    QString result = amount < 0 ? QStringLiteral("负") : QString();
    auto digitAt = [&](int position) { return position < first ? 0 : fen[position - first] - '0'; };
    for (int position = first; position <= kFenAt; ++position) {
        const int digit = digitAt(position);
        if (digit != 0) {
            result += kNumerals[digit];
            result += kUnits[position];
            continue;
        }
        // A zero digit still writes 亿 and 元, which close their group, but 万 only when the group
        // before it has a digit: 100000000 gives 壹亿元整 without 万.
        if (position == kYiAt || position == kYuanAt)
            result += kUnits[position];
        else if (position == kWanAt && (digitAt(5) != 0 || digitAt(6) != 0 || digitAt(7) != 0))
            result += kUnits[position];
        // A run of zeros yields one 零, written just before the next nonzero digit: 1005.30 reads
        // 壹仟零伍元叁角整.
        if (position != kFenAt && digitAt(position + 1) != 0)
            result += kNumerals[0];
    }
    if (digitAt(kFenAt) == 0)
        result += QStringLiteral("整");
    return result;
}

QString TToolKit::GetDelimitedField(const QString& text, int n, QChar separator) {
    if (n < 0)
        return {};
    // Empty fields keep their place, so in "a,,c" field 1 is empty and field 2 is "c".
    const QStringList fields = text.split(separator);
    return n < fields.size() ? fields[n] : QString();
}

QString TToolKit::GetMacAddress(const QString& separator) {
    const QByteArray address = system_info::adapterAddress();
    QStringList pairs;
    for (char byte : address)
        pairs.append(
            QStringLiteral("%1").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0')).toUpper());
    return pairs.join(separator);
}

int TToolKit::CountSubStr(const QString& pattern, const QString& text) {
    if (pattern.isEmpty())
        return 0;
    int count = 0;
    // The search resumes one character after each hit, so overlapping hits count: "aa" occurs
    // three times in "aaaa".
    for (qsizetype at = text.indexOf(pattern); at >= 0; at = text.indexOf(pattern, at + 1))
        ++count;
    return count;
}

QString TToolKit::GetFileVersion(const QString& fileName) {
    return version_note::read(fileName).value_or(QStringLiteral("1.0.0.0"));
}

void TToolKit::ZeroFill(void* buffer, std::size_t size) {
    if (buffer != nullptr)
        std::memset(buffer, 0, size);
}

QString TToolKit::FormatIntDate(int date) {
    // Widened to 64 bits because the smallest int has no positive counterpart in int.
    const qint64 value = date;
    QString text = QString::number(value < 0 ? -value : value).rightJustified(8, u'0');
    // The later position goes first so that the insertion does not shift the earlier one: 20240305
    // becomes 202403-05, then 2024-03-05.
    text.insert(6, u'-');
    text.insert(4, u'-');
    if (value < 0)
        text.prepend(u'-');
    return text;
}

QString TToolKit::ReplaceAll(const QString& text, const QString& pattern, const QString& replacement) {
    // QString::replace would match an empty pattern at every position.
    if (pattern.isEmpty())
        return text;
    return QString(text).replace(pattern, replacement);
}

QByteArray TToolKit::ScrambleBytes(QByteArrayView bytes) {
    using namespace scrambler_keys;
    std::uint16_t state = kScrambleSeed;
    QByteArray out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto scrambled = static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) ^ (state >> 8));
        // Two base-26 digits hold one byte: 200 is 7 * 26 + 18 and becomes "HS".
        out.append(static_cast<char>('A' + scrambled / 26));
        out.append(static_cast<char>('A' + scrambled % 26));
        // The state advances with the scrambled byte, not the plain one, so the reverse direction
        // can follow it from its input.
        state = advance(state, scrambled, kScrambleMultiplier, kScrambleAddend);
    }
    return out;
}

std::optional<QByteArray> TToolKit::UnscrambleBytes(QByteArrayView scrambled) {
    using namespace scrambler_keys;
    for (char c : scrambled)
        if (c < 'A' || c > 'Z')
            return std::nullopt;
    std::uint16_t state = kScrambleSeed;
    QByteArray out;
    out.reserve(scrambled.size() / 2);
    for (qsizetype at = 0; at + 1 < scrambled.size(); at += 2) {
        const int value = (scrambled[at] - 'A') * 26 + (scrambled[at + 1] - 'A');
        // Two letters can express more than a byte holds: "JV" is 255, and "JW" would be 256.
        if (value > 255)
            return std::nullopt;
        const auto byte = static_cast<std::uint8_t>(value);
        out.append(static_cast<char>(byte ^ (state >> 8)));
        state = advance(state, byte, kScrambleMultiplier, kScrambleAddend);
    }
    return out;
}

QString TToolKit::ScrambleText(const QString& text) {
    return QString::fromLatin1(ScrambleBytes(gbk::encode(text)));
}

QString TToolKit::UnscrambleText(const QString& scrambled, bool* ok) {
    // Anything beyond Latin-1 is outside A-Z; toLatin1 would turn it into "?".
    for (QChar c : scrambled) {
        if (c.unicode() > 0xFF) {
            if (ok)
                *ok = false;
            return {};
        }
    }
    // Characters from 0x80 to 0xFF pass through toLatin1 unchanged and are refused by the A-Z
    // check. Only ok tells a failure from an empty text.
    const std::optional<QByteArray> bytes = UnscrambleBytes(scrambled.toLatin1());
    if (ok)
        *ok = bytes.has_value();
    return bytes ? gbk::decode(*bytes) : QString();
}

QString TToolKit::InsertThousandsSeparators(const QString& digits) {
    const qsizetype signLength = digits.startsWith(u'-') ? 1 : 0;
    QString result = digits;
    // Inserting from the right keeps the remaining positions valid, and stopping at the sign turns
    // "-123456" into "-123,456" rather than "-,123,456". The count starts at the end of the
    // string, so a fraction must be cut off first, as FormatMoney does.
    for (qsizetype at = digits.size() - 3; at > signLength; at -= 3)
        result.insert(at, u',');
    return result;
}

QString TToolKit::RemoveThousandsSeparators(const QString& text) {
    return QString(text).remove(u',');
}

QString TToolKit::GetWindowsVersionName() {
    return system_info::osName();
}
