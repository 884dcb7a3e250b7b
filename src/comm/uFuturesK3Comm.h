#pragma once
// The bus client of one server: two channel slots (trade first, push second), each with
// its configuration, its connection and the callback attached to that connection, and the
// senders that turn one request into one bus message. The main window owns two: the trade
// client uses only the trade slot, the push client only the push slot.
//
// Threading: every operation may be called from any thread but the library's own. Each
// slot has a lock held only while its connection is replaced or taken for use; connecting,
// closing and waiting for an answer happen outside it, so a connect never blocks a sender,
// a callback or a site switch, and two waited sends on one channel each wait for their own
// answer. Connect and Close of one connection run one at a time (the library asks for
// that); a replaced connection is closed by whoever uses it last.
// Lifetime: the context's objects must outlive the client; destroying the client closes
// both connections without reporting their loss.

#include "comm/ProxyInfo.h"
#include "comm/uReqParams.h"
#include "platform/k3sdk/K3SDK.h"

#include <QByteArray>
#include <QChar>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

class GuiDispatcher;
class IMainWindowLink;
class IPluginBridges;
class Session;
class TBizPacker;
class TBizUnpacker;
class TCallback;
class TProcessRecvData;
class TRCThreadManager;
struct TCommRouting;
struct TROperator;
struct TLoginInfo;

enum class TChannel { Trade = 0, Push = 1 };

// Everything of the main window that the client and its callbacks use. Null members are
// skipped (tests leave out what they do not look at).
struct TCommContext {
    Session* session = nullptr;
    TRCThreadManager* threads = nullptr;
    GuiDispatcher* dispatcher = nullptr;
    IMainWindowLink* mainWindow = nullptr;
    IPluginBridges* plugins = nullptr;
    TCommRouting* routing = nullptr;
    TProcessRecvData* replies = nullptr;
    QPointer<QObject> stepReceiver; // receives WM_LOGIN_STEP
};

// Makes the library's objects; tests put a scripted connection in.
struct TBusFactory {
    std::function<std::unique_ptr<k3sdk::IConfigInterface>()> NewConfig;
    std::function<std::unique_ptr<k3sdk::IConnectionInterface>(const k3sdk::IConfigInterface&)> NewConnection;
    static TBusFactory Library();
};

enum class TSendStatus {
    Sent,         // asynchronous: the bus took it
    Answered,     // waited: an answer with a usable status came
    Skipped,      // not sent on purpose: link down for a push request, empty input
    NoConnection, // the channel has no connection (or the trade link is down where required)
    PackFailed,   // the builder refused its input (text says why)
    BusRefused,   // the bus did not take the message (text says why)
    NoAnswer,     // waited: no answer in time
    BusError,     // waited: status -1 (text is the bus's)
    NotForwarded, // waited: status 1
};

struct TSendResult {
    TSendStatus Status = TSendStatus::Skipped;
    QString Text;         // the reason of a failure, as shown to the user
    int AnswerStatus = 0; // the answer's status (tag 7) when Answered
    bool Ok() const { return Status == TSendStatus::Sent || Status == TSendStatus::Answered; }
};

// What the callbacks of a client share with it. Every callback keeps it alive, so the
// events of a connection that outlives its client (still held by a sender) find it and
// see that their connection is no longer current.
class TCommShared {
public:
    explicit TCommShared(TCommContext context) : Context(std::move(context)) {}
    const TCommContext Context;
    // Lock-free, for the callbacks.
    bool IsCurrent(TChannel channel, const k3sdk::IConnectionInterface* connection) const;
    void SetCurrent(TChannel channel, const k3sdk::IConnectionInterface* connection);
    // Runs fn on the GUI thread: at once when called there, else queued.
    void OnGuiThread(std::function<void()> fn) const;

private:
    std::atomic<const k3sdk::IConnectionInterface*> current_[2] = {nullptr, nullptr};
};

enum class TWaitMode { Async, Waited };
// How a waited send treats statuses -1 and 1.
enum class TStatusPolicy { Standard, Login, UnifiedAuth };

