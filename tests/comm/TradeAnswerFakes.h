/*
 * Lets answer handlers run without a real window, bus or plugin. One FakeTradeWindow object stands
 * behind the window, panel, grid, sender and plugin pointers of the TTradeAnswerContext.
 * TradeAnswerTest fills that context, registers the handlers with replies, and run() passes an
 * AnswerBuilder's answer to the processor. What the handlers do then shows up in the fake's lists
 * or in queued, while the fake's plain fields decide what it answers to their questions.
 */
#pragma once
// A recording main window for the answer handler tests: every call it receives becomes
// one line of text in calls, in order, so tests compare against what the user would see.

#include "AnswerBuilder.h"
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
#include "comm/uTradeAnswerContext.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <vector>

// One class implements all six interfaces so that calls made through different ones land in the
// same list and their order can be compared.
class FakeTradeWindow : public IMainWindowLink,
                        public ITradeWindowSink,
                        public IOrderPanelSink,
                        public IQueryGridSink,
                        public IOrderSender,
                        public IPluginBridges {
public:
    QStringList calls;
    // Texts logged with kind 1 go here and not into calls.
    QStringList orderLog;
    // Orders the handlers tried to send, in order. Sending adds no line to calls, so its place
    // among the other calls cannot be read from there.
    std::vector<TEntrustReqParam> sent;
    // Returned by OrderWindowsState; a test sets it before run().
    TOrderWindowsState state;
    int page = 0;
    bool showHold = false, bankVisible = false, historyShowing = false;
    // The route markers of positions answers and whom the window says they are for.
    std::map<int, THoldAnswerOwner> holdOwners;
    bool cancelAll = false;

    void add(const QString& s) { calls << s; }
    // Matches a whole line, not a part: "QueryEntrust(" alone is not found when the line is
    // "QueryEntrust(a)".
    bool has(const QString& s) const { return calls.contains(s); }

    // IMainWindowLink
    void ShowReturnMsg(int kind, const QString& text) override {
        // The text is filled in last, so a percent sign and digit inside it are not taken for a
        // placeholder.
        add(QStringLiteral("status(%1,%2)").arg(kind).arg(text));
    }
    void ShowHintMsg(int kind, const QString& text) override {
        add(QStringLiteral("hint(%1,%2)").arg(kind).arg(text));
    }
    void WriteLog(int kind, const QString& text) override {
        // For other kinds the line holds just the kind, so tests do not depend on the wording of
        // those logs.
        if (kind == 1)
            orderLog << text;
        else
            add(QStringLiteral("log(%1)").arg(kind));
    }
    // The overrides with empty bodies leave no trace, so a test cannot tell from calls whether
    // they were reached.
    void LinkStateChanged(TLinkKind, bool) override {}
    void PlayLinkAlert(const QString&) override {}
    void StartReconnect() override {}
    void QueryFund() override { add("QueryFund"); }
    void QueryFundForProfitModule() override {}
    void OnUnifiedAuthFail(const QString&) override {}

    // ITradeWindowSink
    int ActiveTradePage() const override { return page; }
    bool ShowHoldInOrderBook() const override { return showHold; }
    bool BankPageVisible() const override { return bankVisible; }
    THoldAnswerOwner HoldAnswerOwner(int routeMarker) override {
        // An unknown marker falls back to Pages. find is used because operator[] would add an
        // entry for each marker asked about.
        const auto it = holdOwners.find(routeMarker);
        return it == holdOwners.end() ? THoldAnswerOwner::Pages : it->second;
    }
    bool HistoryDialogShowing() const override { return historyShowing; }
    bool CancelAllInProgress() const override { return cancelAll; }
    // Clears the flag as well as recording the call, so CancelAllInProgress answers false from
    // then on, as a later answer in the same test will see.
    void ResetCancelAll() override {
        cancelAll = false;
        add("ResetCancelAll");
    }
    void QueryEntrust(const QString& p) override { add("QueryEntrust(" + p + ")"); }
    void QueryHold() override { add("QueryHold"); }
    void QueryBailInfo(const QString& p) override { add("QueryBailInfo(" + p + ")"); }
    void ContractListLoaded() override { add("ContractListLoaded"); }
    void RefreshArbiContracts() override { add("RefreshArbiContracts"); }
    void PlayOrderSound(TOrderSound s) override {
        // Any sound other than EntrustFailed reads as withdrawn.
        add(s == TOrderSound::EntrustFailed ? "sound(failed)" : "sound(withdrawn)");
    }
    void SetCanDrawMoney(const QString& t) override { add("CanDraw(" + t + ")"); }
    void FundAnswerArrived(const QString& t) override { add("FundAnswer(" + t + ")"); }
    void EntrustAnswered(int marker, bool accepted, const QString& error) override {
        // A bool is written as 1 or 0, so a refused entrust with marker 5 and error e reads
        // EntrustAnswered(5,0,e).
        add(QStringLiteral("EntrustAnswered(%1,%2,%3)").arg(marker).arg(accepted).arg(error));
    }
    // Records the hand-over alone; the rows are neither read nor moved.
    void HandFundAnswerToProfitModule(TBizUnpacker&) override { add("ProfitModuleFunds"); }

    // IOrderPanelSink
    TOrderWindowsState OrderWindowsState() const override { return state; }
    void SetLookupExchange(const QString& e) override { add("Lookup(" + e + ")"); }
    void MiniShowContractCheck(bool ok, const TContractCheckAnswer& a) override {
        add(QStringLiteral("MiniCheck(%1,%2)").arg(ok).arg(a.ContractCode));
    }
    void MiniSetHint(int kind, const QString& t) override {
        add(QStringLiteral("MiniHint(%1,%2)").arg(kind).arg(t));
    }
    void MiniShowEntrustAnswer(bool ok, const QString& t) override {
        add(QStringLiteral("MiniAnswer(%1,%2)").arg(ok).arg(t));
    }
    void MiniShowAmounts(std::int64_t a, std::int64_t m) override {
        add(QStringLiteral("MiniAmounts(%1,%2)").arg(a).arg(m));
    }
    void PanelContractCheckFailed() override { add("PanelCheckFailed"); }
    void PanelApplyContractCheck(const TContractCheckAnswer& a) override {
        // The price step is written as the integer in thousandths, so a step of 0.2 held as 200
        // shows as 200.
        add(QStringLiteral("PanelCheck(%1,%2,%3)")
                .arg(a.ContractCode, a.ExchType)
                .arg(a.PriceStepThousandths));
    }
    void PanelShowAmounts(std::int64_t a, std::int64_t m) override {
        add(QStringLiteral("PanelAmounts(%1,%2)").arg(a).arg(m));
    }
    void MarkPanelContractUnchecked() override { add("PanelUnchecked"); }
    void RecheckPanelContract() override { add("RecheckPanel"); }
    void ModiPriceSetLimits(const TContractCheckAnswer& a) override {
        add(QStringLiteral("ModiLimits(%1,%2,%3)").arg(a.UpLimit, a.DownLimit, a.PriceStep));
    }
    void ReverseOpenApplyCheck(const QString& price, const TContractCheckAnswer& a) override {
        add(QStringLiteral("ReverseOpen(%1,%2,%3)").arg(price, a.UpLimit, a.DownLimit));
    }
    void LockApplyCheck(const QString& price, const TContractCheckAnswer& a) override {
        add(QStringLiteral("Lock(%1,%2,%3)").arg(price, a.ExchType).arg(a.PriceStepThousandths));
    }

    // IQueryGridSink
    void FillGrid(int dispatchNo, TBizUnpacker& rows, const QString& cursor) override {
        // RecNo shows where the handler left the rows when it handed them over. With dispatch
        // number 7, two records, cursor c and RecNo 1, the line is FillGrid(7,2,c,row1).
        add(QStringLiteral("FillGrid(%1,%2,%3,row%4)")
                .arg(dispatchNo)
                .arg(rows.GetRecordCount())
                .arg(cursor)
                .arg(rows.RecNo()));
    }

    // IOrderSender
    bool sendFails = false; // the sender refuses (link down, bus refused)
    bool SendEntrust(const TEntrustReqParam& order) override {
        // A refused order is not stored, so sent stays empty while sendFails is set from the
        // start.
        if (sendFails)
            return false;
        sent.push_back(order);
        return true;
    }

    // IPluginBridges
    QList<QByteArray> moduleQuotes, conditionQuotes;
    void NotifyLinkState(TPluginTarget, int, bool) override {}
    void ForwardToConditionPlugin(int kind, const QByteArray& data) override {
        // The kind is put before the data, so kind 3 with data abc is stored as 3:abc.
        conditionQuotes << QByteArray::number(kind) + ':' + data;
    }
    void ConditionServerForwardAnswer(const QByteArray&, int, int, int) override {}
    void BatchOrderSendToPlugin(const QByteArray&, int, int) override {}
    void RealPLSendToPlugin(const QByteArray&, int, int) override {}
    void ModuleDeal(const QByteArray&, int, int) override {}
    // Stores the record alone; the number passed with it is dropped.
    void ModuleForwardPrice(int, const QByteArray& record) override { moduleQuotes << record; }
    void ModuleForwardPush(int, const QByteArray&) override {}
};

