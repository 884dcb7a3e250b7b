#pragma once
// Version 1 of the packet codec (text packets) and the parts that version 2 shares with it.
//
// Wire form of a version-1 packet: datasets back to back, no packet header. A dataset is
// "%04d\x01%08d\x01" (field count, record count), each field name + 0x01, then each value
// as text + 0x01, row by row. Types, widths, dataset names and codes are not sent; readers
// name the datasets "0", "1", ... and define every field as 'S'.

#include "foundation/BizCursor.h"
#include "foundation/BizNameIndex.h"
#include "foundation/BizPacket.h"

#include <limits>
#include <vector>

namespace biz_scan {
// The first byte below limit (unsigned) from p on, nullptr when there is none before stop.
// Cells are a few bytes long: a scan of its own beats a call to memchr per cell, and finds
// a version-1 item's separator and a NUL before it in one pass.
const char* firstByteBelow(const char* p, const char* stop, unsigned char limit);

// Finds one byte below a limit after another in one region, 64 bytes at a time: a reader
// walks thousands of short cells, and a scan started afresh for each would load the same
// bytes again and pay its set-up per cell.
class LowByteScanner {
public:
    LowByteScanner(const char* base, qsizetype end, unsigned char limit) : base_(base), end_(end), limit_(limit) {}
    // The first position from pos on (before end) whose byte is below the limit; -1 when none.
    qsizetype next(qsizetype pos) {
        while (pos < end_) {
            if (block_ < 0 || pos < block_ || pos >= block_ + 64)
                load(pos);
            const std::uint64_t bits = mask_ >> (pos - block_);
            if (bits)
                return pos + __builtin_ctzll(bits);
            pos = block_ + 64;
        }
        return -1;
    }

private:
    void load(qsizetype from);

    const char* base_;
    qsizetype end_;
    unsigned char limit_;
    qsizetype block_ = -1;  // start of the 64 bytes that mask_ describes
    std::uint64_t mask_ = 0; // bit i: byte block_ + i is below the limit (never past end)
};
} // namespace biz_scan

// One field of a writer or a reader. A reader's field points at its cell in the reader's
// copy and converts it only when asked, by the field's type.
class TBizFieldImpl : public TBizField {
public:
    void Init(const QString& name, int index, char fieldType, int width, std::uint8_t scale);
    void LoadCell(const char* cell, int length) { // length: text bytes, or raw L (<= 0: null)
        cell_ = cell;
        cellLength_ = length;
        fromCell_ = true;
    }
    void ForgetCell();                           // before the reader's copy is replaced
    const BizValue& value() const { return value_; }
    void setNullText(); // the null field's value: empty text
    void ForgetValue(bool null) { value_.forget(null); } // a writer's field after its row

    QString GetName() const override { return name_; }
    int GetIndex() const override { return index_; }
    char GetFieldType() const override { return type_; }
    int GetWidth() const override { return width_; }
    std::uint8_t GetScale() const override { return scale_; }
    BizValue GetValue() const override;
    void SetValue(const BizValue& value) override;
    QString AsString() const override;
    std::int64_t AsInt64(bool* ok = nullptr) const override;
    double AsDouble(bool* ok = nullptr) const override;
    QByteArray AsBytes() const override;
    bool ViewCellBytes(QByteArrayView& bytes) const override;

private:
    bool isTextCell() const { return fromCell_ && type_ != 'I' && type_ != 'F' && type_ != 'R'; }

    QString name_;
    int index_ = 0;
    char type_ = 'S';
    int width_ = 0;
    std::uint8_t scale_ = 0;
    BizValue value_;
    const char* cell_ = nullptr;
    int cellLength_ = 0;
    bool fromCell_ = false;
    mutable QString text_; // the last text read from a cell; its storage serves the next
};

