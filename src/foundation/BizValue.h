#pragma once
// The value of one packet field: unset, null, 64-bit integer, double, text or raw bytes.
// Text is held as GBK bytes, the form it has on the wire, so packing and reading never
// convert twice; QString goes in and out through the GBK helper. Conversions never use
// the user's locale.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <concepts>
#include <cstdint>

class BizValue {
public:
    enum class Kind { Unset, Null, Int, Double, Text, Bytes };

    BizValue() = default;
    BizValue(const BizValue&) = default;
    BizValue(BizValue&&) noexcept = default;
    BizValue& operator=(BizValue&&) noexcept = default;
    // Writers copy a value per cell: numbers, which hold no bytes, skip the byte array.
    BizValue& operator=(const BizValue& other) {
        kind_ = other.kind_;
        int_ = other.int_;
        double_ = other.double_;
        if (!bytes_.isNull() || !other.bytes_.isNull())
            bytes_ = other.bytes_;
        return *this;
    }
    template <std::integral T>
    requires(!std::same_as<T, bool> && (std::is_signed_v<T> || sizeof(T) < 8)) BizValue(T v)
        : kind_(Kind::Int), int_(static_cast<std::int64_t>(v)) {}
    BizValue(double v) : kind_(Kind::Double), double_(v) {}
    BizValue(bool) = delete; // the wire has no Boolean: pass 0/1 or "0"/"1"
    BizValue(const QString& text);
    BizValue(const char* utf8) : BizValue(QString::fromUtf8(utf8)) {}

    static BizValue null();
    static BizValue text(QByteArray gbkBytes);
    static BizValue bytes(QByteArray raw);

    // The same value as other, with a text or raw value of up to kOwnedBytes bytes copied
    // into this value's own storage where it has one, rather than shared: a writer's field
    // takes a new value per row, and sharing costs two atomic reference counts per cell.
    static constexpr qsizetype kOwnedBytes = 256;
    void assignOwned(const BizValue& other);

    // Unset or null again. The bytes of a text value are not released here, which would
    // cost a writer an atomic operation per cell; the next value or the destructor does.
    void forget(bool null) { kind_ = null ? Kind::Null : Kind::Unset; }

    Kind kind() const { return kind_; }
    bool isUnset() const { return kind_ == Kind::Unset; }
    bool isNull() const { return kind_ == Kind::Null; }

    // Text as QString: text decoded, numbers printed, raw bytes decoded, unset/null empty.
    QString toString() const;
    // The same as GBK bytes (what a text cell carries).
    QByteArray toText() const;
    // toText() without a copy: a view of the value's own bytes, or of buffer (room for
    // biz_text::kMaxGeneral bytes) where a number is printed. Valid while both live.
    QByteArrayView textTo(char* buffer) const;
    // Integer: integers as they are, doubles rounded half to even, text holding a whole
    // (or decimal) number; *ok false and 0 otherwise.
    std::int64_t toInt64(bool* ok = nullptr) const;
    // Double: numbers as they are, text holding a finite number; *ok false and 0 otherwise.
    double toDouble(bool* ok = nullptr) const;
    // Raw bytes of a Bytes value; empty for every other kind.
    QByteArray toBytes() const;

    friend bool operator==(const BizValue& a, const BizValue& b);

private:
    Kind kind_ = Kind::Unset;
    std::int64_t int_ = 0;
    double double_ = 0;
    QByteArray bytes_; // Text (GBK) or Bytes
};

namespace biz_text {

// Whole decimal integer, optional sign, surrounding blanks allowed; false when it is not one.
bool parseInt64(QByteArrayView text, std::int64_t& out);
// A finite double rounded half to even; false when out of the 64-bit range.
bool roundToInt64(double d, std::int64_t& out);
// parseInt64, else a decimal number rounded half to even (the variant conversion of text).
bool textToInt64(QByteArrayView text, std::int64_t& out);
// Finite decimal number ("12.5", "-3", "1e5"), surrounding blanks allowed.
bool parseDouble(QByteArrayView text, double& out);
// Decimal text of v.
QByteArray formatInt64(std::int64_t v);
// v with exactly `scale` decimals and a point ("%.*f" in the C locale).
QByteArray formatFixed(double v, int scale);
// The same into out, which has room for kMaxFixed bytes; returns the length.
constexpr int kMaxFixed = 600;
int formatFixedTo(char* out, double v, int scale);
// Up to kMaxInt64 bytes of out may be overwritten, the text's and scratch after it.
constexpr int kMaxInt64 = 21;
int formatInt64To(char* out, std::int64_t v);
// A whole number of units of 10^-scale (scale 0..kMaxUnitsScale) as decimal text with
// exactly scale decimals, "-" first when negative; out has room for kMaxUnits bytes,
// which may be overwritten after the text.
constexpr int kMaxUnitsScale = 18;
constexpr int kMaxUnits = kMaxInt64 + kMaxUnitsScale + 2;
int formatUnitsTo(char* out, bool negative, std::uint64_t units, int scale);
// Up to 15 significant digits, shortest form.
QByteArray formatGeneral(double v);
constexpr int kMaxGeneral = 40;
int formatGeneralTo(char* out, double v);
// True when the text is exactly what reading it as a number and writing that number back
// gives (formatInt64 for whole numbers, formatGeneral for decimals): such a text can be
// shown as it stands, without the round trip.
bool isWrittenForm(QByteArrayView text, bool wholeNumber);
// The text's number as it is written, when that is the text itself or the text without the
// zeros that end its fraction (a decimal sent with a fixed number of places); false when
// only the parse and print can tell.
bool writtenFormOf(QByteArrayView text, bool wholeNumber, QByteArrayView& written);

} // namespace biz_text
