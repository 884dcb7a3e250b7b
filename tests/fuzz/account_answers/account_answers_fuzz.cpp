// Any body as the answer of any login, post-login or account-service function, failed or
// not: byte 0 picks the function, byte 1 the status, the rest is the body.
#include "../FuzzHarness.h"

#include "comm/IAccountRequests.h"
#include "comm/IAccountServiceSink.h"
#include "comm/ILoginSink.h"
#include "comm/IMainWindowLink.h"
#include "comm/Session.h"
#include "comm/uRCTradeProc.h"
#include "comm/uRecvAccount.h"
#include "comm/uRecvBills.h"
#include "comm/uRecvLogin.h"
#include "comm/uRecvPostLogin.h"
#include "foundation/BizPacket.h"

#include <QDate>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace {

// Byte 0 is taken modulo the 26 entries, so byte 27 picks index 1, function 201. Inserting,
// removing or reordering entries changes which function a stored input reaches.
constexpr int kFuncNos[] = {200,  201,  452,  1008, 1011, 1012, 1013, 1016, 1051, 1052, 1053, 1056, 1057,
                            1060, 1063, 1064, 1065, 1500, 1521, 1525, 1527, 1528, 1532, 1534, 1535, 719022};

// Reads every field of every row, as a grid fill would.
void walk(TBizUnpacker& u) {
    for (u.First(); !u.Eof(); u.Next())
        for (int i = 0; i < u.GetFieldCount(); ++i)
            if (TBizField* f = u.GetField(i))
                (void)f->AsString();
}

// One object stands in for all three interfaces. The four overrides that are handed an unpacker
// walk it, so the answer's rows get read to the end; the others drop what they are given.
struct Sinks : IAccountServiceSink, ILoginSink, IAccountRequests {
    void ClearBankCombo() override {}
    void AddBankAccount(const QString&) override {}
    void RequeryFund() override {}
    void QueryTransferRecords() override {}
    void QueryTransferRecordsPage(const QString&) override {}
    void FillBankRequestGrid(TBizUnpacker& u, bool) override { walk(u); }
    void SetFundPassPanel(bool) override {}
    void RefreshBankPage() override {}
    // The null dialog goes with AppointmentDialogShowing() returning false: the account code is
    // told that no dialog is up.
    QObject* AppointmentDialog() override { return nullptr; }
    bool AppointmentDialogShowing() override { return false; }
    void AddAppointmentDialogBank(int, const QString&, const QString&, const QString&) override {}
    void AddAppointmentBank(const QString&) override {}
    void FillAppointmentGrid(TBizUnpacker& u) override { walk(u); }
    void AppendBillText(const QString&) override {}
    void QueryBill(const QString&) override {}
    void OnChangePasswordReply(bool, const QString&) override {}
    void MarkPasswordChanged() override {}
    void OnAgentGroupReply(TBizUnpacker& u, bool) override { walk(u); }
    void ShowNotices() override {}
    void OpenCfmmcSite(int) override {}
    void OnUnifiedAuthReply(TBizUnpacker& u) override { walk(u); }
    void SetBillDayDate(const QDate&) override {}
    void TradeCodesLoaded() override {}
    // Null means that no reply comes back from this query, and the TSendResult is left as the
    // caller passed it.
    std::unique_ptr<TBizUnpacker> SendQueryAgentGroup(TSendResult*) override { return nullptr; }
};

} // namespace

// Answers enter through the processor alone; the receivers are built on it and never called from
// here. All the objects are static, so whatever one input leaves in the session or the receivers
// is still there for the next, and a result may depend on the inputs before it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    static NullMainWindow window;
    static Sinks sinks;
    // Must be declared before the four receivers, which take it by reference: statics are
    // destroyed in reverse order, so it also outlives them.
    static TProcessRecvData processor(window);
    static Session session;
    static TRecvLogin login(processor, session);
    static TRecvPostLogin postLogin(processor, session, sinks, nullptr, QStringLiteral("/nonexistent"));
    static TRecvAccount account(processor, session, sinks, sinks);
    static TRecvBills bills(processor, session, sinks);
    const int funcNo = kFuncNos[data[0] % std::size(kFuncNos)];
    // Multiples of 3 give success, the rest failure: 3 becomes 0 and 4 becomes -1. About a third
    // of the byte values take the success path.
    const int status = data[1] % 3 == 0 ? 0 : -1;
    // The size check above keeps size - 2 from wrapping; an input of exactly two bytes gives an
    // empty body. The view points into the fuzzer's buffer, which is good only for this call.
    processor.ProcessAnswerBody(funcNo, status, QString(),
                                QByteArrayView(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2)));
    return 0;
}
