#include "foundation/BizValue.h"

#include "foundation/BizDigits.h"
#include "foundation/BizNumberText.h"
#include "platform/Gbk.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace biz_text {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArrayView trimmed(QByteArrayView text) {
    qsizetype b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    return text.sliced(b, e - b);
}

// from_chars refuses a leading '+', which the servers and the original text
// conversions accept.
QByteArrayView withoutPlus(QByteArrayView text) {
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+')
        return text.sliced(1);
    return text;
}

} // namespace

namespace {

// Plain decimal digits with an optional sign, at most 18 digits: the form nearly every
// cell has, read without the general parser. False when the text is not of that form.
bool parsePlainInt(QByteArrayView t, std::int64_t& out) {
    const char* p = t.data();
    const char* end = p + t.size();
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    if (p == end || end - p > 18)
        return false;
    std::uint64_t wide = 0;
    if (end - p >= 8 && end - p <= 16) { // eight digits a step, reading only the text's bytes
        if (!biz_digits::from8To16At(p, int(end - p), wide))
            return false;
        out = negative ? -std::int64_t(wide) : std::int64_t(wide);
        return true;
    }
    std::int64_t v = 0;
    for (; p < end; ++p) {
        const unsigned d = static_cast<unsigned char>(*p) - unsigned('0');
        if (d > 9)
            return false;
        v = v * 10 + d;
    }
    out = negative ? -v : v;
    return true;
}

// Powers of ten that a double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// "[-]digits[.digits]" with at most 15 significant digits: the digits as an integer are
// exact in a double, and so is the power of ten, so one division is correctly rounded and
// gives what the general parser gives. False for any other form.
bool parsePlainDecimal(QByteArrayView t, double& out) {
    const char* p = t.data();
    const char* end = p + t.size();
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    const char* digitsFrom = p;
    while (p < end && *p == '0') // leading zeros are no significant digits
        ++p;
    std::int64_t mantissa = 0;
    const char* significant = p;
    // At most 16 digits are taken in all, so the mantissa cannot overflow; a 16th makes
    // the text one for the general parser.
    for (; p < end && unsigned(*p - '0') <= 9 && p - significant < 16; ++p)
        mantissa = mantissa * 10 + (*p - '0');
    int digits = int(p - significant);
    bool any = p > digitsFrom;
    int decimals = 0;
    if (p < end && *p == '.') {
        const char* fraction = ++p;
        if (mantissa == 0) { // zeros right after the point are no significant digits either
            while (p < end && *p == '0')
                ++p;
        }
        const char* fractionDigits = p;
        for (; p < end && unsigned(*p - '0') <= 9 && digits + (p - fractionDigits) < 16; ++p)
            mantissa = mantissa * 10 + (*p - '0');
        digits += int(p - fractionDigits);
        decimals = int(p - fraction);
        any = any || p > fraction;
    }
    if (p != end || !any || digits > 15 || decimals > 22)
        return false;
    const double v = static_cast<double>(mantissa) / kExactPowers[decimals];
    out = negative ? -v : v;
    return true;
}

} // namespace

bool parseInt64(QByteArrayView text, std::int64_t& out) {
    if (parsePlainInt(text, out))
        return true;
    const QByteArrayView t = withoutPlus(trimmed(text));
    if (t.isEmpty())
        return false;
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 10);
    if (ec != std::errc() || end != t.data() + t.size())
        return false;
    out = v;
    return true;
}

