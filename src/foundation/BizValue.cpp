#include "foundation/BizValue.h"

#include "platform/Gbk.h"

#include <charconv>
#include <cmath>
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

bool parseInt64(QByteArrayView text, std::int64_t& out) {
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
    return static_cast<int>(std::to_chars(out, out + kMaxInt64, v).ptr - out);
}

int formatFixedTo(char* out, double v, int scale) {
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

QByteArray formatGeneral(double v) {
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    return QByteArray(buf, res.ptr - buf);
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