// One dataset of a reader: fields, the cell table (row-major views into the reader's packet)
// and the cursor.
class TBizDatasetImpl : public TBizDataset {
public:
    TBizDatasetImpl();
    // keepFields: the packet repeats the layout this dataset was defined with last time
    // (SameLayout), so the fields, their names and the name index stay as they are.
    void Init(const QString& name, int index, int fieldCount, int recordCount, int datasetCode,
              const char* packetBase, bool keepFields = false);
    void DefineField(int index, const QString& name, char fieldType, int width, std::uint8_t scale);
    void SetCell(qsizetype i, std::uint32_t offset, std::uint32_t length) { cells_[std::size_t(i)] = BizCell{offset, length}; }
    // The cell table to be filled in one pass (sized by Init for fieldCount x recordCount).
    BizCell* CellsToFill() { return cells_.data(); }
    // No field of the layout is raw ('R') or one byte ('C'): every cell is text ending at
    // the next terminator, so the whole table can be found in one pass over the rows.
    bool TextCellsOnly() const { return textCellsOnly_; }
    void LoadRow();
    int IndexOfField(QAnyStringView name) const;
    // Empties the dataset before the reader's packet is replaced, so that no field a caller
    // still holds points into the old one. The layout is kept for SameLayout.
    void Release();

    // Receivers get the same layout packet after packet (a quote push is one raw field):
    // decoding and indexing its names again each time would cost more than its cells. The
    // layout is the bytes that define the fields (with the dataset's name bytes and index),
    // compared byte for byte, so a match defines exactly what a fresh parse would.
    bool SameLayout(int index, QByteArrayView nameBytes, int fieldCount, const char* layout,
                    qsizetype available) const;
    void KeepLayout(QByteArrayView nameBytes, QByteArrayView layout);
    qsizetype LayoutLength() const { return qsizetype(layout_.size()); }
    char FieldTypeAt(int index) const { return types_[std::size_t(index)]; }
    std::int32_t FieldWidthAt(int index) const { return widths_[std::size_t(index)]; }

    QString GetName() const override { return name_; }
    int GetIndex() const override { return index_; }
    int GetFieldCount() const override { return fieldCount_; }
    int GetRecordCount() const override { return recordCount_; }
    int GetDatasetCode() const override { return datasetCode_; }
    TBizField* GetField(QAnyStringView name) override;
    TBizField* GetField(int index) override;
    bool Bof() const override { return bof_; }
    bool Eof() const override { return eof_; }
    int RecNo() const override { return recNo_; }
    bool FieldExists(QAnyStringView name) const override { return IndexOfField(name) >= 0; }
    void MoveBy(int n) override;
    void MoveTo(int n) override;
    void First() override;
    void Last() override;
    void Next() override;
    void Prior() override;
    // The parsed cells for typed reading (BizCursor).
    bool GetCellTable(BizCellTable& table) const;

private:
    int rowsToWalk() const;

    QString name_;
    int index_ = 0;
    int fieldCount_ = 0;
    int recordCount_ = 0;
    int datasetCode_ = 0;
    TBizFieldImpl nullField_;
    std::vector<std::unique_ptr<TBizFieldImpl>> fields_;
    std::vector<char> types_;
    std::vector<std::int32_t> widths_;
    BizNameIndex names_;
    bool bof_ = true;
    bool eof_ = true;
    int recNo_ = 0;
    const char* base_ = nullptr;
    std::vector<BizCell> cells_;
    bool textCellsOnly_ = true;
    // The layout the fields were defined from; layoutIndex_ -1 until there is one.
    int layoutIndex_ = -1;
    int layoutFields_ = 0;
    std::vector<char> layoutName_;
    std::vector<char> layout_;
};

class BizRowWriter;

// What both writers share: the growing buffer, the declared fields of the current
// dataset and the call-order state.
class BizPackerBase : public TBizPacker {
public:
    const char* GetBuffer() const override { return buffer_.data(); }
    int GetLength() const override { return static_cast<int>(length_); }
    TBizField* GetField(QAnyStringView name) override;
    TBizField* GetField(int index) override;
    void AddIntField(const QString& name) override { AddField(name, 'I', 20, 0); }
    void AddFloatField(const QString& name, std::uint8_t scale) override { AddField(name, 'F', 24, scale); }
    void AddStrField(const QString& name, int width) override { AddField(name, 'S', width, 0); }
    void AddRawField(const QString& name, int width) override { AddField(name, 'R', width, 0); }

