/*
 * Holds the fields, datasets, packer and unpacker bases shared by both packet versions, and the
 * whole of version 1, whose items are texts ended by 0x01. On reading, a parser fills a table of
 * cell offsets and lengths; moving the cursor points the fields at one row's cells, and a field
 * converts its bytes when asked. On writing, field values or a row writer's cells go into one
 * growing buffer, and each dataset's header is filled in at its closing. Datasets, fields and kept
 * layouts are reused between packets, so counts, not container sizes, tell what is valid.
 */
#include "foundation/BizPacketImpl.h"

#include "foundation/BizCellScan.h"
#include "foundation/BizNumberText.h"
#include "foundation/BizShortCopy.h"
#include "platform/Gbk.h"

#include <algorithm>
#include <emmintrin.h>
#include <cstring>
#include <limits>

namespace {

// The version 1 header has four digits for fields and eight for rows, so larger counts have no
// place in it.
constexpr int kMaxV1Fields = 9999;
constexpr int kMaxV1Records = 99999999;

[[noreturn]] void refuse(BizPackRefused::Reason reason, const std::string& message) {
    throw BizPackRefused(reason, message);
}

// Limit 2 finds both NUL and the 0x01 separator; limit 1 finds NUL alone.
bool holdsForbidden(QByteArrayView text, bool forbidSeparator) {
    return biz_scan::firstByteBelow(text.data(), text.data() + text.size(), forbidSeparator ? 2 : 1) != nullptr;
}

} // namespace

namespace biz_scan {

const char* firstByteBelow(const char* p, const char* stop, unsigned char limit) {
    const __m128i bound = _mm_set1_epi8(static_cast<char>(limit));
    for (; stop - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Unsigned v < limit exactly where max(v, limit) differs from v.
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, bound), v)) ^ 0xFFFF;
        // Bit n of the mask stands for byte n of the block, so the lowest set bit is the first
        // match: bit 5 gives p + 5.
        if (mask)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
    // The last bytes, fewer than 16, are tested singly because a full vector load would read past
    // stop.
    for (; p < stop; ++p) {
        if (static_cast<unsigned char>(*p) < limit)
            return p;
    }
    return nullptr;
}

// Marks the low bytes of up to 64 bytes from the given offset, bit i for byte i. Bits beyond end_
// stay 0, so nothing is reported past the end.
void LowByteScanner::load(qsizetype from) {
    block_ = from;
    mask_ = 0;
    const char* p = base_ + from;
    const qsizetype n = std::min<qsizetype>(64, end_ - from);
    const __m128i bound = _mm_set1_epi8(static_cast<char>(limit_));
    qsizetype i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const unsigned below =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, bound), v))) ^ 0xFFFFu;
        // Widened to 64 bits before the shift: the third group of 16 goes to bits 32 to 47.
        mask_ |= std::uint64_t(below) << i;
    }
    for (; i < n; ++i) {
        if (static_cast<unsigned char>(p[i]) < limit_)
            mask_ |= std::uint64_t(1) << i;
    }
}

} // namespace biz_scan

// ---- TBizFieldImpl ----

void TBizFieldImpl::Init(const QString& name, int index, char fieldType, int width, std::uint8_t scale) {
    name_ = name;
    index_ = index;
    type_ = fieldType;
    width_ = width;
    scale_ = scale;
    // Field objects are reused, so whatever the previous dataset left in them is cleared here.
    value_ = BizValue();
    cell_ = nullptr;
    cellLength_ = 0;
    fromCell_ = false;
}

// Cuts the field loose from the packet's bytes. A value that was set by SetValue is kept, since it
// does not depend on them.
void TBizFieldImpl::ForgetCell() {
    if (fromCell_)
        value_ = BizValue();
    cell_ = nullptr;
    cellLength_ = 0;
    fromCell_ = false;
}

// Gives an empty text, not a null value.
void TBizFieldImpl::setNullText() {
    value_ = BizValue::text(QByteArray(""));
    fromCell_ = false;
}

// Converts the cell anew on each call and stores nothing. Numbers that do not parse become 0, an
// empty raw cell becomes null, and an empty cell of another type stays an empty text.
BizValue TBizFieldImpl::GetValue() const {
    if (!fromCell_)
        return value_;
    const QByteArrayView text(cell_, cellLength_);
    switch (type_) {
    case 'I': {
        std::int64_t v = 0;
        return biz_text::parseInt64(text, v) ? BizValue(v) : BizValue(0);
    }
    case 'F': {
        double v = 0;
        return biz_text::parseDouble(text, v) ? BizValue(v) : BizValue(0.0);
    }
    case 'R':
        return cellLength_ <= 0 ? BizValue::null() : BizValue::bytes(text.toByteArray());
    default:
        return BizValue::text(text.toByteArray());
    }
}