struct TRequestOptions {
    TChannel Channel = TChannel::Trade;
    int FuncNo = 0;
    int Version = 1; // body version: 1 TBiz1Packer, 2 TBiz2Packer
    TWaitMode Mode = TWaitMode::Async;
    int TimeoutMs = 5000;
    bool HasMarker = false;
    int Marker = 0;        // tag 12
    bool PostStep = false; // post WM_LOGIN_STEP afterwards, whatever happened
    int PushType = -1;     // >= 0: a subscription (tags 10, 53, 54 instead of 8)
    TStatusPolicy Policy = TStatusPolicy::Standard;
};

// A waited answer as received.
struct TWaitedAnswer {
    int Status = 0;
    QByteArray Body;  // tag 8
    QByteArray Whole; // the whole serialized message
};

class TFuturesK3Comm {
public:
    static constexpr int kConnectTimeoutMs = 5000;
    static constexpr int kConnectTries = 2;
    static constexpr int kWaitMs = 5000;
    static constexpr int kShortWaitMs = 3000;

    explicit TFuturesK3Comm(TCommContext context, TBusFactory factory = TBusFactory::Library());
    ~TFuturesK3Comm();
    TFuturesK3Comm(const TFuturesK3Comm&) = delete;
    TFuturesK3Comm& operator=(const TFuturesK3Comm&) = delete;

    // ---- channels -------------------------------------------------------------------------
    void SetTradeConfig(const TROperator& op, const TProxyInfo& proxy);
    // Also stores the push login name in the session's operator record.
    void SetPushConfig(const TROperator& op, const TProxyInfo& proxy);
    void CreateTradeConnection() { CreateConnection(TChannel::Trade); }
    void CreatePushConnection() { CreateConnection(TChannel::Push); }
    // 0 connected; -1 without a connection or when the callback is refused; else the last
    // error code of the second failed try.
    // A stop requested during the first try skips the second (the program is ending).
    int ConnectTrade(std::stop_token stop = {}) { return Connect(TChannel::Trade, stop); }
    int ConnectPush(std::stop_token stop = {}) { return Connect(TChannel::Push, stop); }
    bool IsTradeReady() const { return IsReady(TChannel::Trade); }
    bool IsPushReady() const { return IsReady(TChannel::Push); }
    void CloseTrade() { Close(TChannel::Trade); }
    void ClosePush() { Close(TChannel::Push); }
    QString GetTradeErrorText(int code) const { return ErrorText(TChannel::Trade, code); }
    QString GetPushErrorText(int code) const { return ErrorText(TChannel::Push, code); }
    int GetTradeLastError() const { return LastError(TChannel::Trade); }
    int GetPushLastError() const { return LastError(TChannel::Push); }

    void CreateConnection(TChannel channel);
    int Connect(TChannel channel, std::stop_token stop = {});
    bool IsReady(TChannel channel) const;
    void Close(TChannel channel);
    QString ErrorText(TChannel channel, int code) const;
    int LastError(TChannel channel) const;
    bool HasConnection(TChannel channel) const;
    // True while connection is the slot's current one: events of a replaced connection
    // are ignored by its callback. Lock-free, for the callbacks.
    bool IsCurrentConnection(TChannel channel, const k3sdk::IConnectionInterface* connection) const;
    // The slot's configuration as written (for the key table and diagnostics).
    const k3sdk::IConfigInterface& Config(TChannel channel) const;
    const TCommContext& Context() const { return context_; }

