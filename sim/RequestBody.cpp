#include "RequestBody.h"

#include "foundation/BizPacket.h"

namespace sim {

namespace {
// Far more rows than any request of the client carries (a subscription names the rows of
// one price page), and few enough that the journal copy of them stays small.
constexpr int kMaxRequestRows = 10000;
} // namespace

RequestBody readRequestBody(const QByteArray& body) {
    RequestBody out;
    if (body.isEmpty())
        return out;
    try {
        auto unpacker = CreateUnpackerFor(body);
        unpacker->Open(body);
        out.version = unpacker->GetVersion() == 0x10 ? 1 : 2;
        if (unpacker->GetDatasetCount() == 0) {
            out.error = QStringLiteral("no dataset");
            return out;
        }
        unpacker->SelectDataset(0);
        if (unpacker->GetRecordCount() > kMaxRequestRows) {
            out.error = QStringLiteral("too many rows: %1").arg(unpacker->GetRecordCount());
            return out;
        }
        const int fields = unpacker->GetFieldCount();
        for (int f = 0; f < fields; ++f)
            out.fieldNames << unpacker->GetField(f)->GetName();
        for (unpacker->First(); !unpacker->Eof(); unpacker->Next()) {
            QMap<QString, QString> row;
            for (int f = 0; f < fields; ++f) {
                TBizField* field = unpacker->GetField(f);
                // A name sent twice reads as its first field, as the codec resolves it.
                if (!row.contains(field->GetName()))
                    row.insert(field->GetName(), field->GetFieldType() == 'R'
                                                     ? QString::fromLatin1(field->AsBytes().toHex())
                                                     : field->AsString());
            }
            out.rows << row;
        }
    } catch (const std::exception& e) {
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

} // namespace sim