bool parseDouble(QByteArrayView text, double& out) {
    if (parsePlainDecimal(text, out))
        return true;
    const QByteArrayView t = withoutPlus(trimmed(text));
    if (t.isEmpty())
        return false;
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

int formatInt64To(char* out, std::int64_t v) {
    return biz_print::formatInt64(out, v);
}

int formatUnitsTo(char* out, bool negative, std::uint64_t units, int scale) {
    return biz_print::formatUnits(out, negative, units, scale);
}

int formatFixedTo(char* out, double v, int scale) {
    // v x 10^scale rounded to a whole number is the text when the product is small enough
    // to be off by far less than a unit, and not so near a half that the product's own
    // rounding could tip it: the exact conversion decides those.
    if (scale <= 15 && std::isfinite(v)) {
        const double product = v * kExactPowers[scale];
        const double magnitude = std::fabs(product);
        if (magnitude < 1099511627776.0) { // 2^40: the product is off by 2^-13 at most
            const double fraction = magnitude - std::floor(magnitude);
            if (std::fabs(fraction - 0.5) > 1e-3) {
                // "-0.00" for a negative value or zero, as "%.*f" writes
                return formatUnitsTo(out, std::signbit(v), static_cast<std::uint64_t>(std::nearbyint(magnitude)),
                                     scale);
            }
        }
    }
    // 309 integer digits, a sign, a point and at most 255 decimals fit in kMaxFixed.
    return static_cast<int>(std::to_chars(out, out + kMaxFixed, v, std::chars_format::fixed, scale).ptr -
                            out);
}

QByteArray formatInt64(std::int64_t v) {
    char buf[kMaxInt64];
    return QByteArray(buf, formatInt64To(buf, v));
}

QByteArray formatFixed(double v, int scale) {
    char buf[kMaxFixed];
    return QByteArray(buf, formatFixedTo(buf, v, scale));
}

int formatGeneralTo(char* out, double v) {
    return static_cast<int>(std::to_chars(out, out + kMaxGeneral, v, std::chars_format::general, 15).ptr - out);
}

QByteArray formatGeneral(double v) {
    char buf[kMaxGeneral];
    return QByteArray(buf, formatGeneralTo(buf, v));
}

bool isWrittenForm(QByteArrayView text, bool wholeNumber) {
    const char* p = text.data();
    const char* end = p + text.size();
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    const char* intStart = p;
    while (p < end && unsigned(*p - '0') <= 9)
        ++p;
    const qsizetype intDigits = p - intStart;
    // "0" alone, or no leading zero; "-0" is written "0".
    if (intDigits == 0 || (intDigits > 1 && *intStart == '0'))
        return false;
    const bool zeroWhole = *intStart == '0';
    if (wholeNumber)
        return p == end && intDigits <= 18 && !(negative && zeroWhole);
    if (p == end)
        return intDigits <= 15 && !(negative && zeroWhole);
    if (*p != '.')
        return false;
    const char* fracStart = ++p;
    while (p < end && unsigned(*p - '0') <= 9)
        ++p;
    const qsizetype fracDigits = p - fracStart;
    // The written form has no trailing zero and no empty fraction.
    if (p != end || fracDigits == 0 || end[-1] == '0')
        return false;
    if (!zeroWhole) // fixed notation up to 15 digits before the point, 15 significant
        return intDigits <= 15 && intDigits + fracDigits <= 15;
    // 0.000d is the smallest written without an exponent; the leading zeros are not
    // significant. Up to 15 significant digits read back as the same decimal (DBL_DIG).
    qsizetype zeros = 0;
    while (zeros < fracDigits && fracStart[zeros] == '0')
        ++zeros;
    return zeros <= 3 && fracDigits - zeros <= 15;
}

bool writtenFormOf(QByteArrayView text, bool wholeNumber, QByteArrayView& written) {
    if (!wholeNumber && text.contains('.')) {
        qsizetype length = text.size();
        while (length > 0 && text[length - 1] == '0')
            --length;
        if (length > 0 && text[length - 1] == '.')
            --length;
        text = text.first(length);
    }
    if (!isWrittenForm(text, wholeNumber))
        return false;
    written = text;
    return true;
}

// Rounds half to even, as the original variant conversion does; out of range is no number.
bool roundToInt64(double d, std::int64_t& out) {
    if (!std::isfinite(d))
        return false;
    const double r = std::nearbyint(d);
    if (r < -9223372036854775808.0 || r >= 9223372036854775808.0)
        return false;
    out = static_cast<std::int64_t>(r);
    return true;
}

bool textToInt64(QByteArrayView text, std::int64_t& out) {
    if (parseInt64(text, out))
        return true;
    double d = 0;
    return parseDouble(text, d) && roundToInt64(d, out);
}

} // namespace biz_text

