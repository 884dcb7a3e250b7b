#pragma once
// Version 2 of the packet codec (binary packets). Numbers are 32-bit signed big-endian.
//
// Packet: version byte (0x21 written, 0x21..0x2F read), dataset count (1..32), header
// length (3 written; readers start the first dataset there). Dataset: name + NUL (the
// first one empty, names cut to 32 bytes), header (field count, record count, data
// length, dataset code), descriptors (name cut to 64 bytes + NUL, type, width, scale),
// then the cells row by row: 'R' = L, L bytes, NUL; 'C' = one byte, NUL; others text + NUL.
// Data length counts every byte after the 16-byte header up to the end of the dataset.

#include "foundation/BizPacketImpl.h"

// Fields and the cursor are shared with version 1; a version-2 reader's fields convert
// their cells by their received type.
using TBiz2FieldImpl = TBizFieldImpl;

class TBiz2DatasetImpl final : public TBizDatasetImpl {
public:
    void Init(const QString& name, int index, int fieldCount, int recordCount, int datasetCode,
              int dataLength, const char* packetBase, bool keepFields = false) {
        TBizDatasetImpl::Init(name, index, fieldCount, recordCount, datasetCode, packetBase, keepFields);
        dataLength_ = dataLength;
    }
    int GetDataLength() const { return dataLength_; }

private:
    int dataLength_ = 0;
};

// Version-2 writer. AddField takes 'I', 'F', 'S', 'R'; at most 32 datasets; names and text
// values may not hold NUL; an 'R' value may not be longer than its field's width.
class TBiz2Packer final : public BizPackerBase {
public:
    TBiz2Packer() : BizPackerBase('\0', false) {}
    void BeginPack() override;
    void NewDataset(const QString& name, int datasetCode) override;
    void SetDatasetCode(int datasetCode) override;
    void AddField(const QString& name, char fieldType, int width, std::uint8_t scale) override;
    void EndPack() override;
    void AddRecord() override;

private:
    void CloseDataset();
    void commitRow(qsizetype rowStart) override;

    std::int64_t dataLength_ = 0;
    int datasetCode_ = 0;
};

// Version-2 reader. Open never throws: a body it cannot read leaves 0 datasets. Every
// count and length is checked against the dataset's bytes before anything is allocated or read.
class TBiz2Unpacker final : public BizUnpackerBase {
public:
    using BizUnpackerBase::Open;
    int GetVersion() const override { return 0x21; }
    void Open(const void* buffer, int length) override;

private:
    void parse(const char* base, int length) override;
    bool ParseDatasets(const char* base, qsizetype start, qsizetype end, int declared);
};
