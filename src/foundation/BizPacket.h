#pragma once
// The packet codec seen by its callers. Every request, answer and push body is a packet of
// one or more datasets (tables of named, typed fields and rows). Make a concrete writer or
// reader (TBiz1Packer/TBiz1Unpacker: version 1, text; TBiz2Packer/TBiz2Unpacker: version 2,
// binary) and use it only through these classes. One thread at a time per object.
//
// Writing:  BeginPack; AddXxxField...; GetField(name)->SetValue(v)...; AddRecord between
//           rows; EndPack; send GetLength() bytes from GetBuffer(). EndPack and NewDataset
//           always post the current values as one more row, so a one-row request is
//           "set the values, EndPack". Code that writes many rows takes a typed row
//           writer instead (BizRowWriter.h): the same bytes without a value per cell.
// Reading:  CreateUnpackerFor(body) (or a concrete reader); Open; loop !Eof()/Next();
//           GetField(name)->AsString()...; SelectDataset for further datasets.
// A field follows its dataset's cursor: its value is always the current row's. Code that
// reads or writes many rows resolves each name once (after Open or SelectDataset, or after
// declaring the fields) and keeps the TBizField*, rather than looking the name up per cell.
//
// Field types: 'I' integer (width 20), 'F' double (width 24, scale = decimals written),
// 'S' text, 'R' raw bytes (version 2 only); version-2 readers also meet 'C', 'A', 'P'.
// Version-1 readers give every field as 'S' with text values; version-2 readers convert by
// the received type ('I' integer, 'F' double, 'R' bytes or null when empty, others text).
// Names are exact and case-sensitive; a name declared twice resolves to its first field.
// Fields and datasets belong to the writer or reader that returns them: the pointers stay
// valid until its destruction, their contents change with its next BeginPack/Open.

#include "foundation/BizValue.h"

#include <QAnyStringView>
#include <QByteArrayView>
#include <cstdint>
#include <memory>
#include <stdexcept>

// Every failure of the codec; callers that need not tell them apart catch this.
class BizPacketError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A version-1 body that cannot be read. what() is "Open fail". The datasets read before
// the fault stay readable, the first of them current.
class BizOpenFail : public BizPacketError {
public:
    BizOpenFail() : BizPacketError("Open fail") {}
};

// A writer call refused because the result would be unreadable, misread or malformed.
// Nothing of the refused call is written; the packet so far stays as it was.
class BizPackRefused : public BizPacketError {
public:
    enum class Reason {
        UnsupportedType, // AddField type the version cannot carry: "Not support field type "X"."
        ForbiddenByte,   // name or text value holding the separator or NUL
        TooManyFields,   // version 1: more than 9999 fields
        TooManyRecords,  // version 1: more than 99999999 rows
        TooManyDatasets, // version 2: a 33rd dataset
        RawTooLong,      // 'R' value longer than the field's width (or a negative width)
        TooLarge,        // packet past 2^31 - 1 bytes
        WrongCallOrder,  // no BeginPack, after EndPack, or a field declared after a row
        BadUnits,        // a row writer's units with decimals outside 0..18
    };
    BizPackRefused(Reason reason, const std::string& message) : BizPacketError(message), reason_(reason) {}
    Reason reason() const { return reason_; }

private:
    Reason reason_;
};

// One column of a dataset.
class TBizField {
public:
    virtual ~TBizField() = default;
    virtual QString GetName() const = 0;
    virtual int GetIndex() const = 0; // -1 for a dataset's null field
    virtual char GetFieldType() const = 0;
    virtual int GetWidth() const = 0;
    virtual std::uint8_t GetScale() const = 0;
    virtual BizValue GetValue() const = 0;            // a copy of the current value
    virtual void SetValue(const BizValue& value) = 0; // the value to pack into the next row

    // Shortcuts for BizValue's conversions, without an intermediate copy.
    virtual QString AsString() const { return GetValue().toString(); }
    virtual std::int64_t AsInt64(bool* ok = nullptr) const { return GetValue().toInt64(ok); }
    virtual double AsDouble(bool* ok = nullptr) const { return GetValue().toDouble(ok); }
    virtual QByteArray AsBytes() const { return GetValue().toBytes(); }
    // A received raw or text cell's bytes as they stand in the reader's copy (a text not
    // decoded), without a copy: valid until the cursor moves or the reader opens again.
    // False for anything else (a number, a writer's value); read those with GetValue().
    virtual bool ViewCellBytes(QByteArrayView& bytes) const {
        (void)bytes;
        return false;
    }
};