    // ---- generic sending ------------------------------------------------------------------
    using PackFn = std::function<void(TBizPacker& packer)>;
    // Builds the body with pack, sends it as options say and, for a waited send, handles
    // statuses -1 and 1 by the policy. answer receives a usable waited answer.
    TSendResult SendPacked(const TRequestOptions& options, const PackFn& pack,
                           TWaitedAnswer* answer = nullptr);
    // The same with a body packed by someone else (plug-ins).
    TSendResult SendBody(const TRequestOptions& options, QByteArrayView body,
                         TWaitedAnswer* answer = nullptr);
    // Applies a waited answer through the reply processor, read as version 1, without a
    // receive time.
    bool ApplyAnswer(int funcNo, const TWaitedAnswer& answer);
    // Reports a failed send in the status line (from any thread).
    void ReportSendFailure(const TSendResult& result) const;
    // Runs fn on the GUI thread: at once when called there, else queued.
    void OnGuiThread(std::function<void()> fn) const;

    // ---- senders (one per request; see FuturesK3Senders.cpp) --------------------------------
    // Every sender returns what happened; a failed send has been shown in the status line
    // already (Text says why). Waited senders of the reply processor apply the answer before
    // they return. Push senders skip (Skipped) while the push link is down or the input is
    // empty.

    // Trade channel, waited 5000 ms, answer applied by the reply processor.
    TSendResult SendLogin(const TLoginInfo& login); // statuses -1 and 1 post the refusal
    // The same send off the GUI thread: the answer is left for the caller to apply there
    // (ApplyAnswer(200, answer)) once the status is Answered.
    TSendResult SendLoginUnapplied(const TLoginInfo& login, TWaitedAnswer& answer);
    TSendResult SendChangeTradePass(const TChangePassReqParam& input);
    TSendResult SendChangeFundPass(const TChangePassReqParam& input);
    TSendResult SendCheckContractSync(const TEntrustReqParam& input);
    TSendResult SendConfirmBill(const TConfirmBillReqParam& input);
    TSendResult SendCheckFundPass(const TReqHeader& input);
    TSendResult SendSetIdentityInfo(const TIdentityInfoReqParam& input);
    TSendResult SendUnifiedAuth(const TLoginInfo& login); // failures go to OnUnifiedAuthFail

    // Trade channel, asynchronous: the answer comes through the answer thread.
    TSendResult SendQueryCurrent(const TQueryReqParam& input);
    TSendResult SendQueryHisTransfer(const TQueryReqParam& input);
    TSendResult SendQueryTransferAccounts(const TLoginInfo& login);
    TSendResult SendCheckContract(const TEntrustReqParam& input);
    TSendResult SendCheckEntrustPrice(const TEntrustReqParam& input);
    TSendResult SendEntrust(const TEntrustReqParam& input);
    TSendResult SendWithdraw(const TEntrustReqParam& input);
    TSendResult SendBankTransfer(const TBankReqParam& input);
    // positionStr: the paging cursor of the bank-request grid.
    TSendResult SendQueryTransfers(const TLoginInfo& login, const QString& positionStr);
    TSendResult SendQueryBankBalance(const TBankReqParam& input);
    TSendResult SendQuerySysMsg(const TQueryReqParam& input); // posts the step
    TSendResult SendRegisterAppointment(const TAppointmentReqParam& input);
    TSendResult SendDrawAppointment(const TAppointmentReqParam& input);
    TSendResult SendCancelAppointment(const TAppointmentReqParam& input);
    TSendResult SendWithdrawAll();
    // kind 'S'; login 'I' (posts the step after a normal send) or 'O'.
    TSendResult SendTerminalInfo(QChar kind, QChar login, const QString& remark);
    TSendResult SendSetAgentGroup(int groupNo, const QString& groupName, int action);
    TSendResult SendAddGroupAccount(int groupNo, const QString& account, const QString& remark);
    TSendResult SendDeleteGroupAccount(int groupNo, const QString& account);
    TSendResult SendQueryTradeCode(const TLoginInfo& login); // posts the step
    TSendResult SendQueryHold(const TQueryReqParam& input);
    // The same with a route marker (tag 12) that the answer echoes: whoever asked knows its
    // own answer among the others.
    TSendResult SendQueryHold(const TQueryReqParam& input, int routeMarker);
    TSendResult SendQueryEntrust(const TQueryReqParam& input);
    TSendResult SendQueryHisEntrust(const TQueryReqParam& input);
    TSendResult SendQueryBusiness(const TQueryReqParam& input);
    TSendResult SendQueryHisBusiness(const TQueryReqParam& input);
    TSendResult SendQueryFund(const TQueryReqParam& input);
    TSendResult SendQueryBailInfo(const TQueryReqParam& input);
    TSendResult SendQueryBill(const TQueryReqParam& input);
    TSendResult SendQueryAppointments(const TAppointmentReqParam& input);
    TSendResult SendQueryAppointmentBanks(const TLoginInfo& login);
    TSendResult SendQueryExchangeTime(const TLoginInfo& login); // posts the step
    TSendResult SendQueryCfmmcKey(const TLoginInfo& login);     // posts the step
    TSendResult SendQueryIdentityInfo(const TLoginInfo& login); // posts the step
    TSendResult SendQueryArbiContracts(const TQueryReqParam& input);
    TSendResult SendTerminalAuth(const QString& authId, const TLoginInfo& login); // version 2

