// Any body as the answer of any order, query, contract or quote function, failed or not,
// with every window waiting and pending operations of every kind: the handlers read only
// what the answer holds, write files only under the account folder and send at most one
// follow-up order per answer.
//
// Input: byte 0 picks the function, byte 1 the status, the route marker and the windows
// that wait; the rest is the body.

#include "../FuzzHarness.h"

#include "comm/CommRouting.h"
#include "comm/IMainWindowLink.h"
#include "comm/IOrderPanelSink.h"
#include "comm/IOrderSender.h"
#include "comm/IPluginBridges.h"
#include "comm/IQueryGridSink.h"
#include "comm/ITradeWindowSink.h"
#include "comm/Session.h"
#include "comm/uRCTradeProc.h"
#include "comm/uRecvContracts.h"
#include "comm/uRecvOrders.h"
#include "comm/uRecvQueries.h"
#include "comm/uRecvQuotes.h"
#include "comm/uReqParams.h"
#include "foundation/BizPacket.h"

#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

// One object stands in for every window, sink, sender and bridge the handlers are given, so
// whichever pointer of the context they use, the call ends here. Most overrides do nothing. The
// ones that matter choose a handler's path from page and state, walk the rows, count orders or
// check record sizes.
class NullWindow : public NullMainWindow,
                   public ITradeWindowSink,
                   public IOrderPanelSink,
                   public IQueryGridSink,
                   public IOrderSender,
                   public IPluginBridges {
public:
    TOrderWindowsState state;
    int sends = 0;
    // Set from the low three bits of byte 1, so 0 to 7. Page 2 also reports a cancel-all in
    // progress, and page 4 can hand the hold answer to the lock dialog.
    int page = 0;

    int ActiveTradePage() const override { return page; }
    bool ShowHoldInOrderBook() const override { return true; }
    bool BankPageVisible() const override { return true; }
    // Both conditions are needed: with byte 1 at 132 the page is 4 and the marker 7, which gives
    // LockDialog, while 4 alone leaves the marker at 0 and gives Pages.
    THoldAnswerOwner HoldAnswerOwner(int routeMarker) override {
        return page == 4 && routeMarker > 0 ? THoldAnswerOwner::LockDialog : THoldAnswerOwner::Pages;
    }
    bool HistoryDialogShowing() const override { return true; }
    bool CancelAllInProgress() const override { return page == 2; }
    void ResetCancelAll() override {}
    void QueryEntrust(const QString&) override {}
    void QueryHold() override {}
    void QueryBailInfo(const QString&) override {}
    void ContractListLoaded() override {}
    void RefreshArbiContracts() override {}
    void PlayOrderSound(TOrderSound) override {}
    void SetCanDrawMoney(const QString&) override {}
    void FundAnswerArrived(const QString&) override {}
    void EntrustAnswered(int, bool, const QString&) override {}
    void HandFundAnswerToProfitModule(TBizUnpacker&) override {}
    TOrderWindowsState OrderWindowsState() const override { return state; }
    void SetLookupExchange(const QString&) override {}
    void MiniShowContractCheck(bool, const TContractCheckAnswer&) override {}
    void MiniSetHint(int, const QString&) override {}
    void MiniShowEntrustAnswer(bool, const QString&) override {}
    void MiniShowAmounts(std::int64_t, std::int64_t) override {}
    void PanelContractCheckFailed() override {}
    void PanelApplyContractCheck(const TContractCheckAnswer&) override {}
    void PanelShowAmounts(std::int64_t, std::int64_t) override {}
    void MarkPanelContractUnchecked() override {}
    void RecheckPanelContract() override {}
    void ModiPriceSetLimits(const TContractCheckAnswer&) override {}
    void ReverseOpenApplyCheck(const QString&, const TContractCheckAnswer&) override {}
    void LockApplyCheck(const QString&, const TContractCheckAnswer&) override {}
    // The loop body is empty because the walk itself is the test: every row of a malformed answer
    // is stepped through until Eof.
    void FillGrid(int, TBizUnpacker& rows, const QString&) override {
        for (rows.First(); !rows.Eof(); rows.Next())
            ;
    }
    // Reports success, so the handler goes on as if the order had left, and the count is compared
    // with the limit after the answer.
    bool SendEntrust(const TEntrustReqParam&) override {
        ++sends;
        return true;
    }
    void NotifyLinkState(TPluginTarget, int, bool) override {}
    void ForwardToConditionPlugin(int, const QByteArray& d) override { check(d); }
    void ConditionServerForwardAnswer(const QByteArray&, int, int, int) override {}
    void BatchOrderSendToPlugin(const QByteArray&, int, int) override {}
    void RealPLSendToPlugin(const QByteArray&, int, int) override {}
    void ModuleDeal(const QByteArray&, int, int) override {}
    void ModuleForwardPrice(int, const QByteArray& r) override { check(r); }
    void ModuleForwardPush(int, const QByteArray&) override {}

    // Abort is how a broken rule reaches the fuzzer. Records forwarded to the condition plugin,
    // prices forwarded to the module and queued quotes all pass through here.
    static void check(const QByteArray& record) {
        if (record.size() != 308 && record.size() != 128)
            std::abort();
    }
};

