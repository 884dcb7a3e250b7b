/*
 * Applies the answers about bank accounts, transfers, appointments, passwords and agent groups.
 * The constructor binds each function number to a method, which the processor calls with the
 * answer; a nonzero Status means failure and mostly ends in the catalogue's failure report.
 * Successful answers update the session or go to the sink for display, and some start a follow-up
 * query. The transfer answers share the session's TransferPosition, the cursor of the page last
 * asked for, which is empty when the next answer is a first page.
 */
#include "uRecvAccount.h"

#include "IAccountRequests.h"
#include "IAccountServiceSink.h"
#include "IMainWindowLink.h"
#include "Session.h"
#include "WindowMessages.h"
#include "foundation/BizPacket.h"
#include "foundation/uTranslation.h"
#include "uAnswerFields.h"
#include "uFuturesK3Comm.h"
#include "uRCTradeProc.h"

using namespace AnswerFields;

namespace {

// Must list the same numbers as the constructor registers. A number missing here would keep its
// handler, and with it a pointer to this object, after destruction.
constexpr int kFuncNos[] = {452,  1011, 1013, 1012, 1534, 1056, 1051, 1052,
                            1053, 1525, 1527, 201,  1057, 1063, 1064, 1065};

// Appointment result codes of WM_APPOINTMENT_RESULT.
enum AppointmentResult {
    // Sent to the dialog as plain integers, so the receiving side depends on these values.
    kBooked = 1,
    kBookingRefused = 2,
    kDrawn = 3,
    kDrawRefused = 4,
    kCancelled = 5,
    kCancelRefused = 6,
};

// The bar is added to the name before trimming, so leading blanks go and the closing bar stays:
// "1", "622" and " ABC" give "1|622|ABC|", and an empty name gives "1|622||".
QString bankLine(const QString& bankNo, const QString& bankAccount, const QString& bankName) {
    return bankNo + u'|' + bankAccount + u'|' + (bankName + u'|').trimmed();
}

} // namespace

TRecvAccount::TRecvAccount(TProcessRecvData& processor, Session& session, IAccountServiceSink& sink,
                           IAccountRequests& requests)
    : processor_(processor), session_(session), sink_(sink), requests_(requests) {
    // Wraps a member function as a processor handler. The wrapper holds this, so the destructor
    // has to unregister it.
    auto on = [this](int funcNo, void (TRecvAccount::*handler)(TReplyAnswer&)) {
        processor_.RegisterHandler(funcNo, [this, handler](TReplyAnswer& a) { (this->*handler)(a); });
    };
    on(452, &TRecvAccount::RecvQueryTransferAccounts);
    on(1011, &TRecvAccount::RecvBankTransfer);
    on(1013, &TRecvAccount::RecvQueryBankBalance);
    on(1012, &TRecvAccount::RecvQueryTransfers);
    on(1534, &TRecvAccount::RecvQueryFloorFund);
    on(1056, &TRecvAccount::RecvCheckFundPass);
    on(1051, &TRecvAccount::RecvRegisterAppointment);
    on(1052, &TRecvAccount::RecvDrawAppointment);
    on(1053, &TRecvAccount::RecvCancelAppointment);
    on(1525, &TRecvAccount::RecvQueryAppointments);
    on(1527, &TRecvAccount::RecvQueryAppointmentBanks);
    on(201, &TRecvAccount::RecvChangePass);
    on(1057, &TRecvAccount::RecvSetIdentityInfo);
    on(1063, &TRecvAccount::RecvAgentGroupChange);
    on(1064, &TRecvAccount::RecvAgentGroupChange);
    on(1065, &TRecvAccount::RecvAgentGroupChange);
}

TRecvAccount::~TRecvAccount() {
    for (int funcNo : kFuncNos)
        processor_.UnregisterHandler(funcNo);
}