void TBizFieldImpl::SetValue(const BizValue& value) {
    value_.assignOwned(value);
    // From here on reads take value_ and no longer the received cell.
    fromCell_ = false;
}

QString TBizFieldImpl::AsString() const {
    // A number cell already in the form its number is written in reads as its own bytes:
    // the parse and print of the general path would give the same text.
    QByteArrayView written;
    if (fromCell_ && (type_ == 'I' || type_ == 'F') &&
        biz_text::writtenFormOf(QByteArrayView(cell_, cellLength_), type_ == 'I', written)) {
        gbk::decodeInto(text_, written);
        return text_;
    }
    if (!isTextCell())
        return GetValue().toString();
    // Converted into the field's own text, whose storage the next row reuses once the
    // caller has let go of the previous value.
    gbk::decodeInto(text_, QByteArrayView(cell_, cellLength_));
    return text_;
}

// Reads the cell without building a BizValue where it can. Text that is no number gives 0 with ok
// false, while a bad 'I' cell gives 0 with ok true.
std::int64_t TBizFieldImpl::AsInt64(bool* ok) const {
    std::int64_t v = 0;
    bool good = false;
    if (isTextCell()) {
        good = biz_text::textToInt64(QByteArrayView(cell_, cellLength_), v);
    } else if (fromCell_ && type_ == 'I') {
        // A received integer cell reads as its number, 0 when it is not one.
        if (!biz_text::parseInt64(QByteArrayView(cell_, cellLength_), v))
            v = 0;
        good = true;
    } else if (fromCell_ && type_ == 'F') {
        double d = 0;
        if (!biz_text::parseDouble(QByteArrayView(cell_, cellLength_), d))
            d = 0;
        // The rounding alone can make an 'F' cell fail, as text that does not parse has already
        // become 0.
        good = biz_text::roundToInt64(d, v);
    } else {
        return GetValue().toInt64(ok);
    }
    if (ok)
        *ok = good;
    return good ? v : 0;
}

double TBizFieldImpl::AsDouble(bool* ok) const {
    double v = 0;
    bool good = false;
    if (isTextCell()) {
        good = biz_text::parseDouble(QByteArrayView(cell_, cellLength_), v);
    } else if (fromCell_ && type_ == 'I') {
        std::int64_t i = 0;
        // Parsed as an integer and then widened, so that the result agrees with AsInt64 for the
        // same cell.
        v = biz_text::parseInt64(QByteArrayView(cell_, cellLength_), i) ? static_cast<double>(i) : 0.0;
        good = true;
    } else if (fromCell_ && type_ == 'F') {
        if (!biz_text::parseDouble(QByteArrayView(cell_, cellLength_), v))
            v = 0;
        good = true;
    } else {
        return GetValue().toDouble(ok);
    }
    if (ok)
        *ok = good;
    return good ? v : 0;
}

QByteArray TBizFieldImpl::AsBytes() const {
    return GetValue().toBytes();
}

// Hands out the packet's own bytes without a copy, so the view lasts no longer than they do.
// Number cells are refused because their bytes are text to be parsed, and bytes is then left
// untouched.
bool TBizFieldImpl::ViewCellBytes(QByteArrayView& bytes) const {
    if (!fromCell_ || type_ == 'I' || type_ == 'F')
        return false;
    // A raw cell of length <= 0 is null: no bytes.
    bytes = cellLength_ > 0 ? QByteArrayView(cell_, cellLength_) : QByteArrayView();
    return true;
}

// ---- TBizDatasetImpl ----

TBizDatasetImpl::TBizDatasetImpl() {
    // GetField returns this field for an unknown name or index, so callers read an empty text
    // instead of meeting a null pointer.
    nullField_.Init(QString(), -1, 'S', 1, 0);
    nullField_.setNullText();
}

void TBizDatasetImpl::Init(const QString& name, int index, int fieldCount, int recordCount, int datasetCode,
                           const char* packetBase, bool keepFields) {
    if (!keepFields) // a kept layout keeps its name too
        name_ = name;
    index_ = index;
    fieldCount_ = fieldCount;
    recordCount_ = recordCount;
    datasetCode_ = datasetCode;
    base_ = packetBase;
    // The pool grows and is not shrunk here, so a smaller packet leaves extra fields behind;
    // fieldCount_ tells how many are in use.
    if (static_cast<int>(fields_.size()) < fieldCount) {
        while (static_cast<int>(fields_.size()) < fieldCount)
            fields_.push_back(std::make_unique<TBizFieldImpl>());
        // Types and widths lie beside the fields under the same index, and DefineField replaces
        // these defaults.
        types_.resize(fields_.size(), 'S');
        widths_.resize(fields_.size(), 0);
    }
    // Callers check fieldCount x recordCount against the packet's size first.
    const auto cells = static_cast<std::size_t>(fieldCount) * static_cast<std::size_t>(recordCount);
    if (cells_.size() < cells)
        cells_.resize(cells);
    // With the kept layout's index at -1, no dataset matches it until KeepLayout runs again. The
    // text-only mark starts true and DefineField withdraws it.
    if (!keepFields) {
        names_.clear();
        layoutIndex_ = -1;
        textCellsOnly_ = true;
    }
    // The dataset counts as empty until First finds a row to load.
    bof_ = eof_ = true;
    recNo_ = 0;
}