// The four handler units registered with a processor over the fake window and a session
// whose login record holds account "123456", password "pw1" and station "10.0.0.5;AABB".
class TradeAnswerTest : public ::testing::Test {
protected:
    // Must stay above replies, which is constructed from it; members are built in the order they
    // are declared.
    FakeTradeWindow w;
    Session session;
    TCommRouting routing;
    TProcessRecvData replies{w};
    QTemporaryDir folder;
    // Quote records the handlers queued, each with its queue kind, in the order of queueing.
    std::vector<std::pair<QByteArray, TQueueKind>> queued;
    TTradeAnswerContext ctx;

    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a
        // usable folder.
        ASSERT_TRUE(folder.isValid());
        // Login data is changed through a callback on the session. The fields are arrays, so
        // sizeof gives toField their full size.
        session.updateLoginInfo([](TLoginInfo& l) {
            gbk::toField(l.FundAccount, sizeof l.FundAccount, "123456");
            gbk::toField(l.Password, sizeof l.Password, "pw1");
        });
        session.updateOperator([](TROperator& op) {
            op.ClientIP = "10.0.0.5";
            op.MacAddress = "AABB";
        });
        ctx.session = &session;
        ctx.replies = &replies;
        ctx.window = &w;
        // The same object serves as window, panel, grids, sender and plugins; the pointers differ
        // just in the interface they show.
        ctx.panel = &w;
        ctx.grids = &w;
        ctx.sender = &w;
        ctx.routing = &routing;
        ctx.plugins = &w;
        // The path is asked for when a handler needs it, not stored here.
        ctx.accountFolder = [this] { return folder.path(); };
        ctx.queueQuote = [this](QByteArrayView r, TQueueKind k) {
            // The view is copied into its own array because the bytes it points to may be gone
            // when the test looks at queued. Returning true tells the handler that the record was
            // accepted.
            queued.emplace_back(r.toByteArray(), k);
            return true;
        };
        // A fixed time, 2026-12-17 09:30:01.250, makes results that contain the time the same on
        // each run.
        ctx.clock = [] { return QDateTime(QDate(2026, 12, 17), QTime(9, 30, 1, 250)); };
        // The context is filled in above before any unit receives it. An answer handed to replies
        // before these four calls would find none of their handlers.
        TRecvContracts::Register(replies, ctx);
        TRecvOrders::Register(replies, ctx);
        TRecvQueries::Register(replies, ctx);
        TRecvQuotes::Register(replies, ctx);
    }

    bool run(const AnswerBuilder& a, const QString& recvTime = {}) {
        // Enters at the processor with the answer's function number, status, body and route
        // marker, so no connection is involved. The result is what ProcessAnswerBody returns;
        // recvTime is empty unless a test passes one.
        return replies.ProcessAnswerBody(a.funcNo(), a.answerStatus(), recvTime, a.body(), a.routeMarker());
    }
};
