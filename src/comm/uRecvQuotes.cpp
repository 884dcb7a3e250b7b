#include "uRecvQuotes.h"

#include "comm/CommRouting.h"
#include "comm/IMainWindowLink.h"
#include "comm/IPluginBridges.h"
#include "comm/uAnswerFields.h"
#include "comm/uRCTradeProc.h"
#include "foundation/BizPacket.h"

#include <cstring>

namespace {

void snapshots(const TTradeAnswerContext& c, TReplyAnswer& answer, TQueueKind kind, qsizetype recordSize) {
    if (answer.Status != 0)
        return;
    TBizUnpacker& rows = answer.Unpacker;
    const bool single = kind == TQueueKind::Quote;
    TBizField* field = AnswerFields::column(rows, "futu_hq_raw");
    if (!field)
        return;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        try {
            QByteArray raw = field->AsBytes();
            if (raw.isEmpty() && field->GetFieldType() != 'R')
                raw = field->GetValue().toText(); // a version-1 answer carries the bytes as text
            if (raw.isEmpty())
                continue;
            const QByteArray record = TRecvQuotes::RecordOf(raw, recordSize);
            if (c.queueQuote)
                c.queueQuote(record, kind);
            if (single && c.routing && c.routing->ModuleLoaded && c.plugins)
                c.plugins->ModuleForwardPrice(kPluginCodePrice, record);
            if (c.routing && c.routing->ConditionPluginActive && c.plugins)
                c.plugins->ForwardToConditionPlugin(single ? 0 : 1, record);
        } catch (const std::exception&) {
            // One unreadable row is skipped; the rest of the snapshot still arrives.
            if (c.replies)
                c.replies->MainWindow().WriteLog(0, QStringLiteral("行情快照行无法处理，已跳过"));
        }
    }
}

} // namespace

void TRecvQuotes::Register(TProcessRecvData& replies, const TTradeAnswerContext& context) {
    replies.RegisterHandler(620200, [context](TReplyAnswer& a) { RecvQueryQuotes(context, a); });
    replies.RegisterHandler(620201, [context](TReplyAnswer& a) { RecvQueryArbiQuotes(context, a); });
}

QByteArray TRecvQuotes::RecordOf(const QByteArray& raw, qsizetype recordSize) {
    QByteArray record(recordSize, '\0');
    std::memcpy(record.data(), raw.constData(), size_t(std::min(raw.size(), recordSize)));
    return record;
}

void TRecvQuotes::RecvQueryQuotes(const TTradeAnswerContext& c, TReplyAnswer& answer) {
    snapshots(c, answer, TQueueKind::Quote, QueueRecordSize::HqRecord);
}

void TRecvQuotes::RecvQueryArbiQuotes(const TTradeAnswerContext& c, TReplyAnswer& answer) {
    snapshots(c, answer, TQueueKind::ArbiQuote, QueueRecordSize::ArbiHqRecord);
}