    // Trade channel, fetch: the answer goes back to the caller.
    // Only while the trade link is up; true when out was filled.
    bool SendCheckContractFetch(const QString& contractCode, TContractPriceInfo& out);
    // Waits 3000 ms; unpacker opened on the answer, or none (a failed status is shown).
    std::unique_ptr<TBizUnpacker> SendQueryEntrustFetch(const TQueryReqParam& input,
                                                        TSendResult* result = nullptr);
    // The agent-group answer for the agent-group dialog, or none.
    std::unique_ptr<TBizUnpacker> SendQueryAgentGroup(TSendResult* result = nullptr);
    // True only when an answer came with status 0.
    bool SendCheckGroupAccount(const QString& account, const QString& password, const QString& groupPassword,
                               int groupNo);
    // A plug-in's packed body, waited 5000 ms; the whole received message into out.
    bool SendPackerSync(TBizPacker& packer, int funcNo, QByteArray& out);

    // Push channel, version 2.
    TSendResult SendSubscribeAccount(const QString& account, const QString& branchNo);
    TSendResult SendSubscribeAccounts(const QStringList& items); // "account;branch"
    TSendResult SendSubscribeSysMsg(const QString& account, const QString& branchNo);
    TSendResult SendSubscribeCondition(const QString& account, const QString& branchNo);
    TSendResult SendSubscribeQuotes(const QStringList& codes, int subType);
    TSendResult SendSubscribeQuote(const QString& code, int subType);
    TSendResult SendUnsubscribeQuotes(const QStringList& codes, int subType);
    TSendResult SendUnsubscribeQuote(const QString& code, int subType);
    TSendResult SendQueryQuotes(const QStringList& codes);
    TSendResult SendQueryArbiQuotes(const QStringList& codes);

    // Plug-ins (trade channel). mode 1 asynchronous, 0 waited with the answer routed by
    // marker to the plug-in bridges.
    TSendResult SendPluginRequest(QByteArrayView body, int funcNo, int mode, int marker);
    TSendResult SendConditionRequest(QByteArrayView body, int funcNo);
    TSendResult SendConditionPacker(TBizPacker& packer, int funcNo);

private:
    struct Link;
    struct Slot;
    Slot& slot(TChannel channel) const;
    std::shared_ptr<Link> takeLink(TChannel channel) const;
    void writeConfig(TChannel channel, const TROperator& op, const TProxyInfo& proxy,
                     const QString& loginName);
    TSendResult send(const TRequestOptions& options, const QByteArray& packed, TWaitedAnswer* answer);
    TSendResult finishWaited(const TRequestOptions& options, k3sdk::IConnectionInterface& connection,
                             int handle, TWaitedAnswer* answer);
    void postStep() const;
    struct StepGuard;
    QString pushLoginName() const;
    bool tradeLinkUp() const;
    bool pushLinkUp() const;

    std::shared_ptr<TCommShared> shared_;
    const TCommContext& context_;
    TBusFactory factory_;
    std::unique_ptr<Slot> slots_[2];
};