// Kind 2 alone carries marker 7, the same value the entry passes as route marker when bit 128 is
// set, so an answer can be matched to it by marker.
TPendingOperation operation(int kind, int entrustNo) {
    TPendingOperation op;
    op.Kind = std::int16_t(kind);
    op.EntrustNo = entrustNo;
    op.OrderMarker = kind == 2 ? 7 : 0;
    setFieldText(op.ContractCode, "SR501");
    setFieldText(op.EntrustBS, "1");
    setFieldText(op.FuturesDirection, "2");
    setFieldText(op.Price, "0");
    setFieldText(op.Amount, "1");
    setFieldText(op.HedgeType, "0");
    return op;
}

// The context points at these members and its folder lambda captures this, so the object must stay
// where it was built. w stands before replies because replies is constructed from it.
struct Harness {
    NullWindow w;
    Session session;
    TCommRouting routing;
    TProcessRecvData replies{w};
    QTemporaryDir folder;

    Harness() {
        routing.RealPLLoaded = true;
        routing.ModuleLoaded = true;
        routing.ConditionPluginActive = true;
        TTradeAnswerContext c;
        c.session = &session;
        c.replies = &replies;
        c.window = &w;
        c.panel = &w;
        c.grids = &w;
        c.sender = &w;
        c.routing = &routing;
        c.plugins = &w;
        c.accountFolder = [this] { return folder.path(); };
        c.queueQuote = [](QByteArrayView r, TQueueKind) {
            NullWindow::check(r.toByteArray());
            return true;
        };
        TRecvContracts::Register(replies, c);
        TRecvOrders::Register(replies, c);
        TRecvQueries::Register(replies, c);
        TRecvQuotes::Register(replies, c);
    }
};

// Byte 0 is taken modulo the 17 entries: 0 gives 1510, 1 gives 1533 and 17 gives 1510 again.
// Adding or reordering entries makes stored inputs reach other functions.
constexpr int kFunctions[] = {1510, 1533, 1002, 1003, 1004, 1005, 1059,   1504,  1503,
                              1506, 1508, 404,  1505, 1507, 418,  620200, 620201};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ensureCoreApplication("trade_answers_fuzz");
    // Built once, on the first input, so the handlers are registered a single time. The
    // assignments below put back the window state, pending operations, contract lines and send
    // count that an earlier input may have changed.
    static Harness h;
    if (size < 2)
        return 0;
    const int funcNo = kFunctions[data[0] % std::size(kFunctions)];
    // As an example, 202 is 128 + 64 + 8 + 2: page 2, the mini entrust window showing, status 1
    // and route marker 7.
    const int flags = data[1];
    h.w.page = flags & 7;
    h.w.state = {};
    h.w.state.PanelContract = "SR501";
    h.w.state.MiniEntrustShowing = flags & 8;
    h.w.state.ModiPriceShowing = flags & 16;
    h.w.state.ExchangeLookup = flags & 32;
    // The whole list is replaced, so each input meets one operation of each kind, even if the
    // previous answer removed or altered some.
    h.session.withPendingOperations([](std::vector<TPendingOperation>& p) {
        p = {operation(1, 5), operation(2, -1), operation(3, 6)};
    });
    h.session.clearContractLines();
    h.w.sends = 0;
    const QByteArrayView body(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    h.replies.ProcessAnswerBody(funcNo, (flags & 64) ? 1 : 0, QString(), body, (flags & 128) ? 7 : 0);
    if (h.w.sends > 1)
        std::abort();
    return 0;
}