BizValue::BizValue(const QString& text) : kind_(Kind::Text), bytes_(gbk::encode(text)) {}

void BizValue::assignOwned(const BizValue& other) {
    const bool carriesBytes = other.kind_ == Kind::Text || other.kind_ == Kind::Bytes;
    if (!carriesBytes || other.bytes_.isNull() || other.bytes_.size() > kOwnedBytes) {
        *this = other;
        return;
    }
    kind_ = other.kind_;
    int_ = other.int_;
    double_ = other.double_;
    // Storage of its own: made once, then reused by every later value.
    if (!bytes_.isDetached() || bytes_.capacity() < kOwnedBytes) {
        bytes_ = QByteArray();
        bytes_.reserve(kOwnedBytes);
    }
    bytes_.resize(other.bytes_.size());
    if (!other.bytes_.isEmpty())
        std::memcpy(bytes_.data(), other.bytes_.constData(), std::size_t(other.bytes_.size()));
}

BizValue BizValue::null() {
    BizValue v;
    v.kind_ = Kind::Null;
    return v;
}

BizValue BizValue::text(QByteArray gbkBytes) {
    BizValue v;
    v.kind_ = Kind::Text;
    v.bytes_ = std::move(gbkBytes);
    return v;
}

BizValue BizValue::bytes(QByteArray raw) {
    BizValue v;
    v.kind_ = Kind::Bytes;
    v.bytes_ = std::move(raw);
    return v;
}

QString BizValue::toString() const {
    switch (kind_) {
    case Kind::Text:
    case Kind::Bytes:
        return gbk::decode(bytes_);
    case Kind::Int:
    case Kind::Double:
        return QString::fromLatin1(toText());
    default:
        return QString();
    }
}

QByteArrayView BizValue::textTo(char* buffer) const {
    switch (kind_) {
    case Kind::Text:
    case Kind::Bytes:
        return bytes_;
    case Kind::Int:
        return QByteArrayView(buffer, biz_text::formatInt64To(buffer, int_));
    case Kind::Double:
        return QByteArrayView(buffer, biz_text::formatGeneralTo(buffer, double_));
    default:
        return QByteArrayView();
    }
}

QByteArray BizValue::toText() const {
    switch (kind_) {
    case Kind::Text:
    case Kind::Bytes:
        return bytes_;
    case Kind::Int:
        return biz_text::formatInt64(int_);
    case Kind::Double:
        return biz_text::formatGeneral(double_);
    default:
        return QByteArray();
    }
}

std::int64_t BizValue::toInt64(bool* ok) const {
    std::int64_t v = 0;
    bool good = false;
    switch (kind_) {
    case Kind::Int:
        v = int_;
        good = true;
        break;
    case Kind::Double:
        good = biz_text::roundToInt64(double_, v);
        break;
    case Kind::Text:
        good = biz_text::textToInt64(bytes_, v);
        break;
    default:
        break;
    }
    if (!good)
        v = 0;
    if (ok)
        *ok = good;
    return v;
}

double BizValue::toDouble(bool* ok) const {
    double v = 0;
    bool good = false;
    switch (kind_) {
    case Kind::Int:
        v = static_cast<double>(int_);
        good = true;
        break;
    case Kind::Double:
        v = double_;
        good = true;
        break;
    case Kind::Text:
        good = biz_text::parseDouble(bytes_, v);
        break;
    default:
        break;
    }
    if (!good)
        v = 0;
    if (ok)
        *ok = good;
    return v;
}

QByteArray BizValue::toBytes() const {
    return kind_ == Kind::Bytes ? bytes_ : QByteArray();
}

bool operator==(const BizValue& a, const BizValue& b) {
    if (a.kind_ != b.kind_)
        return false;
    switch (a.kind_) {
    case BizValue::Kind::Int:
        return a.int_ == b.int_;
    case BizValue::Kind::Double:
        return a.double_ == b.double_;
    case BizValue::Kind::Text:
    case BizValue::Kind::Bytes:
        return a.bytes_ == b.bytes_;
    default:
        return true;
    }
}