    // The typed row writer of the current dataset (BizRowWriter.h), taken once its fields
    // are declared. From then on the dataset's rows are the writer's: AddRecord is refused
    // and closing the dataset posts no row of field values. Refused after AddRecord.
    BizRowWriter Rows();

    qsizetype capacity() const { return static_cast<qsizetype>(buffer_.size()); }
    // The largest packet: its length must fit the 32-bit lengths that carry it.
    static constexpr qsizetype kMaxPacket = std::numeric_limits<std::int32_t>::max();
    // The shared growth rule: below C + 1024, grow by 1024 up to 8192 and by a quarter
    // beyond; else to the requested size.
    static qsizetype grownCapacity(qsizetype current, qsizetype requested);

protected:
    friend class BizRowWriter;

    // What a cell's formatting needs of its field, kept in one array: a row writer reads
    // it per cell, where a pointer to each field would cost a load more.
    struct CellSpec {
        char type;
        std::uint8_t scale;
        std::int32_t width;
        // The row writer's own copy only: the most bytes of a text or raw cell that the
        // room reserved for the row covers.
        std::int32_t room;
    };
    // Where the current dataset's rows come from.
    enum class RowSource { Fields, Writer };

    BizPackerBase(char terminator, bool forbidSeparator) : terminator_(terminator), forbidSeparator_(forbidSeparator) {}

    void Grow(qsizetype requested);   // to grownCapacity(); refuses past 2^31 - 1 bytes
    void reserveFor(qsizetype bytes) { // room for bytes plus one
        if (length_ + bytes + 1 > capacity())
            Grow(length_ + bytes + 1);
    }
    void put(const char* data, qsizetype n);
    void putByte(char b) { buffer_[length_++] = b; }
    void putBigEndian32(std::int32_t v);
    void writeBigEndian32(qsizetype at, std::int32_t v);
    TBizFieldImpl& declareField(const QString& name, char fieldType, int width, std::uint8_t scale);
    void clearFields();
    void requirePacking(const char* operation) const;
    void requireNoRows() const;
    void requireFieldRows() const; // AddRecord: refused in a dataset whose rows are a writer's
    void takeRowsForWriter();
    // Appends field f's cell for value with its terminator, converted by the field's type;
    // throws when the value cannot be carried. The caller rolls the row back.
    void putCell(int f, const BizValue& value);
    [[noreturn]] void refuseForbidden(int f) const;
    [[noreturn]] void refuseRawTooLong(int f) const;
    // Counts a row written from rowStart on, or throws when the dataset cannot take it.
    virtual void commitRow(qsizetype rowStart) = 0;
    // Closing a dataset: a writer's open row is ended; a dataset of field rows posts the
    // current values as one more row.
    void postLastRow();
    void endWriterRow();
    void resetValues(bool null); // after a row: null (version 1) or unset (version 2)

