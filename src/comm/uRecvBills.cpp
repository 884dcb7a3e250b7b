/*
 * Collects a settlement bill piece by piece and records its confirmation. Paged answers form a
 * loop: each page hands the sink its text and then its frame, with which the next page is asked,
 * until a page without rows, an error or a frame that stands still ends it. BillFrame in the
 * session holds the last accepted frame and goes back to -1 at each of these ends, so a new bill
 * can start from frame 0.
 */
#include "uRecvBills.h"

#include "IAccountServiceSink.h"
#include "IMainWindowLink.h"
#include "Session.h"
#include "foundation/BizPacket.h"
#include "foundation/uTranslation.h"
#include "uAnswerFields.h"
#include "uRCTradeProc.h"

using namespace AnswerFields;

TRecvBills::TRecvBills(TProcessRecvData& processor, Session& session, IAccountServiceSink& sink)
    : processor_(processor), session_(session), sink_(sink) {
    processor_.RegisterHandler(1521, [this](TReplyAnswer& a) { RecvQueryBill(a); });
    processor_.RegisterHandler(1008, [this](TReplyAnswer& a) { RecvConfirmBill(a); });
}

// The handlers capture this, so they have to be taken out before the object is gone.
TRecvBills::~TRecvBills() {
    processor_.UnregisterHandler(1521);
    processor_.UnregisterHandler(1008);
}

void TRecvBills::endBill(TReplyAnswer& answer) {
    session_.updateAccountServiceState([](TAccountServiceState& s) { s.BillFrame = -1; });
    sink_.QueryBill(QStringLiteral("e"));
    processor_.ReportSuccess(answer);
}

void TRecvBills::RecvQueryBill(TReplyAnswer& answer) {
    TBizUnpacker& u = answer.Unpacker;
    if (answer.Status != 0) {
        session_.updateAccountServiceState([](TAccountServiceState& s) { s.BillFrame = -1; });
        processor_.ReportFailure(answer);
        return;
    }
    // Without l_customer_id each row is one line of text and gets its line break here; a page
    // gives its text as it came.
    if (!u.FieldExists("l_customer_id")) {
        for (; !u.Eof(); u.Next())
            sink_.AppendBillText(rawText(u, "check_tab_data") + QStringLiteral("\r\n"));
        endBill(answer);
        return;
    }
    // A page without rows has nothing more to give: the bill ends with what came.
    if (u.GetRecordCount() == 0) {
        endBill(answer);
        return;
    }
    const QString frameText = rawText(u, "vc_frame");
    bool ok = false;
    const qint64 frame = frameText.trimmed().toLongLong(&ok);
    // With 60 stored, a frame of 61 goes on, while 60, 59 or a text that is no number stops the
    // bill.
    const qint64 asked = session_.accountServiceState().BillFrame;
    // The next page is asked with this page's frame: a frame that does not move on would
    // ask the same pages again and again, so the bill stops as failed instead.
    if (!ok || frame <= asked) {
        session_.updateAccountServiceState([](TAccountServiceState& s) { s.BillFrame = -1; });
        processor_.MainWindow().ShowReturnMsg(
            0, TranslateText(QStringLiteral("『查询帐单』失败："), kTransMsg) +
                   TranslateText(QStringLiteral("帐单分页位置没有前进，帐单不完整！"), kTransMsg));
        return;
    }
    session_.updateAccountServiceState([frame](TAccountServiceState& s) { s.BillFrame = frame; });
    sink_.AppendBillText(rawText(u, "check_tab_data"));
    sink_.QueryBill(frameText);
}

void TRecvBills::RecvConfirmBill(TReplyAnswer& answer) {
    // A refusal saying that the bill is already confirmed counts as success, so the flag is set as
    // after a fresh confirmation.
    const bool confirmedBefore =
        answer.Status != 0 && text(answer.Unpacker, "error_info").contains(QStringLiteral("帐单已经确认"));
    if (answer.Status != 0 && !confirmedBefore) {
        processor_.ReportFailure(answer);
        return;
    }
    session_.updateOperator([](TROperator& op) { op.TabConfirmFlag = QStringLiteral("0"); });
    processor_.ReportSuccess(answer);
}
