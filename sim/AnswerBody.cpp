/*
 * Collects an answer cell by cell and packs it into one dataset. set keeps every row as wide as
 * columns_, with index_ giving a name's position, so pack can write cells by position alone. Once
 * fail has run the body stays a refusal: pack writes the error row even if rows are added
 * afterwards.
 */
#include "AnswerBody.h"

#include "foundation/BizPacket2Impl.h"
#include "foundation/BizPacketImpl.h"
#include "foundation/BizRowWriter.h"

namespace sim {

void AnswerBody::newRow() {
    rows_.emplace_back(columns_.size());
}

void AnswerBody::set(const QString& name, const BizValue& value) {
    if (rows_.empty())
        newRow();
    auto it = index_.find(name);
    int column = 0;
    if (it == index_.end()) {
        // The first value fixes the type; a later value of another kind does not change it.
        Column c;
        c.name = name;
        switch (value.kind()) {
        case BizValue::Kind::Int:
            c.type = 'I';
            break;
        case BizValue::Kind::Double:
            c.type = 'F';
            break;
        case BizValue::Kind::Bytes:
            c.type = 'R';
            break;
        default:
            c.type = 'S';
            c.width = 255;
            break;
        }
        column = int(columns_.size());
        columns_.push_back(c);
        index_.insert(name, column);
        // Earlier rows get an unset cell for the new column.
        for (auto& row : rows_)
            row.resize(columns_.size());
    } else {
        column = *it;
    }
    Column& c = columns_[column];
    // Raw columns grow to the longest value: 3 bytes, then 8, give width 8.
    if (c.type == 'R')
        c.width = std::max(c.width, int(value.toBytes().size()));
    rows_.back()[column] = value;
}

void AnswerBody::fail(int errorNo, const QString& errorInfo) {
    // Zero would read as success, so it becomes 2.
    errorNo_ = errorNo == 0 ? 2 : errorNo;
    errorInfo_ = errorInfo;
    columns_.clear();
    index_.clear();
    rows_.clear();
}

// Only the returned number is remapped; pack still writes errorNo_ as given, so -1 gives status 2
// and error_no -1.
int AnswerBody::status() const {
    if (errorNo_ == 0)
        return 0;
    return errorNo_ == -1 || errorNo_ == 1 ? 2 : errorNo_;
}

QByteArray AnswerBody::pack(int version) const {
    TBiz1Packer v1;
    TBiz2Packer v2;
    // Any version but 2 packs as version 1.
    BizPackerBase& packer = version == 2 ? static_cast<BizPackerBase&>(v2) : v1;
    packer.BeginPack();
    if (failed()) {
        packer.AddIntField(QStringLiteral("error_no"));
        packer.AddStrField(QStringLiteral("error_info"), 255);
        packer.GetField(0)->SetValue(errorNo_);
        packer.GetField(1)->SetValue(errorInfo_);
    } else if (!rows_.empty()) {
        for (const Column& c : columns_)
            packer.AddField(c.name, c.type,
                            c.type == 'I'   ? 20
                            : c.type == 'F' ? 24
                                            : c.width,
                            c.type == 'F' ? 4 : 0);
        // Long answers and every quote push come through here: their cells go straight
        // into the buffer. A value left unset is the cell of a field never set.
        BizRowWriter cells = packer.Rows();
        for (const std::vector<BizValue>& row : rows_) {
            for (std::size_t f = 0; f < row.size(); ++f)
                cells.Value(row[f]);
            cells.EndRow();
        }
    }
    packer.EndPack();
    // The bytes are copied because the packers are locals.
    return QByteArray(packer.GetBuffer(), packer.GetLength());
}

} // namespace sim
