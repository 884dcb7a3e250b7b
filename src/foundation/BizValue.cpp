#include "foundation/BizValue.h"

#include "foundation/BizDigits.h"
#include "platform/Gbk.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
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

namespace {

constexpr std::uint64_t kPowersOfTen[] = {1ull,
                                          10ull,
                                          100ull,
                                          1000ull,
                                          10000ull,
                                          100000ull,
                                          1000000ull,
                                          10000000ull,
                                          100000000ull,
                                          1000000000ull,
                                          10000000000ull,
                                          100000000000ull,
                                          1000000000000ull,
                                          10000000000000ull,
                                          100000000000000ull,
                                          1000000000000000ull,
                                          10000000000000000ull,
                                          100000000000000000ull,
                                          1000000000000000000ull,
                                          10000000000000000000ull};

int decimalDigits(std::uint64_t v) {
    // The bit length times log10(2) is the digit count or one less.
    const int guess = ((64 - __builtin_clzll(v | 1)) * 1233) >> 12;
    return guess + (guess < 20 && v >= kPowersOfTen[guess] ? 1 : 0);
}

// Numbers are printed per cell of every row a writer packs: eight digits at a time come
// from one short run of vector multiplies (divisions by 10000, then by 1000, 100 and 10 in
// parallel), where a digit-by-digit loop waits on one division after another. Digits are
// stored in whole words where they belong, never read back from memory.
std::uint64_t eightDigits(std::uint32_t v) { // v < 10^8; the first digit in the lowest byte
    const __m128i value = _mm_cvtsi32_si128(static_cast<int>(v));
    // abcd and efgh: v divided by 10000 (multiply by ceil(2^45 / 10^4), shift by 45).
    const __m128i abcd = _mm_srli_epi64(_mm_mul_epu32(value, _mm_set1_epi32(static_cast<int>(0xD1B71759))), 45);
    const __m128i efgh = _mm_sub_epi32(value, _mm_mul_epu32(abcd, _mm_set1_epi32(10000)));
    // Four copies of each, times 4 so that the first multiply keeps two more bits.
    const __m128i both = _mm_slli_epi64(_mm_unpacklo_epi16(abcd, efgh), 2);
    const __m128i pairs = _mm_unpacklo_epi16(both, both);
    const __m128i copies = _mm_unpacklo_epi32(pairs, pairs);
    // x / 1000, x / 100, x / 10, x: multipliers ceil(2^23/1000), ceil(2^19/100),
    // ceil(2^17/10) and 2^15, then the rest of each shift.
    const __m128i divided = _mm_mulhi_epu16(copies, _mm_setr_epi16(8389, 5243, 13108, -32768, 8389, 5243, 13108, -32768));
    const __m128i prefixes = _mm_mulhi_epu16(divided, _mm_setr_epi16(1 << 7, 1 << 11, 1 << 13, -32768, 1 << 7, 1 << 11,
                                                                     1 << 13, -32768));
    // Each prefix less ten times the one before it is its last digit.
    const __m128i tens = _mm_slli_epi64(_mm_mullo_epi16(prefixes, _mm_set1_epi16(10)), 16);
    const __m128i digits = _mm_sub_epi16(prefixes, tens);
    const __m128i bytes = _mm_packus_epi16(digits, _mm_setzero_si128());
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(bytes)) + 0x3030303030303030ull;
}

void putWord(char* o, std::uint64_t word) {
    std::memcpy(o, &word, 8);
}

constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                          "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                          "8081828384858687888990919293949596979899";

// The n lowest digits of v (1 <= n <= 20), zero-padded, at o. Below eight digits, up to
// 8 - n bytes after them are overwritten.
void putDigits(char* o, std::uint64_t v, int n) {
    if (n <= 8) {
        putWord(o, eightDigits(std::uint32_t(v)) >> (8 * (8 - n)));
        return;
    }
    const std::uint64_t high = v / 100000000;
    const auto low = std::uint32_t(v - high * 100000000);
    if (n <= 16) {
        putWord(o, eightDigits(std::uint32_t(high)) >> (8 * (16 - n)));
    } else {
        const auto top = std::uint32_t(high / 100000000); // below 10^4: 2^64 < 1.9 x 10^19
        const auto middle = std::uint32_t(high - std::uint64_t(top) * 100000000);
        char* p = o + (n - 16);
        for (std::uint32_t t = top; p > o; t /= 10)
            *--p = char('0' + t % 10);
        putWord(o + (n - 16), eightDigits(middle));
    }
    putWord(o + (n - 8), eightDigits(low));
}

// v / 10^scale with a constant divisor per case, which the compiler turns into a multiply.
std::uint64_t dividedByPowerOfTen(std::uint64_t v, int scale) {
    switch (scale) {
#define QM_CASE(n)                                                                                                     \
    case n:                                                                                                            \
        return v / kPowersOfTen[n];
        QM_CASE(0) QM_CASE(1) QM_CASE(2) QM_CASE(3) QM_CASE(4) QM_CASE(5) QM_CASE(6) QM_CASE(7) QM_CASE(8) QM_CASE(9)
        QM_CASE(10) QM_CASE(11) QM_CASE(12) QM_CASE(13) QM_CASE(14) QM_CASE(15) QM_CASE(16) QM_CASE(17) QM_CASE(18)
#undef QM_CASE
    default:
        return v / kPowersOfTen[scale];
    }
}

} // namespace

int formatInt64To(char* out, std::int64_t v) {
    const bool negative = v < 0;
    const std::uint64_t magnitude = negative ? 0 - std::uint64_t(v) : std::uint64_t(v);
    if (negative)
        *out = '-';
    const int digits = std::max(decimalDigits(magnitude), 1);
    putDigits(out + int(negative), magnitude, digits);
    return int(negative) + digits;
}

int formatUnitsTo(char* out, bool negative, std::uint64_t units, int scale) {
    if (negative)
        *out = '-';
    char* o = out + int(negative);
    const int count = std::max(decimalDigits(units), scale + 1); // a zero before the point
    if (count <= 8) {
        // Nearly every price: all its digits from one conversion, split at the point.
        const std::uint64_t word = eightDigits(std::uint32_t(units)) >> (8 * (8 - count));
        putWord(o, word);
        if (scale == 0)
            return int(negative) + count;
        const int wholeDigits = count - scale;
        o[wholeDigits] = '.';
        putWord(o + wholeDigits + 1, word >> (8 * wholeDigits));
        return int(negative) + count + 1;
    }
    const std::uint64_t whole = dividedByPowerOfTen(units, scale);
    const int wholeDigits = count - scale;
    char* point = o + wholeDigits;
    putDigits(point - wholeDigits, whole, wholeDigits);
    if (scale == 0)
        return int(point - out);
    *point = '.';
    putDigits(point + 1, units - whole * kPowersOfTen[scale], scale);
    return int(point - out) + 1 + scale;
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