// One table of a received packet, with a row cursor. A dataset of no field has no row to
// walk, whatever record count its header gives: the cursor stays at both ends.
class TBizDataset {
public:
    virtual ~TBizDataset() = default;
    virtual QString GetName() const = 0; // version 1: "0", "1", ...; version 2: as sent
    virtual int GetIndex() const = 0;    // position in the packet, from 0
    virtual int GetFieldCount() const = 0;
    virtual int GetRecordCount() const = 0;
    virtual int GetDatasetCode() const = 0; // version 1: always 0
    // By name or index; the dataset's null field (name "", index -1, value "") when absent.
    virtual TBizField* GetField(QAnyStringView name) = 0;
    virtual TBizField* GetField(int index) = 0;
    virtual bool Bof() const = 0;
    virtual bool Eof() const = 0;
    virtual int RecNo() const = 0; // from 0
    virtual bool FieldExists(QAnyStringView name) const = 0;
    // Before row 0: First, then Bof. Reaching or passing the row count: Last, then Eof.
    virtual void MoveBy(int n) = 0;
    virtual void MoveTo(int n) = 0; // MoveBy(n - RecNo())
    virtual void First() = 0;       // no rows: Bof and Eof, row number kept
    virtual void Last() = 0;        // no rows: Bof and Eof
    virtual void Next() = 0;        // past the last row: Eof, values stay the last row's
    virtual void Prior() = 0;       // at row 0: Bof, nothing else changes
};

// The writer. Throws BizPackRefused for what the reader would reject or misread.
class TBizPacker {
public:
    virtual ~TBizPacker() = default;
    virtual const char* GetBuffer() const = 0; // valid until the next call
    virtual int GetLength() const = 0;
    // A declared field of the current dataset by exact name (first match) or index; nullptr
    // when absent.
    virtual TBizField* GetField(QAnyStringView name) = 0;
    virtual TBizField* GetField(int index) = 0;
    virtual void BeginPack() = 0; // new packet, first dataset open; buffers are reused
    // Posts the current row, closes the dataset, opens the next (name and code: version 2 only).
    virtual void NewDataset(const QString& name, int datasetCode) = 0;
    virtual void SetDatasetCode(int datasetCode) = 0; // version 2 only; version 1 ignores it
    virtual void AddField(const QString& name, char fieldType, int width, std::uint8_t scale) = 0;
    virtual void AddIntField(const QString& name) = 0;                       // 'I', 20, 0
    virtual void AddFloatField(const QString& name, std::uint8_t scale) = 0; // 'F', 24, scale
    virtual void AddStrField(const QString& name, int width) = 0;            // 'S', width, 0
    virtual void AddRawField(const QString& name, int width) = 0;            // 'R', width, 0
    virtual void EndPack() = 0;   // posts the current row and closes the packet
    virtual void AddRecord() = 0; // writes the current values as one row and resets them
};

// The reader. Slots on the current dataset answer, when there is none: name "", counts 0,
// dataset code -1, GetField nullptr, Bof and Eof true, RecNo 0, FieldExists false, moves
// do nothing.
class TBizUnpacker {
public:
    virtual ~TBizUnpacker() = default;
    virtual int GetVersion() const = 0; // 0x10 version 1, 0x21 version 2
    virtual int GetDatasetCount() const = 0;
    virtual TBizDataset* GetDataset(QAnyStringView name) = 0; // first match; nullptr when absent
    virtual TBizDataset* GetDataset(int index) = 0;
    virtual QString GetDatasetName() const = 0;
    virtual int GetFieldCount() const = 0;
    virtual int GetRecordCount() const = 0;
    virtual int GetDatasetCode() const = 0;
    virtual TBizField* GetField(QAnyStringView name) = 0;
    virtual TBizField* GetField(int index) = 0;
    virtual bool Bof() const = 0;
    virtual bool Eof() const = 0;
    virtual int RecNo() const = 0;
    virtual bool FieldExists(QAnyStringView name) const = 0;
    // Copies and parses a body; dataset 0 current on its first row. Version 1 throws
    // BizOpenFail on a malformed body; version 2 never throws and keeps 0 datasets instead.
    virtual void Open(const void* buffer, int length) = 0;
    virtual void SelectDataset(QAnyStringView name) = 0; // current + First; unchanged when absent
    virtual void SelectDataset(int index) = 0;
    virtual void MoveBy(int n) = 0;
    virtual void MoveTo(int n) = 0;
    virtual void First() = 0;
    virtual void Last() = 0;
    virtual void Next() = 0;
    virtual void Prior() = 0;

    void Open(QByteArrayView body) { Open(body.data(), static_cast<int>(body.size())); }
};

// True when a body is version 2: its first byte lies in 0x21..0x2F.
bool IsBiz2Body(QByteArrayView body);
// A reader of the version the body's first byte names (version 1 when empty), not yet opened.
std::unique_ptr<TBizUnpacker> CreateUnpackerFor(QByteArrayView body);
// A writer of version 2 when version is 2, of version 1 otherwise.
std::unique_ptr<TBizPacker> CreatePacker(int version);