void TBizDatasetImpl::DefineField(int index, const QString& name, char fieldType, int width,
                                  std::uint8_t scale) {
    fields_[index]->Init(name, index, fieldType, width, scale);
    types_[std::size_t(index)] = fieldType;
    widths_[std::size_t(index)] = width;
    names_.insert(name, index);
    // These cells are measured by length or position and may contain NULs, so a scan that ends
    // each cell at a NUL would split them wrongly.
    if (fieldType == 'R' || fieldType == 'C')
        textCellsOnly_ = false;
}

// Compares position, field count, name and descriptor bytes with the kept ones. A match on the
// kept length is enough, since those bytes hold exactly that many whole descriptors.
bool TBizDatasetImpl::SameLayout(int index, QByteArrayView nameBytes, int fieldCount, const char* layout,
                                 qsizetype available) const {
    const auto same = [](const std::vector<char>& kept, const char* bytes) {
        // An empty vector may have a null data pointer, which memcmp must not be given even for
        // zero bytes.
        return kept.empty() || std::memcmp(kept.data(), bytes, kept.size()) == 0;
    };
    // The available length is tested before the layout bytes are compared, which keeps memcmp
    // inside the packet.
    return layoutIndex_ == index && layoutFields_ == fieldCount &&
           qsizetype(layoutName_.size()) == nameBytes.size() && same(layoutName_, nameBytes.data()) &&
           qsizetype(layout_.size()) <= available && same(layout_, layout);
}

// Copies the bytes, because the packet they come from may be gone when the next one is compared.
void TBizDatasetImpl::KeepLayout(QByteArrayView nameBytes, QByteArrayView layout) {
    layoutIndex_ = index_;
    layoutFields_ = fieldCount_;
    layoutName_.assign(nameBytes.begin(), nameBytes.end());
    layout_.assign(layout.begin(), layout.end());
}

void TBizDatasetImpl::LoadRow() {
    // With 3 fields, row 2 starts at cell 6. Just pointers and lengths are handed over; no text is
    // converted here.
    const BizCell* row = cells_.data() + static_cast<std::size_t>(recNo_) * fieldCount_;
    for (int f = 0; f < fieldCount_; ++f)
        fields_[f]->LoadCell(base_ + row[f].offset, static_cast<int>(row[f].length));
}

int TBizDatasetImpl::IndexOfField(QAnyStringView name) const {
    // The index may hold the names of a layout kept from an earlier packet.
    const int i = names_.find(name);
    return i < fieldCount_ ? i : -1;
}

// Must run before the packet's bytes are replaced, as fields point into them. Names, layout and
// cell storage stay for the next packet, while the zero field count keeps them from being reached
// by name.
void TBizDatasetImpl::Release() {
    for (auto& field : fields_)
        field->ForgetCell();
    fieldCount_ = recordCount_ = 0;
    bof_ = eof_ = true;
    recNo_ = 0;
    base_ = nullptr;
}

// The table points into this dataset's own vectors and the packet, so it is out of date once
// another packet is opened.
bool TBizDatasetImpl::GetCellTable(BizCellTable& table) const {
    table = BizCellTable{base_, fieldCount_, rowsToWalk(), cells_.data(), types_.data(), &names_};
    return true;
}

TBizField* TBizDatasetImpl::GetField(QAnyStringView name) {
    const int i = IndexOfField(name);
    return i >= 0 ? fields_[i].get() : &nullField_;
}

TBizField* TBizDatasetImpl::GetField(int index) {
    return index >= 0 && index < fieldCount_ ? fields_[index].get() : &nullField_;
}

int TBizDatasetImpl::rowsToWalk() const {
    // A row of no field carries nothing, yet a header of a few bytes may claim billions of
    // them: the count stays as sent, but there is no row to move to.
    return fieldCount_ > 0 ? recordCount_ : 0;
}

void TBizDatasetImpl::First() {
    if (rowsToWalk() > 0) {
        recNo_ = 0;
        LoadRow();
        // Standing on the first row does not set bof_; a move that tries to go before it does. The
        // same holds for eof_ and the last row.
        bof_ = eof_ = false;
    } else {
        bof_ = eof_ = true;
    }
}

void TBizDatasetImpl::Last() {
    if (rowsToWalk() > 0) {
        recNo_ = rowsToWalk() - 1;
        LoadRow();
        bof_ = eof_ = false;
    } else {
        bof_ = eof_ = true;
    }
}