void TRecvAccount::RecvQueryTransferAccounts(TReplyAnswer& answer) {
    if (answer.Status != 0) {
        processor_.ReportFailure(answer);
        return;
    }
    TBizUnpacker& u = answer.Unpacker;
    // Cleared only after the status check: a failed query keeps the old list, while a successful
    // answer without rows leaves it empty.
    sink_.ClearBankCombo();
    bool toDialog = false;
    for (; !u.Eof(); u.Next()) {
        // Inside the loop, so an answer without rows reports no success.
        processor_.ReportSuccess(answer);
        const QString bankNo = text(u, "bank_no");
        const QString bankAccount = text(u, "bank_account");
        const QString bankName = text(u, "bank_name");
        // The combo gets the translated bank name, the dialog below the name as the server sent
        // it.
        sink_.AddBankAccount(bankLine(bankNo, bankAccount, TranslateText(bankName, kTransDict)));
        if (sink_.AppointmentDialog() && sink_.AppointmentDialogShowing()) {
            sink_.AddAppointmentDialogBank(0, bankNo, bankAccount, bankName);
            toDialog = true;
        }
    }
    // The fund is queried again unless at least one row went to the dialog, so an empty answer
    // leads here too.
    if (!toDialog)
        sink_.RequeryFund();
}

void TRecvAccount::transferDone(TReplyAnswer& answer) {
    if (answer.Status != 0) {
        processor_.ReportFailure(answer);
        return;
    }
    processor_.ReportSuccess(answer);
    // Cleared before the query, so that RecvQueryTransfers takes the answer as a first page and
    // not as the continuation of an earlier listing.
    session_.updateAccountServiceState([](TAccountServiceState& s) { s.TransferPosition.clear(); });
    sink_.QueryTransferRecords();
}

void TRecvAccount::RecvBankTransfer(TReplyAnswer& answer) {
    transferDone(answer);
}

// A balance answer also renews the transfer records; only the reported text depends on its own
// function number.
void TRecvAccount::RecvQueryBankBalance(TReplyAnswer& answer) {
    transferDone(answer);
}

void TRecvAccount::RecvQueryTransfers(TReplyAnswer& answer) {
    if (answer.Status != 0) {
        // Without this the next listing would be taken as a continuation of the failed one.
        session_.updateAccountServiceState([](TAccountServiceState& s) { s.TransferPosition.clear(); });
        processor_.ReportFailure(answer);
        return;
    }
    TBizUnpacker& u = answer.Unpacker;
    // Read before the update below overwrites it: this is the cursor that the answered request was
    // sent with.
    const QString asked = session_.accountServiceState().TransferPosition;
    const int rows = u.GetRecordCount();
    QString last;
    if (rows > 0) {
        // The cursor for the next page is in the last row. First() then puts the unpacker back, so
        // the grid is filled from the top.
        u.MoveTo(rows - 1);
        last = text(u, "position_str");
        u.First();
    }
    sink_.FillBankRequestGrid(u, asked.isEmpty());
    // A full page asks for the next one, but only when its cursor moved on: a server that
    // repeats a page would otherwise be asked the same page for ever.
    const bool next = rows == kTransferPageRows && !last.isEmpty() && last != asked;
    // Stored before the next page is requested, so its answer is compared with the right cursor.
    // Say a full first page ends at "A7": "A7" is stored and asked for. If the next full page ends
    // at "A7" again, next is false and the cursor is emptied.
    session_.updateAccountServiceState(
        [&](TAccountServiceState& s) { s.TransferPosition = next ? last : QString(); });
    if (next)
        sink_.QueryTransferRecordsPage(last);
    processor_.ReportSuccess(answer);
}

void TRecvAccount::RecvQueryFloorFund(TReplyAnswer& answer) {
    if (answer.Status != 0) {
        processor_.ReportFailure(answer);
        return;
    }
    const QString floor = text(answer.Unpacker, "bk_lower_limit_out");
    // The limit is in the session before the fund query goes out; after a failure neither step
    // happens.
    session_.updateOperator([&](TROperator& op) { op.LowerLimitOut = floor; });
    processor_.MainWindow().QueryFund();
}

void TRecvAccount::RecvCheckFundPass(TReplyAnswer& answer) {
    if (answer.Status != 0) {
        processor_.ReportFailure(answer);
        return;
    }
    // Success has no catalogue report here; the changed panel and the refreshed page are its only
    // sign.
    sink_.SetFundPassPanel(false);
    sink_.RefreshBankPage();
}

void TRecvAccount::postAppointmentResult(int code) {
    PostWindowMessage(sink_.AppointmentDialog(), WM_APPOINTMENT_RESULT, code);
}

