/*
 * Turns quote snapshot replies into fixed-size records and passes each one to the quote queue and
 * to the plug-ins that are active. Both reply kinds run through one shared loop, which differs
 * only in queue kind, record size and plug-in routing. The loop reads raw cells in place where it
 * can and converts numeric cells to text otherwise.
 */
#include "uRecvQuotes.h"

#include "comm/CommRouting.h"
#include "comm/IMainWindowLink.h"
#include "comm/IPluginBridges.h"
#include "comm/uAnswerFields.h"
#include "comm/uRCTradeProc.h"
#include "foundation/BizCursor.h"
#include "foundation/BizPacket.h"

#include <cstring>

namespace {

// A failed reply or one without the futu_hq_raw column is dropped silently.
void snapshots(const TTradeAnswerContext& c, TReplyAnswer& answer, TQueueKind kind, qsizetype recordSize) {
    if (answer.Status != 0)
        return;
    TBizUnpacker& rows = answer.Unpacker;
    const bool single = kind == TQueueKind::Quote;
    TBizField* field = AnswerFields::column(rows, "futu_hq_raw");
    if (!field)
        return;
    // The cells are read in place: a raw cell's bytes, or the text a version-1 answer
    // carries them as. A field declared as a number gives its value as text, as it did.
    BizCursor cells(rows);
    const int column = field->GetIndex();
    const char type = cells.Type(column);
    const bool inPlace = type != 'I' && type != 'F';
    // Numeric cells are read through field, which follows the position of rows and not of cells,
    // so rows starts at the first row and is advanced alongside.
    if (!inPlace)
        rows.First();
    for (; !cells.AtEnd(); cells.Next()) {
        try {
            // Declared before raw because raw may be a view into it and must not outlive it.
            QByteArray number;
            if (!inPlace)
                number = field->GetValue().toText();
            const QByteArrayView raw = inPlace ? cells.Bytes(column) : QByteArrayView(number);
            // Advances before the empty check, so that a skipped row does not leave the two
            // positions apart.
            if (!inPlace)
                rows.Next();
            if (raw.isEmpty())
                continue;
            const QByteArray record = TRecvQuotes::RecordOf(raw, recordSize);
            if (c.queueQuote)
                c.queueQuote(record, kind);
            // Only single-contract quotes go to the module; the condition plug-in below gets both
            // kinds, told apart by the data code.
            if (single && c.routing && c.routing->ModuleLoaded && c.plugins)
                c.plugins->ModuleForwardPrice(kPluginCodePrice, record);
            if (c.routing && c.routing->ConditionPluginActive && c.plugins)
                c.plugins->ForwardToConditionPlugin(single ? cond::kDataQuote : cond::kDataArbiQuote, record);
        } catch (const std::exception&) {
            // One unreadable row is skipped; the rest of the snapshot still arrives.
            if (c.replies)
                c.replies->MainWindow().WriteLog(0, QStringLiteral("行情快照行无法处理，已跳过"));
        }
    }
}

} // namespace

// The context is copied into each callback, so the objects it points to must stay alive while the
// handlers are registered.
void TRecvQuotes::Register(TProcessRecvData& replies, const TTradeAnswerContext& context) {
    replies.RegisterHandler(620200, [context](TReplyAnswer& a) { RecvQueryQuotes(context, a); });
    replies.RegisterHandler(620201, [context](TReplyAnswer& a) { RecvQueryArbiQuotes(context, a); });
}

QByteArray TRecvQuotes::RecordOf(QByteArrayView raw, qsizetype recordSize) {
    // With recordSize 8, a 5-byte value is followed by three zero bytes and a 12-byte value keeps
    // its first 8. An empty view may have a null pointer, which memcpy must not be given even for
    // zero bytes.
    QByteArray record(recordSize, '\0');
    if (!raw.isEmpty())
        std::memcpy(record.data(), raw.data(), size_t(std::min(raw.size(), recordSize)));
    return record;
}

void TRecvQuotes::RecvQueryQuotes(const TTradeAnswerContext& c, TReplyAnswer& answer) {
    snapshots(c, answer, TQueueKind::Quote, QueueRecordSize::HqRecord);
}

void TRecvQuotes::RecvQueryArbiQuotes(const TTradeAnswerContext& c, TReplyAnswer& answer) {
    snapshots(c, answer, TQueueKind::ArbiQuote, QueueRecordSize::ArbiHqRecord);
}
