#include "foundation/BizRowWriter.h"

#include "platform/Gbk.h"

namespace {

[[noreturn]] void refuse(BizPackRefused::Reason reason, const std::string& message) {
    throw BizPackRefused(reason, message);
}

constexpr std::int64_t kPowers[] = {1,
                                    10,
                                    100,
                                    1000,
                                    10000,
                                    100000,
                                    1000000,
                                    10000000,
                                    100000000,
                                    1000000000,
                                    10000000000,
                                    100000000000,
                                    1000000000000,
                                    10000000000000,
                                    100000000000000,
                                    1000000000000000,
                                    10000000000000000,
                                    100000000000000000,
                                    1000000000000000000};

// Below 2^52 the nearest double to units x 10^-decimals, printed with at least as many
// decimals, gives back exactly these digits; so a price written here is the text the field
// path writes for that double.
constexpr std::uint64_t kExactLimit = std::uint64_t{1} << 52;

} // namespace

// ---- the packer's side ----

BizRowWriter BizPackerBase::Rows() {
    requirePacking("Rows");
    takeRowsForWriter();
    return BizRowWriter(*this);
}

void BizPackerBase::endWriterRow() {
    BizRowWriter(*this).EndRow();
}

// ---- BizRowWriter ----

void BizRowWriter::openRow() {
    p_->requirePacking("Row writer");
    p_->takeRowsForWriter();
    p_->writerRowStart_ = p_->length_;
    p_->writerCell_ = 0;
}

void BizRowWriter::abandonRow() {
    BizPackerBase& p = *p_;
    if (p.writerRowStart_ >= 0)
        p.length_ = p.writerRowStart_;
    p.writerRowStart_ = -1;
    p.writerCell_ = 0;
}

void BizRowWriter::tooManyCells() {
    abandonRow();
    refuse(BizPackRefused::Reason::WrongCallOrder, "More cells than fields in one row.");
}

void BizRowWriter::grow(qsizetype n) {
    try {
        p_->Grow(p_->length_ + n + 1);
    } catch (...) {
        abandonRow();
        throw;
    }
}

void BizRowWriter::refuseForbidden(int f) {
    abandonRow();
    p_->refuseForbidden(f);
}

BizRowWriter& BizRowWriter::general(int f, const BizValue& value) {
    try {
        p_->putCell(f, value);
    } catch (...) {
        abandonRow();
        throw;
    }
    return *this;
}

BizRowWriter& BizRowWriter::otherUnits(int f, std::int64_t units, int decimals) {
    if (decimals < 0 || decimals > biz_text::kMaxUnitsScale) {
        abandonRow();
        refuse(BizPackRefused::Reason::BadUnits, "Units with " + std::to_string(decimals) + " decimals.");
    }
    const BizPackerBase::CellSpec spec = p_->specs_[std::size_t(f)];
    const bool negative = units < 0;
    const std::uint64_t magnitude = negative ? 0 - std::uint64_t(units) : std::uint64_t(units);
    if (spec.type == 'F' && spec.scale >= decimals && spec.scale <= biz_text::kMaxUnitsScale) {
        const auto shift = std::uint64_t(kPowers[spec.scale - decimals]);
        if (magnitude < kExactLimit / shift) {
            char* o = room(biz_text::kMaxUnits);
            endCell(o + biz_text::formatUnitsTo(o, negative, magnitude * shift, spec.scale));
            return *this;
        }
    }
    // Fewer decimals than given, or a number too large to be exact: the field path's
    // conversion of the nearest double decides the text.
    return general(f, BizValue(double(units) / double(kPowers[decimals])));
}

BizRowWriter& BizRowWriter::Text(QStringView text) {
    const int f = nextCell();
    if (p_->specs_[std::size_t(f)].type != 'S')
        return general(f, BizValue(text.toString()));
    char* o = room(2 * text.size());
    const qsizetype n = gbk::encodeTo(o, text);
    if (biz_scan::firstByteBelow(o, o + n, p_->forbidSeparator_ ? 2 : 1))
        refuseForbidden(f);
    endCell(o + n);
    return *this;
}

BizRowWriter& BizRowWriter::Raw(QByteArrayView bytes) {
    const int f = nextCell();
    const BizPackerBase::CellSpec spec = p_->specs_[std::size_t(f)];
    if (spec.type != 'R')
        return general(f, BizValue::bytes(bytes.toByteArray()));
    if (bytes.size() > spec.width) {
        abandonRow();
        p_->refuseRawTooLong(f);
    }
    char* o = room(bytes.size() + 4);
    const auto n = static_cast<std::uint32_t>(bytes.size());
    const char length[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    std::memcpy(o, length, 4);
    if (n > 0)
        std::memcpy(o + 4, bytes.data(), n);
    endCell(o + 4 + n);
    return *this;
}

BizRowWriter& BizRowWriter::Value(const BizValue& value) {
    // The kinds the typed cells take go their way, which falls back to the field path's
    // conversion of the same value where the field's type differs.
    char scratch[biz_text::kMaxGeneral];
    switch (value.kind()) {
    case BizValue::Kind::Int:
        return Int(value.toInt64());
    case BizValue::Kind::Text:
        return TextBytes(value.textTo(scratch));
    case BizValue::Kind::Bytes:
        return Raw(value.textTo(scratch));
    default:
        return general(nextCell(), value);
    }
}

BizRowWriter& BizRowWriter::Skip() {
    return general(nextCell(), BizValue());
}

void BizRowWriter::EndRow() {
    BizPackerBase& p = *p_;
    if (p.writerRowStart_ < 0)
        openRow(); // a row of no cell given: every field as never set
    if (p.fieldCount_ == 0) {
        abandonRow(); // no field, no row: as AddRecord
        return;
    }
    try {
        for (; p.writerCell_ < p.fieldCount_; ++p.writerCell_)
            p.putCell(p.writerCell_, BizValue());
        p.commitRow(p.writerRowStart_);
    } catch (...) {
        abandonRow();
        throw;
    }
    p.writerRowStart_ = -1;
    p.writerCell_ = 0;
}
