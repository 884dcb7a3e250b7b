#include "foundation/BizRowWriter.h"

#include "platform/Gbk.h"

#include <algorithm>

namespace {

[[noreturn]] void refuse(BizPackRefused::Reason reason, const std::string& message) {
    throw BizPackRefused(reason, message);
}

// The widest text or raw cell a row reserves room for; a longer one checks its own room.
constexpr std::int32_t kMaxFastBytes = 4096;
// Numbers are stored in whole words that may reach past the row's last byte.
constexpr qsizetype kWordSlack = 16;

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

// ---- opening and closing rows ----

void BizRowWriter::buildSpecs(BizPackerBase& p) {
    p.writerSpecs_.assign(p.specs_.begin(), p.specs_.end());
    qsizetype bound = kWordSlack;
    for (CellSpec& spec : p.writerSpecs_) {
        switch (spec.type) {
        case 'I':
            bound += biz_text::kMaxInt64 + 1;
            break;
        case 'F':
            if (spec.scale > biz_text::kMaxUnitsScale)
                spec.type = 'f'; // no exact units: every cell the slow way
            bound += biz_text::kMaxUnits + 1;
            break;
        case 'S':
            spec.room = std::clamp(spec.width, 0, kMaxFastBytes);
            bound += spec.room + 1;
            break;
        case 'R':
            spec.room = std::clamp(spec.width, 0, kMaxFastBytes);
            bound += 4 + spec.room + 1;
            break;
        default:
            break; // the field path's conversion, which checks its own room
        }
    }
    p.writerSpecs_.push_back(CellSpec{}); // past the last field
    p.writerChecked_.assign(p.specs_.size() + 1, CellSpec{});
    p.writerRowBound_ = bound;
    p.writerSpecsReady_ = true;
}

void BizRowWriter::openRow(BizPackerBase& p) {
    p.requirePacking("Row writer");
    p.takeRowsForWriter();
    if (!p.writerSpecsReady_)
        buildSpecs(p);
    p.writerRowStart_ = p.length_;
    p.writerBase_ = p.writerSpecs_.data();
    p.writerSpec_ = p.writerBase_;
    p.writerOut_ = p.buffer_.data() + p.length_;
    reserveRest(p);
}

void BizRowWriter::reserveRest(BizPackerBase& p) {
    const qsizetype at = p.writerOut_ - p.buffer_.data();
    const qsizetype need = at + p.writerRowBound_;
    if (need <= p.capacity())
        return;
    if (need <= BizPackerBase::kMaxPacket) {
        try {
            p.Grow(need);
        } catch (...) {
            abandonRow(p);
            throw;
        }
        p.writerOut_ = p.buffer_.data() + at;
        return;
    }
    // Near the size limit the reserve for the rest cannot be had, though the cells
    // themselves may fit: each of them checks its own room, as the field path does.
    const auto f = p.writerSpec_ - p.writerBase_;
    p.writerBase_ = p.writerChecked_.data();
    p.writerSpec_ = p.writerBase_ + f;
}

void BizRowWriter::abandonRow(BizPackerBase& p) {
    if (p.writerRowStart_ >= 0)
        p.length_ = p.writerRowStart_;
    p.closeWriterRow();
}

BizRowWriter::Cursor BizRowWriter::endRow(BizPackerBase& p) {
    if (p.writerRowStart_ < 0)
        openRow(p); // a row of no cell given: every field as never set
    // else open, or opened by the row before it (and then still with no cell)
    if (p.fieldCount_ == 0) {
        abandonRow(p); // no field, no row: as AddRecord
        return state(p);
    }
    p.length_ = p.writerOut_ - p.buffer_.data();
    try {
        const BizValue unset;
        for (auto f = int(p.writerSpec_ - p.writerBase_); f < p.fieldCount_; ++f)
            p.putCell(f, unset);
        p.commitRow(p.writerRowStart_);
    } catch (...) {
        abandonRow(p);
        throw;
    }
    // The next row opens here already when its room is there, so that its first cell is a
    // fast one too; else that cell opens it the slow way.
    if (p.length_ + p.writerRowBound_ <= p.capacity()) {
        p.writerRowStart_ = p.length_;
        p.writerBase_ = p.writerSpec_ = p.writerSpecs_.data();
        p.writerOut_ = p.buffer_.data() + p.length_;
    } else {
        p.closeWriterRow();
    }
    return state(p);
}

// ---- the slow path ----

int BizRowWriter::slowCell(BizPackerBase& p, bool& opened) {
    opened = p.writerRowStart_ < 0;
    if (opened)
        openRow(p);
    const auto f = int(p.writerSpec_ - p.writerBase_);
    if (f >= p.fieldCount_)
        tooManyCells(p);
    return f;
}

void BizRowWriter::tooManyCells(BizPackerBase& p) {
    abandonRow(p);
    refuse(BizPackRefused::Reason::WrongCallOrder, "More cells than fields in one row.");
}

char* BizRowWriter::slowRoom(BizPackerBase& p, qsizetype n) {
    p.length_ = p.writerOut_ - p.buffer_.data();
    try {
        p.reserveFor(n);
    } catch (...) {
        abandonRow(p);
        throw;
    }
    return p.buffer_.data() + p.length_;
}

void BizRowWriter::endSlowCell(BizPackerBase& p, int f, char* o) {
    *o = p.terminator_;
    p.writerOut_ = o + 1;
    p.writerSpec_ = p.writerBase_ + f + 1;
    reserveRest(p);
}

void BizRowWriter::refuseForbidden(BizPackerBase& p, int f) {
    abandonRow(p);
    p.refuseForbidden(f);
}

BizRowWriter::Cursor BizRowWriter::general(BizPackerBase& p, int f, const BizValue& value) {
    p.length_ = p.writerOut_ - p.buffer_.data();
    try {
        p.putCell(f, value);
    } catch (...) {
        abandonRow(p);
        throw;
    }
    p.writerOut_ = p.buffer_.data() + p.length_;
    p.writerSpec_ = p.writerBase_ + f + 1;
    reserveRest(p);
    return state(p);
}

BizRowWriter::Cursor BizRowWriter::intCell(BizPackerBase& p, std::int64_t v) {
    if (p.writerSpec_->type == 'I') { // another handle's cells came first
        synced(p).Int(v);
        return state(p);
    }
    bool opened = false;
    const int f = slowCell(p, opened);
    if (opened)
        return intCell(p, v); // the fast cell, now that the row is open
    return general(p, f, BizValue(v));
}

BizRowWriter::Cursor BizRowWriter::unitsCell(BizPackerBase& p, std::int64_t units, int decimals) {
    const CellSpec& spec = *p.writerSpec_;
    const std::uint64_t magnitude = units < 0 ? 0 - std::uint64_t(units) : std::uint64_t(units);
    if (spec.type == 'F' && spec.scale == decimals && magnitude < kExactUnits) {
        synced(p).Units(units, decimals);
        return state(p);
    }
    bool opened = false;
    const int f = slowCell(p, opened);
    if (opened)
        return unitsCell(p, units, decimals);
    return otherUnits(p, f, units, decimals);
}

BizRowWriter::Cursor BizRowWriter::otherUnits(BizPackerBase& p, int f, std::int64_t units, int decimals) {
    if (decimals < 0 || decimals > biz_text::kMaxUnitsScale) {
        abandonRow(p);
        refuse(BizPackRefused::Reason::BadUnits, "Units with " + std::to_string(decimals) + " decimals.");
    }
    const CellSpec spec = p.specs_[std::size_t(f)];
    const bool negative = units < 0;
    const std::uint64_t magnitude = negative ? 0 - std::uint64_t(units) : std::uint64_t(units);
    if (spec.type == 'F' && spec.scale >= decimals && spec.scale <= biz_text::kMaxUnitsScale) {
        const std::uint64_t shift = biz_print::kPowersOfTen[spec.scale - decimals];
        if (magnitude < kExactUnits / shift) {
            char* o = slowRoom(p, biz_text::kMaxUnits);
            endSlowCell(p, f, o + biz_text::formatUnitsTo(o, negative, magnitude * shift, spec.scale));
            return state(p);
        }
    }
    // Fewer decimals than given, or a number too large to be exact: the field path's
    // conversion of the nearest double decides the text.
    return general(p, f, BizValue(double(units) / double(biz_print::kPowersOfTen[decimals])));
}

BizRowWriter::Cursor BizRowWriter::textBytesCell(BizPackerBase& p, QByteArrayView gbk) {
    const CellSpec& spec = *p.writerSpec_;
    if (spec.type == 'S' && gbk.size() <= spec.room) {
        synced(p).TextBytes(gbk);
        return state(p);
    }
    bool opened = false;
    const int f = slowCell(p, opened);
    if (opened)
        return textBytesCell(p, gbk);
    if (p.specs_[std::size_t(f)].type != 'S')
        return general(p, f, BizValue::text(gbk.toByteArray()));
    const qsizetype n = gbk.size();
    char* o = slowRoom(p, n);
    if (biz_copy::copyFindingBelow(o, gbk.data(), n, p.forbidSeparator_ ? 2 : 1))
        refuseForbidden(p, f);
    endSlowCell(p, f, o + n);
    return state(p);
}

BizRowWriter::Cursor BizRowWriter::textCell(BizPackerBase& p, QStringView text) {
    // GBK takes at most two bytes for each UTF-16 unit.
    const CellSpec* spec = p.writerSpec_;
    const bool fast = spec->type == 'S' && 2 * text.size() <= spec->room;
    int f = int(spec - p.writerBase_);
    char* o = p.writerOut_;
    if (!fast) {
        bool opened = false;
        f = slowCell(p, opened);
        if (opened)
            return textCell(p, text);
        if (p.specs_[std::size_t(f)].type != 'S')
            return general(p, f, BizValue(text.toString()));
        o = slowRoom(p, 2 * text.size());
    }
    const qsizetype n = gbk::encodeTo(o, text);
    if (biz_scan::firstByteBelow(o, o + n, p.forbidSeparator_ ? 2 : 1))
        refuseForbidden(p, f);
    if (fast)
        synced(p).endFastCell(o + n, spec);
    else
        endSlowCell(p, f, o + n);
    return state(p);
}

namespace {

// A raw cell: its length (big-endian 32 bits), its bytes; returns where they end.
char* putRaw(char* o, QByteArrayView bytes) {
    const auto n = static_cast<std::uint32_t>(bytes.size());
    const char length[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    std::memcpy(o, length, 4);
    if (n > 0)
        std::memcpy(o + 4, bytes.data(), n);
    return o + 4 + n;
}

} // namespace

BizRowWriter::Cursor BizRowWriter::rawCell(BizPackerBase& p, QByteArrayView bytes) {
    const CellSpec* spec = p.writerSpec_;
    if (spec->type == 'R' && bytes.size() <= spec->room) {
        synced(p).endFastCell(putRaw(p.writerOut_, bytes), spec);
        return state(p);
    }
    bool opened = false;
    const int f = slowCell(p, opened);
    if (opened)
        return rawCell(p, bytes);
    const CellSpec real = p.specs_[std::size_t(f)];
    if (real.type != 'R')
        return general(p, f, BizValue::bytes(bytes.toByteArray()));
    if (bytes.size() > real.width) {
        abandonRow(p);
        p.refuseRawTooLong(f);
    }
    endSlowCell(p, f, putRaw(slowRoom(p, bytes.size() + 4), bytes));
    return state(p);
}

BizRowWriter::Cursor BizRowWriter::valueCell(BizPackerBase& p, const BizValue& value) {
    // The kinds the typed cells take go their way, which falls back to the field path's
    // conversion of the same value where the field's type differs.
    char scratch[biz_text::kMaxGeneral];
    switch (value.kind()) {
    case BizValue::Kind::Int:
        synced(p).Int(value.toInt64());
        return state(p);
    case BizValue::Kind::Text:
        synced(p).TextBytes(value.textTo(scratch));
        return state(p);
    case BizValue::Kind::Bytes:
        return rawCell(p, value.textTo(scratch));
    default: {
        bool opened = false;
        return general(p, slowCell(p, opened), value);
    }
    }
}

BizRowWriter::Cursor BizRowWriter::skipCell(BizPackerBase& p) {
    bool opened = false;
    return general(p, slowCell(p, opened), BizValue());
}