// On the last row it sets eof_ and keeps that row loaded. With 2 rows, First and one Next reach
// row 1, and a second Next ends the loop.
void TBizDatasetImpl::Next() {
    if (recNo_ + 1 < rowsToWalk()) {
        ++recNo_;
        LoadRow();
        bof_ = eof_ = false;
    } else {
        eof_ = true;
    }
}

void TBizDatasetImpl::Prior() {
    // Also covers an empty dataset, where recNo_ is 0.
    if (recNo_ <= 0) {
        bof_ = true;
    } else {
        --recNo_;
        LoadRow();
        bof_ = eof_ = false;
    }
}

void TBizDatasetImpl::MoveBy(int n) {
    if (n == 0)
        return;
    // Added in 64 bits, so a large step cannot overflow. With 5 rows, a step of 4 from row 3 gives
    // 7, which lands on row 4 with eof_ set.
    const std::int64_t target = std::int64_t(recNo_) + n;
    if (target < 0) {
        First();
        // Set after First, which would clear it again.
        bof_ = true;
    } else if (target >= rowsToWalk()) {
        Last();
        eof_ = true;
    } else {
        recNo_ = static_cast<int>(target);
        LoadRow();
        bof_ = eof_ = false;
    }
}

// Rows count from 0. A move to the current row has distance 0 and changes nothing, so bof_ and
// eof_ keep their values.
void TBizDatasetImpl::MoveTo(int n) {
    const std::int64_t delta = std::int64_t(n) - recNo_;
    // A distance beyond 32 bits still lands before the first or after the last row.
    MoveBy(static_cast<int>(
        std::clamp<std::int64_t>(delta, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
}

// ---- BizPackerBase ----

TBizField* BizPackerBase::GetField(QAnyStringView name) {
    // An unknown field gives a null pointer here, unlike in a dataset being read.
    const int i = names_.find(name);
    return i >= 0 ? fields_[i].get() : nullptr;
}

TBizField* BizPackerBase::GetField(int index) {
    return index >= 0 && index < fieldCount_ ? fields_[index].get() : nullptr;
}

// A request at least 1024 above the current size is granted exactly; smaller ones are rounded up
// so that short appends seldom reallocate. From 4096, a request for 4200 gives 5120; from 16384,
// one for 16500 gives 20480.
qsizetype BizPackerBase::grownCapacity(qsizetype current, qsizetype requested) {
    if (requested >= current + 1024)
        return requested;
    return current <= 8192 ? current + 1024 : current + current / 4;
}

void BizPackerBase::Grow(qsizetype requested) {
    if (requested > kMaxPacket)
        refuse(BizPackRefused::Reason::TooLarge, "Packet too large.");
    // The cap still covers the request, which was checked against the same limit. Resizing may
    // move the storage, so a pointer into the buffer must be taken afterwards.
    buffer_.resize(static_cast<std::size_t>(std::min(grownCapacity(capacity(), requested), kMaxPacket)));
}

// Does not check for room: callers reserve first. For zero bytes the copy is skipped, since data
// may then be null.
void BizPackerBase::put(const char* data, qsizetype n) {
    if (n > 0)
        std::memcpy(buffer_.data() + length_, data, static_cast<std::size_t>(n));
    length_ += n;
}

void BizPackerBase::writeBigEndian32(qsizetype at, std::int32_t v) {
    // Shifting the unsigned form gives the same bytes for negative numbers too. The value 258 is
    // written as 00 00 01 02.
    const auto u = static_cast<std::uint32_t>(v);
    buffer_[at] = static_cast<char>(u >> 24);
    buffer_[at + 1] = static_cast<char>(u >> 16);
    buffer_[at + 2] = static_cast<char>(u >> 8);
    buffer_[at + 3] = static_cast<char>(u);
}

void BizPackerBase::putBigEndian32(std::int32_t v) {
    writeBigEndian32(length_, v);
    length_ += 4;
}

// Registers a field whose descriptor bytes the caller has already put in the buffer. Fields are
// held by pointer, so those handed out by GetField stay valid when the pool grows by 32.
TBizFieldImpl& BizPackerBase::declareField(const QString& name, char fieldType, int width,
                                           std::uint8_t scale) {
    if (fieldCount_ == static_cast<int>(fields_.size())) {
        fields_.reserve(fields_.size() + 32);
        for (int i = 0; i < 32; ++i)
            fields_.push_back(std::make_unique<TBizFieldImpl>());
    }
    TBizFieldImpl& field = *fields_[fieldCount_];
    field.Init(name, fieldCount_, fieldType, width, scale);
    specs_.push_back(CellSpec{fieldType, scale, width, 0});
    // Anything the row writer prepared from the earlier field list no longer fits.
    writerSpecsReady_ = false;
    names_.insert(name, fieldCount_);
    ++fieldCount_;
    return field;
}

// Empties the field list but keeps the field objects, and returns to rows posted by AddRecord. The
// record count is left to the callers, which reset it right after.
void BizPackerBase::clearFields() {
    fieldCount_ = 0;
    specs_.clear();
    names_.clear();
    rowSource_ = RowSource::Fields;
    closeWriterRow();
    writerSpecsReady_ = false;
}

void BizPackerBase::requirePacking(const char* operation) const {
    if (state_ != State::Packing)
        refuse(BizPackRefused::Reason::WrongCallOrder,
               std::string(operation) + " outside BeginPack/EndPack.");
}

void BizPackerBase::requireNoRows() const {
    // A descriptor written after a row would be read as a cell.
    if (recordCount_ > 0 || writerRowHasCells())
        refuse(BizPackRefused::Reason::WrongCallOrder, "AddField after a row of the dataset was posted.");
}

void BizPackerBase::requireFieldRows() const {
    if (rowSource_ == RowSource::Writer)
        refuse(BizPackRefused::Reason::WrongCallOrder, "AddRecord in a dataset written by a row writer.");
}

// Hands the dataset over to a row writer until clearFields. This is still allowed in field mode
// while no row has been posted.
void BizPackerBase::takeRowsForWriter() {
    // Rows from both paths would leave it unclear which row the closing posts.
    if (rowSource_ == RowSource::Fields && recordCount_ > 0)
        refuse(BizPackRefused::Reason::WrongCallOrder, "Row writer after AddRecord in one dataset.");
    rowSource_ = RowSource::Writer;
}

void BizPackerBase::refuseForbidden(int f) const {
    refuse(BizPackRefused::Reason::ForbiddenByte,
           "Value of field \"" + fields_[f]->GetName().toStdString() + "\" holds a separator or NUL byte.");
}

void BizPackerBase::refuseRawTooLong(int f) const {
    refuse(BizPackRefused::Reason::RawTooLong,
           "Raw value of field \"" + fields_[f]->GetName().toStdString() + "\" is longer than its width.");
}

// Appends one value as a cell in the form its field's type asks for. When it refuses a value,
// length_ still stands at the start of this cell; earlier cells of the row are for the caller to
// take back.
void BizPackerBase::putCell(int f, const BizValue& value) {
    const CellSpec spec = specs_[std::size_t(f)];
    if (spec.type == 'R') {
        // Only a byte array is raw data; any other value is sent as an empty cell.
        const QByteArray raw = value.toBytes();
        if (raw.size() > spec.width)
            refuseRawTooLong(f);
        // Four bytes for the length and one for the terminator. An empty value thus takes 5 bytes.
        reserveFor(raw.size() + 5);
        putBigEndian32(static_cast<std::int32_t>(raw.size()));
        put(raw.constData(), raw.size());
        putByte(terminator_);
        return;
    }
    // A number is printed straight into the buffer when the room for its longest text is
    // there already (nearly always): no copy of its digits, which hold no forbidden byte.
    // Else it is printed aside first, so that only its own length needs room.
    char* const end = buffer_.data() + length_;
    // One byte is held back for the terminator, which the direct paths below append without
    // reserving.
    const qsizetype room = capacity() - length_ - 1;
    bool ok = false;
    if (spec.type == 'I' && room >= biz_text::kMaxInt64) {
        const std::int64_t v = value.toInt64(&ok);
        // A value that cannot be converted is sent as 0, here and in the other number branches.
        length_ += biz_print::formatInt64(end, ok ? v : 0);
        putByte(terminator_);
        return;
    }
    if (spec.type == 'F' && room >= biz_text::kMaxFixed) {
        const double v = value.toDouble(&ok);
        length_ += biz_text::formatFixedTo(end, ok ? v : 0.0, spec.scale);
        putByte(terminator_);
        return;
    }
    char number[biz_text::kMaxFixed];
    QByteArrayView text;
    switch (spec.type) {
    case 'I': {
        const std::int64_t v = value.toInt64(&ok);
        text = QByteArrayView(number, biz_text::formatInt64To(number, ok ? v : 0));
        break;
    }
    case 'F': {
        const double v = value.toDouble(&ok);
        text = QByteArrayView(number, biz_text::formatFixedTo(number, ok ? v : 0.0, spec.scale));
        break;
    }
    case 'S':
        text = value.textTo(number);
        break;
    default:
        break;
    }
    // The text is complete by now and its length known, so just that and the terminator are
    // reserved.
    reserveFor(text.size() + 1);
    // Only a text can hold what the reader would misread; a number's digits cannot.
    const unsigned char limit = spec.type != 'S' ? 0 : forbidSeparator_ ? 2 : 1;
    // Copies and checks in one pass. As length_ has not moved yet, the bytes of a refused text lie
    // beyond the packet's end and the next write covers them.
    if (biz_copy::copyFindingBelow(buffer_.data() + length_, text.data(), text.size(), limit))
        refuseForbidden(f);
    length_ += text.size();
    putByte(terminator_);
}

// Closing a dataset posts the current field values as its last row: after two AddRecord calls a
// dataset with fields ends with three rows. For a row writer it ends the open row if that has
// cells.
void BizPackerBase::postLastRow() {
    if (rowSource_ == RowSource::Fields)
        AddRecord();
    else if (writerRowHasCells())
        endWriterRow();
    // The closing's row, or none: no row is left open for the next dataset's cells.
    closeWriterRow();
}

void BizPackerBase::resetValues(bool null) {
    for (int f = 0; f < fieldCount_; ++f)
        fields_[f]->ForgetValue(null);
}

// ---- TBiz1Packer ----

void TBiz1Packer::BeginPack() {
    if (capacity() < 2048)
        Grow(2048);
    clearFields();
    recordCount_ = 0;
    datasetCount_ = 1;
    headerPos_ = 0;
    length_ = 0;
    reserveFor(14);
    // The 14 bytes are four digits, a separator, eight digits and a separator, written by
    // CloseDataset.
    std::memset(buffer_.data(), 0, 14);
    length_ = 14;
    state_ = State::Packing;
}

// Puts just the name into the packet. Type and scale stay in the writer, where they decide how
// values are printed, and the reader takes every version 1 field as text.
void TBiz1Packer::AddField(const QString& name, char fieldType, int width, std::uint8_t scale) {
    if (fieldType != 'I' && fieldType != 'F' && fieldType != 'S')
        refuse(BizPackRefused::Reason::UnsupportedType,
               std::string("Not support field type \"") + fieldType + "\".");
    requirePacking("AddField");
    requireNoRows();
    if (fieldCount_ >= kMaxV1Fields)
        refuse(BizPackRefused::Reason::TooManyFields, "More than 9999 fields in one dataset.");
    const QByteArray bytes = gbk::encode(name);
    if (holdsForbidden(bytes, true))
        refuse(BizPackRefused::Reason::ForbiddenByte, "Field name holds a separator or NUL byte.");
    reserveFor(bytes.size() + 1);
    put(bytes.constData(), bytes.size());
    putByte('\x01');
    declareField(name, fieldType, width, scale);
}

void TBiz1Packer::AddRecord() {
    requirePacking("AddRecord");
    requireFieldRows();
    if (fieldCount_ == 0)
        return;
    if (recordCount_ >= kMaxV1Records)
        refuse(BizPackRefused::Reason::TooManyRecords, "More than 99999999 rows in one dataset.");
    const qsizetype rowStart = length_;
    try {
        for (int f = 0; f < fieldCount_; ++f)
            putCell(f, fields_[f]->value());
    } catch (...) {
        // Drops the cells written before the refused one, so the packet holds whole rows again.
        length_ = rowStart;
        throw;
    }
    resetValues(true);
    ++recordCount_;
}

// The row's start is not needed, as a version 1 header carries no data length.
void TBiz1Packer::commitRow(qsizetype) {
    if (recordCount_ >= kMaxV1Records)
        refuse(BizPackRefused::Reason::TooManyRecords, "More than 99999999 rows in one dataset.");
    ++recordCount_;
}

void TBiz1Packer::CloseDataset() {
    // Comes before the header is built, since it can raise the record count.
    postLastRow();
    char header[15];
    char* p = header;
    const auto putPadded = [&p](int v, int digits) {
        // Fills the digits from the right and pads with zeros: 12 in four digits becomes "0012",
        // followed by the separator.
        for (int i = digits - 1; i >= 0; --i, v /= 10)
            p[i] = static_cast<char>('0' + v % 10);
        p += digits;
        *p++ = '\x01';
    };
    putPadded(fieldCount_, 4);
    putPadded(recordCount_, 8);
    std::memcpy(buffer_.data() + headerPos_, header, 14);
}

// Name and code are dropped because the format has no place for them; the reader names datasets by
// position.
void TBiz1Packer::NewDataset(const QString&, int) {
    requirePacking("NewDataset");
    CloseDataset();
    // After CloseDataset, which still needs the field list for the last row and the header.
    clearFields();
    recordCount_ = 0;
    ++datasetCount_;
    headerPos_ = length_;
    reserveFor(14);
    std::memset(buffer_.data() + length_, 0, 14);
    length_ += 14;
}

void TBiz1Packer::EndPack() {
    requirePacking("EndPack");
    CloseDataset();
    state_ = State::Closed;
}

// ---- BizUnpackerBase ----

const char* BizUnpackerBase::copyIn(const void* buffer, int length) {
    // Fields still point into the old copy, so they let go of it before it is overwritten or
    // moved.
    releaseDatasets();
    // The copy is enlarged but not shrunk, so it may hold older bytes at its end. Parsing is
    // bounded by length, not by the size of the copy.
    if (static_cast<int>(copy_.size()) < length)
        copy_.resize(static_cast<std::size_t>(length));
    std::memcpy(copy_.data(), buffer, static_cast<std::size_t>(length));
    return copy_.data();
}

void BizUnpackerBase::releaseDatasets() {
    for (auto& dataset : datasets_)
        dataset->Release();
    datasetCount_ = 0;
    current_ = nullptr;
}

// Parses the caller's bytes without copying them, so they must outlive the reading. A body whose
// size does not fit an int leaves no datasets.
void BizUnpackerBase::OpenInPlace(QByteArrayView body) {
    releaseDatasets();
    if (body.size() > std::numeric_limits<int>::max())
        return;
    parse(body.data(), static_cast<int>(body.size()));
}

bool BizUnpackerBase::GetCellTable(BizCellTable& table) const {
    return current_ && current_->GetCellTable(table);
}

void BizUnpackerBase::select(TBizDatasetImpl* dataset) {
    // Selecting an unknown dataset therefore keeps the current one and its row.
    if (!dataset)
        return;
    current_ = dataset;
    // Selecting starts again at the first row, even when the dataset was already current.
    current_->First();
}

TBizDataset* BizUnpackerBase::GetDataset(QAnyStringView name) {
    for (int i = 0; i < datasetCount_; ++i) {
        // The comparison is case-sensitive, and of several datasets with the same name the first
        // is returned.
        if (QAnyStringView::compare(datasets_[i]->GetName(), name) == 0)
            return datasets_[i].get();
    }
    return nullptr;
}

TBizDataset* BizUnpackerBase::GetDataset(int index) {
    return index >= 0 && index < datasetCount_ ? datasets_[index].get() : nullptr;
}

void BizUnpackerBase::SelectDataset(QAnyStringView name) {
    select(static_cast<TBizDatasetImpl*>(GetDataset(name)));
}

void BizUnpackerBase::SelectDataset(int index) {
    select(static_cast<TBizDatasetImpl*>(GetDataset(index)));
}

QString BizUnpackerBase::GetDatasetName() const {
    return current_ ? current_->GetName() : QString();
}
int BizUnpackerBase::GetFieldCount() const {
    return current_ ? current_->GetFieldCount() : 0;
}
int BizUnpackerBase::GetRecordCount() const {
    return current_ ? current_->GetRecordCount() : 0;
}
int BizUnpackerBase::GetDatasetCode() const {
    // Gives -1 without a dataset, which differs from the code 0 that version 1 datasets carry.
    return current_ ? current_->GetDatasetCode() : -1;
}
TBizField* BizUnpackerBase::GetField(QAnyStringView name) {
    // Null means that no dataset is selected; an unknown name in a selected one gives its empty
    // field instead.
    return current_ ? current_->GetField(name) : nullptr;
}
TBizField* BizUnpackerBase::GetField(int index) {
    return current_ ? current_->GetField(index) : nullptr;
}
bool BizUnpackerBase::Bof() const {
    return current_ ? current_->Bof() : true;
}
bool BizUnpackerBase::Eof() const {
    // True without a dataset, so a loop that runs until Eof ends at once.
    return current_ ? current_->Eof() : true;
}
int BizUnpackerBase::RecNo() const {
    return current_ ? current_->RecNo() : 0;
}
bool BizUnpackerBase::FieldExists(QAnyStringView name) const {
    return current_ ? current_->FieldExists(name) : false;
}

void BizUnpackerBase::MoveBy(int n) {
    // Without a selected dataset the moves do nothing.
    if (current_)
        current_->MoveBy(n);
}
void BizUnpackerBase::MoveTo(int n) {
    if (current_)
        current_->MoveTo(n);
}
void BizUnpackerBase::First() {
    if (current_)
        current_->First();
}
void BizUnpackerBase::Last() {
    if (current_)
        current_->Last();
}
void BizUnpackerBase::Next() {
    if (current_)
        current_->Next();
}
void BizUnpackerBase::Prior() {
    if (current_)
        current_->Prior();
}

// ---- TBiz1Unpacker ----

namespace {

// A bounds-checked walk over the reader's copy: every item ends at a 0x01 inside it.
struct V1Cursor {
    const char* base;
    qsizetype pos;
    qsizetype end;
    // Declared after base and end because its initializer reads them, and members are initialized
    // in the order of declaration.
    biz_scan::LowByteScanner low{base, end, 2}; // 0x00 or 0x01

    // The bytes up to the next 0x01, which is stepped over; false when there is none.
    // textLength: the item's text as the original reads it in place, up to its first NUL.
    bool item(qsizetype& start, qsizetype& length, qsizetype& textLength) {
        // For A, B, NUL, C, 0x01 starting at 10, the first low byte is at 12 and the separator at
        // 14. The item is 4 bytes long, its text 2, and the next item starts at 15.
        const qsizetype first = low.next(pos);
        if (first < 0)
            return false;
        qsizetype sep = first;
        // Steps over NULs, which end the text but not the item.
        while (base[sep] != '\x01') {
            sep = low.next(sep + 1);
            if (sep < 0)
                return false;
        }
        start = pos;
        length = sep - pos;
        textLength = first - pos;
        pos = sep + 1;
        return true;
    }

    bool item(qsizetype& start, qsizetype& length) {
        qsizetype textLength = 0;
        return item(start, length, textLength);
    }

    // A count: a whole decimal number from 0 to 2^31 - 1, checked before it is narrowed
    // (a negative count beyond 32 bits would otherwise wrap to a small positive one).
    bool count(int& out) {
        qsizetype start = 0, length = 0;
        if (!item(start, length))
            return false;
        std::int64_t v = -1;
        if (!biz_text::parseInt64(QByteArrayView(base + start, length), v) || v < 0 ||
            v > std::numeric_limits<int>::max())
            return false;
        out = static_cast<int>(v);
        return true;
    }

};

} // namespace

// Unlike the version 2 reader, this one throws BizOpenFail for a malformed body. An empty buffer
// just gives no datasets.
void TBiz1Unpacker::Open(const void* buffer, int length) {
    datasetCount_ = 0;
    current_ = nullptr;
    if (!buffer || length <= 0)
        return;
    parse(copyIn(buffer, length), length);
}

void TBiz1Unpacker::parse(const char* base, int length) {
    datasetCount_ = 0;
    current_ = nullptr;
    if (!base || length <= 0)
        return;
    V1Cursor in{base, 0, length};
    // The packet does not state how many datasets it has, so they are read until the bytes end.
    while (in.pos < in.end) {
        int fieldCount = 0, recordCount = 0;
        if (!in.count(fieldCount) || !in.count(recordCount))
            throw BizOpenFail();
        // Every name and every cell takes at least its separator: counts beyond the bytes
        // left are malformed, and refused before anything is allocated.
        const qsizetype left = in.end - in.pos;
        // With 12 bytes left and 3 fields, the names need at least 3, so 9 cells or 3 rows are the
        // most accepted. Testing the field count first keeps the remainder from going negative.
        if (fieldCount > left || std::int64_t(fieldCount) * recordCount > left - fieldCount)
            throw BizOpenFail();
        // The pool grows by eight. Datasets are held by pointer, so current_ stays valid when the
        // vector moves.
        if (datasetCount_ == static_cast<int>(datasets_.size())) {
            for (int i = 0; i < 8; ++i)
                datasets_.push_back(std::make_unique<TBizDatasetImpl>());
        }
        TBizDatasetImpl& ds = *datasets_[datasetCount_];
        // Version 1 names a dataset by its position; the layout is the names' bytes.
        const bool same = ds.SameLayout(datasetCount_, {}, fieldCount, in.base + in.pos, left);
        ds.Init(same ? QString() : QString::number(datasetCount_), datasetCount_, fieldCount, recordCount, 0,
                in.base, same);
        qsizetype start = 0, itemLength = 0, textLength = 0;
        if (same) {
            in.pos += ds.LayoutLength();
        } else {
            const qsizetype namesFrom = in.pos;
            for (int f = 0; f < fieldCount; ++f) {
                if (!in.item(start, itemLength, textLength))
                    throw BizOpenFail();
                // Names end at their first NUL, and since the packet gives no types every field
                // becomes a text of width 0.
                ds.DefineField(f, gbk::decode(QByteArrayView(in.base + start, textLength)), 'S', 0, 0);
            }
            ds.KeepLayout({}, QByteArrayView(in.base + namesFrom, in.pos - namesFrom));
        }
        const qsizetype cells = qsizetype(fieldCount) * recordCount;
        qsizetype after = 0;
        // One pass handles the common case. If it fails, the loop below fills the table again from
        // the first cell.
        if (cells > 0 && biz_scan::separatedCells(in.base, in.pos, in.end, cells, ds.CellsToFill(), after)) {
            in.pos = after;
        } else {
            // Item by item: a NUL inside an item, or a body that ends too soon.
            for (qsizetype i = 0; i < cells; ++i) {
                if (!in.item(start, itemLength, textLength))
                    throw BizOpenFail();
                // Offsets fit 32 bits because the packet's length is an int.
                ds.SetCell(i, static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(textLength));
            }
        }
        ds.First();
        // The first dataset becomes the selected one, already standing on its first row if it has
        // any.
        if (!current_)
            current_ = &ds;
        // Raised when a dataset is complete, so one that breaks off with an exception is not
        // counted.
        ++datasetCount_;
    }
}