// The dialog learns the outcome from the code alone; unlike drawing and cancelling, nothing is
// reported through the processor.
void TRecvAccount::RecvRegisterAppointment(TReplyAnswer& answer) {
    postAppointmentResult(answer.Status == 0 ? kBooked : kBookingRefused);
}

void TRecvAccount::RecvDrawAppointment(TReplyAnswer& answer) {
    if (answer.Status == 0) {
        processor_.ReportSuccess(answer);
        postAppointmentResult(kDrawn);
    } else {
        // The code says only that the drawing was refused; the server's reason reaches the user
        // through ReportFailure.
        postAppointmentResult(kDrawRefused);
        processor_.ReportFailure(answer);
    }
}

void TRecvAccount::RecvCancelAppointment(TReplyAnswer& answer) {
    if (answer.Status == 0) {
        processor_.ReportSuccess(answer);
        postAppointmentResult(kCancelled);
    } else {
        postAppointmentResult(kCancelRefused);
        processor_.ReportFailure(answer);
    }
}

void TRecvAccount::RecvQueryAppointments(TReplyAnswer& answer) {
    if (answer.Status != 0) {
        processor_.ReportFailure(answer);
        return;
    }
    // The rows are dropped when the dialog is not showing, as they have no other use here.
    if (sink_.AppointmentDialog() && sink_.AppointmentDialogShowing())
        sink_.FillAppointmentGrid(answer.Unpacker);
}

void TRecvAccount::RecvQueryAppointmentBanks(TReplyAnswer& answer) {
    if (answer.Status != 0) {
        processor_.ReportFailure(answer);
        return;
    }
    TBizUnpacker& u = answer.Unpacker;
    for (; !u.Eof(); u.Next()) {
        // Tested for every row, and the first miss ends the loop. RecvQueryTransferAccounts goes
        // on in that case because its combo still needs the rows.
        if (!sink_.AppointmentDialog() || !sink_.AppointmentDialogShowing())
            return;
        const QString bankNo = text(u, "bank_no");
        const QString bankAccount = text(u, "bank_account");
        const QString bankName = text(u, "bank_name");
        sink_.AddAppointmentBank(bankLine(bankNo, bankAccount, bankName));
        sink_.AddAppointmentDialogBank(1, bankNo, bankAccount, bankName);
    }
}

void TRecvAccount::RecvChangePass(TReplyAnswer& answer) {
    if (answer.Status != 0) {
        // Both outcomes go to the sink instead of the catalogue reports, with the server's error
        // text passed along on failure.
        sink_.OnChangePasswordReply(false, TProcessRecvData::ServerErrorText(answer.Unpacker));
        return;
    }
    sink_.OnChangePasswordReply(true, QString());
    sink_.MarkPasswordChanged();
}

void TRecvAccount::RecvSetIdentityInfo(TReplyAnswer& answer) {
    QString phrase;
    // The phrase is taken out and cleared in one update, before the status is looked at, so a
    // refused change leaves nothing behind for a later answer to apply.
    session_.updateAccountServiceState([&](TAccountServiceState& s) {
        phrase = s.PendingIdentityInfo;
        s.PendingIdentityInfo.clear();
    });
    if (answer.Status != 0) {
        processor_.ReportFailure(answer);
        return;
    }
    // Only an accepted phrase reaches the operator data.
    session_.updateOperator([&](TROperator& op) { op.IdentityInfo = phrase; });
    processor_.ReportSuccess(answer);
}

void TRecvAccount::RecvAgentGroupChange(TReplyAnswer& answer) {
    if (answer.Status != 0) {
        processor_.ReportFailure(answer);
        return;
    }
    // The dialog shows the group as the server now has it before the success is told.
    TSendResult sent;
    // If the query returns no unpacker the dialog is left as it was, and the change itself is
    // still reported as a success. The second argument tells the sink whether the query was
    // answered with an error.
    if (const std::unique_ptr<TBizUnpacker> group = requests_.SendQueryAgentGroup(&sent))
        sink_.OnAgentGroupReply(*group, sent.AnswerStatus != 0);
    processor_.ReportSuccess(answer);
}