    enum class State { Idle, Packing, Closed };
    State state_ = State::Idle;
    const char terminator_;      // after every cell
    const bool forbidSeparator_; // text may not hold 0x01 (version 1)
    std::vector<char> buffer_; // size() is the capacity
    qsizetype length_ = 0;
    std::vector<std::unique_ptr<TBizFieldImpl>> fields_;
    std::vector<CellSpec> specs_; // one per declared field
    int fieldCount_ = 0;
    BizNameIndex names_;
    int recordCount_ = 0;
    int datasetCount_ = 0;
    qsizetype headerPos_ = 0;
    RowSource rowSource_ = RowSource::Fields;
    // The row writer's state. While a row is open its bytes end at writerOut_, not at
    // length_, and writerSpec_ is the next cell's field in writerSpecs_ (or, near the
    // packet's size limit, in writerChecked_, whose cells all take the checked path).
    // When no row is open, or past the last field, the cell description is one of type 0: the typed
    // cells test only the type they write, and anything else goes the slow way.
    // A row is opened by the end of the one before it, so that its first cell is a fast
    // one too: it holds cells only once writerSpec_ has left writerBase_.
    bool writerRowHasCells() const { return writerSpec_ != writerBase_; }
    // No row open: the next cell opens one. A handle's copy of the state no longer
    // matches (writerOut_ is null), so it takes the slow path, which reads this one.
    void closeWriterRow() {
        writerRowStart_ = -1;
        writerOut_ = nullptr;
        writerSpec_ = writerBase_ = &kNoCell;
    }
    qsizetype writerRowStart_ = -1; // the writer's open row; -1 when none is open
    char* writerOut_ = nullptr;
    const CellSpec* writerSpec_ = &kNoCell;
    const CellSpec* writerBase_ = &kNoCell; // the first cell's spec of the open row
    std::vector<CellSpec> writerSpecs_;   // the fields' specs for the fast cells, then type 0
    std::vector<CellSpec> writerChecked_; // fieldCount_ + 1 specs of type 0
    bool writerSpecsReady_ = false;       // writerSpecs_ and writerRowBound_ are the fields'
    qsizetype writerRowBound_ = 0;        // bytes a row of fast cells can take at most
    static constexpr CellSpec kNoCell{};
};

// Version-1 writer. AddField takes 'I', 'F', 'S' only; at most 9999 fields and 99999999
// rows per dataset; names and text values may not hold 0x01 (the separator) or NUL.
class TBiz1Packer final : public BizPackerBase {
public:
    TBiz1Packer() : BizPackerBase('\x01', true) {}
    void BeginPack() override;
    void NewDataset(const QString& name, int datasetCode) override; // name and code unused
    void SetDatasetCode(int) override {}
    void AddField(const QString& name, char fieldType, int width, std::uint8_t scale) override;
    void EndPack() override;
    void AddRecord() override;

private:
    void CloseDataset();
    void commitRow(qsizetype rowStart) override;
};

// What both readers share: their copy of the packet, the datasets and the pass-through
// of the current dataset.
class BizUnpackerBase : public TBizUnpacker {
public:
    using TBizUnpacker::Open;
    int GetDatasetCount() const override { return datasetCount_; }
    TBizDataset* GetDataset(QAnyStringView name) override;
    TBizDataset* GetDataset(int index) override;
    QString GetDatasetName() const override;
    int GetFieldCount() const override;
    int GetRecordCount() const override;
    int GetDatasetCode() const override;
    TBizField* GetField(QAnyStringView name) override;
    TBizField* GetField(int index) override;
    bool Bof() const override;
    bool Eof() const override;
    int RecNo() const override;
    bool FieldExists(QAnyStringView name) const override;
    void SelectDataset(QAnyStringView name) override;
    void SelectDataset(int index) override;
    void MoveBy(int n) override;
    void MoveTo(int n) override;
    void First() override;
    void Last() override;
    void Next() override;
    void Prior() override;
    // The current dataset's cells for typed reading (BizCursor); false without one.
    bool GetCellTable(BizCellTable& table) const;

    // Reads a body where it stands, without the copy Open makes. The caller keeps the bytes
    // alive and unchanged until the next Open or the reader's destruction: for a receiving
    // thread that reads a message it owns and is done with it before the next.
    void OpenInPlace(QByteArrayView body);

protected:
    const char* copyIn(const void* buffer, int length);
    void releaseDatasets();
    void select(TBizDatasetImpl* dataset);
    // Parses length bytes at base (the reader's copy or the caller's bytes).
    virtual void parse(const char* base, int length) = 0;

    std::vector<char> copy_;
    std::vector<std::unique_ptr<TBizDatasetImpl>> datasets_;
    int datasetCount_ = 0;
    TBizDatasetImpl* current_ = nullptr;
};

// Version-1 reader. Open throws BizOpenFail on a malformed body; every count and length
// is checked against the bytes that remain before anything is allocated or read.
class TBiz1Unpacker final : public BizUnpackerBase {
public:
    using BizUnpackerBase::Open;
    int GetVersion() const override { return 0x10; }
    void Open(const void* buffer, int length) override;

private:
    void parse(const char* base, int length) override;
};
