/*
 * Gives the bus client a complete surrounding without a network. FakeBus hands out configurations
 * and connections through the client's factory and keeps pointers to them, so a test can script a
 * connection before its use and inspect it afterwards. Requests are recorded by the scripted
 * connection, which answers waited sends from a queue and passes pushed bytes to the client's
 * callback. Window, plug-in and message recorders store what the client reports. BusClientParts
 * ties these together, and makeComm creates the client over them.
 */
#pragma once
// Scripted stand-ins for the bus library and recording stand-ins for the main window and
// the plug-in host, for the bus client tests.

#include "comm/CommRouting.h"
#include "comm/IMainWindowLink.h"
#include "comm/IPluginBridges.h"
#include "comm/Session.h"
#include "comm/WindowMessages.h"
#include "comm/uFuturesK3Comm.h"
#include "comm/uRCTradeProc.h"
#include "foundation/BizPacket.h"
#include "foundation/BizPacketImpl.h"
#include "platform/k3sdk/K3SDK.h"

#include <QObject>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A configuration that remembers each key and whether it was set as an integer.
class FakeConfig : public k3sdk::IConfigInterface {
public:
    // Integers are kept as text as well, and the flag tells which setter was used.
    struct Value {
        std::string text;
        bool integer = false;
    };
    std::map<std::pair<std::string, std::string>, Value> values;

    int SetStringValue(const char* s, const char* k, const char* v) override {
        // Setting a key again replaces both its text and its flag.
        values[{s, k}] = {v, false};
        return 0;
    }
    int SetIntValue(const char* s, const char* k, int v) override {
        values[{s, k}] = {std::to_string(v), true};
        return 0;
    }
    const char* GetStringValue(const char* s, const char* k) const override {
        auto it = values.find({s, k});
        // The pointer leads into the stored text and holds until that key is set again.
        return it == values.end() ? "" : it->second.text.c_str();
    }
    int GetIntValue(const char* s, const char* k, int d) const override {
        auto it = values.find({s, k});
        // The default applies only to a key that is absent. A text value is converted: "12" gives
        // 12, and a text that does not start with a number gives 0.
        return it == values.end() ? d : std::atoi(it->second.text.c_str());
    }
    bool has(const char* s, const char* k) const { return values.count({s, k}) != 0; }
    std::optional<Value> get(const char* s, const char* k) const {
        auto it = values.find({s, k});
        return it == values.end() ? std::nullopt : std::optional<Value>(it->second);
    }
    int countIn(const char* section) const {
        int n = 0;
        for (const auto& [key, value] : values)
            n += key.first == section;
        return n;
    }
};

// An answer the scripted connection gives to a waited send: after atMs milliseconds (a
// time-out shorter than that sees no answer). Nothing sleeps: times are compared.
struct ScriptedAnswer {
    std::string bytes;
    int atMs = 0;
};

// A connection whose results are set by the test in the script members and whose calls are kept in
// the record members. The hooks onConnect and onStatus allow a test to stop the client in the
// middle of a call.
class ScriptedConnection : public k3sdk::IConnectionInterface {
public:
    struct Sent {
        std::string bytes;
        int mode;
        int handle;
    };

    // Script
    int attachResult = 0;
    std::deque<int> connectResults;    // one per Connect; 0 when empty
    // Used up by failures only. With connectResults {5, 0} and this queue {7}, the first Connect
    // returns 5 and leaves error 7, and the second succeeds. When this queue is empty, the result
    // itself becomes the error code.
    std::deque<int> errorAfterConnect; // GetLastErrorCode after each failed Connect
    int status = 0;
    // While true, SendRequest returns 0, leaves refuseCode as the last error and records nothing
    // in sent.
    bool refuseSends = false;
    int refuseCode = k3sdk::ErrQueueFull;
    // Answers of waited sends, by the function number of the request (first unused first).
    std::map<int, std::deque<ScriptedAnswer>> answers;

    // Like the library: destroying a connection that was up reports its loss.
    bool closedOnDestroy = false;
    ~ScriptedConnection() override {
        // The callback is called from the destructor, so with closedOnDestroy set it must outlive
        // the connection.
        if (closedOnDestroy && callback)
            callback->OnClosed(this);
    }

    // Record
    mutable std::mutex mutex;
    std::vector<Sent> sent;
    int connectCalls = 0;
    int closeCalls = 0;
    k3sdk::ICallbackInterface* callback = nullptr;

    int AttachCallback(k3sdk::ICallbackInterface* cb) override {
        // A refused attach leaves callback as it was, so deliver has nothing to call if no attach
        // succeeded.
        if (attachResult == 0)
            callback = cb;
        return attachResult;
    }
    // Runs at the start of every Connect, outside the lock (a test may hold a connect here).
    std::function<void()> onConnect;

    int Connect(int) override {
        // Waiting in this hook while holding the lock would block sentCount and the sends as well.
        if (onConnect)
            onConnect();
        std::lock_guard lock(mutex);
        ++connectCalls;
        const int result = connectResults.empty() ? 0 : connectResults.front();
        if (!connectResults.empty())
            connectResults.pop_front();
        if (result != 0) {
            // A successful Connect does not clear the last error.
            lastError_ = errorAfterConnect.empty() ? result : errorAfterConnect.front();
            if (!errorAfterConnect.empty())
                errorAfterConnect.pop_front();
        }
        return result;
    }
    int Close() override {
        std::lock_guard lock(mutex);
        // Only counts: neither the status changes nor is OnClosed called, so a test that needs
        // these sets status or calls the callback itself.
        ++closeCalls;
        return 0;
    }
    int SendRequest(const void* bytes, int length, int mode) override {
        std::lock_guard lock(mutex);
        if (refuseSends) {
            lastError_ = refuseCode;
            return 0;
        }
        // Handles start at 1, because 0 is the return value of a refused send.
        const int handle = ++nextHandle_;
        sent.push_back({std::string(static_cast<const char*>(bytes), std::size_t(length)), mode, handle});
        return handle;
    }
    // Gives the next scripted answer for the request behind the handle without waiting. The
    // function number is read back from the recorded request bytes, so answers are scripted by
    // function and not by handle.
    int ReceiveAnswer(int handle, std::string& answer, int timeoutMs) override {
        std::lock_guard lock(mutex);
        int funcNo = 0;
        for (const Sent& s : sent)
            if (s.handle == handle) {
                auto m = NewESBMessage();
                m->ParseBuffer(s.bytes.data(), int(s.bytes.size()));
                funcNo = m->GetItem(k3sdk::TagFunction)->GetInt();
            }
        // An unknown handle leaves funcNo at 0 and looks into the queue of function 0. A function
        // without a script gets an empty queue here and times out.
        auto& queue = answers[funcNo];
        if (queue.empty())
            return k3sdk::ErrAnswerTimeout;
        ScriptedAnswer next = queue.front();
        // The answer is removed before its time is compared, so a late one is used up and a
        // repeated wait sees the next. An answer at 500 is lost to a time-out of 300 but reaches a
        // time-out of 500.
        queue.pop_front();
        if (next.atMs > timeoutMs)
            return k3sdk::ErrAnswerTimeout;
        answer = next.bytes;
        return 0;
    }
    // Runs at the start of every GetStatus, outside the lock (a test may hold a look at the
    // connection's state here).
    std::function<void()> onStatus;
    int GetStatus() override {
        if (onStatus)
            onStatus();
        return status;
    }
    const char* GetErrorText(int code) override {
        // Kept in a member because the caller gets a plain pointer; the next call overwrites the
        // text.
        errorText_ = "error " + std::to_string(code);
        return errorText_.c_str();
    }
    int GetLastErrorCode() override { return lastError_; }

    std::size_t sentCount() const {
        std::lock_guard lock(mutex);
        return sent.size();
    }
    std::unique_ptr<k3sdk::IESBMessage> sentMessage(std::size_t i) const {
        std::lock_guard lock(mutex);
        auto m = NewESBMessage();
        // at() throws for an index past the recorded sends, so a test that expects too many fails
        // here.
        m->ParseBuffer(sent.at(i).bytes.data(), int(sent.at(i).bytes.size()));
        return m;
    }
    // Calls the attached callback as the library would.
    void deliver(const std::string& bytes) {
        // Needs an attached callback and runs on the caller's thread. The lock is not taken, so
        // the client may send from within the callback.
        callback->OnReceived(this, 0, bytes.data(), int(bytes.size()));
        callback->OnReceivedAll(this);
    }

private:
    int nextHandle_ = 0;
    int lastError_ = 0;
    std::string errorText_;
};

// The factory of a client under test: fake configurations, scripted connections.
struct FakeBus {
    // These pointers do not own: they are valid only while the client keeps the objects.
    std::vector<FakeConfig*> configs;             // in creation order (trade, push)
    std::vector<ScriptedConnection*> connections; // in creation order; owned by the client
    // Runs before the client receives the connection, so a script set here already applies to its
    // first attach and connect.
    std::function<void(ScriptedConnection&)> prepare;

    TBusFactory factory() {
        TBusFactory f;
        // The functions hold a pointer to this FakeBus, so it must stay in place and outlive each
        // client that uses the factory.
        f.NewConfig = [this] {
            auto c = std::make_unique<FakeConfig>();
            configs.push_back(c.get());
            return std::unique_ptr<k3sdk::IConfigInterface>(std::move(c));
        };
        f.NewConnection = [this](const k3sdk::IConfigInterface&) {
            auto c = std::make_unique<ScriptedConnection>();
            if (prepare)
                prepare(*c);
            connections.push_back(c.get());
            return std::unique_ptr<k3sdk::IConnectionInterface>(std::move(c));
        };
        return f;
    }
    // The newest connection, for instance the one made by a reconnect. At least one must have been
    // created.
    ScriptedConnection& last() { return *connections.back(); }
};

// A bus message built field by field.
class MessageBuilder {
public:
    explicit MessageBuilder(int funcNo) : m_(NewESBMessage()) { m_->PrepareRequest(funcNo); }
    MessageBuilder& integer(int tag, int value) {
        m_->GetItem(tag)->SetInt(value);
        return *this;
    }
    MessageBuilder& text(int tag, const std::string& value) {
        m_->GetItem(tag)->SetString(value.c_str());
        return *this;
    }
    MessageBuilder& raw(int tag, const QByteArray& value) {
        m_->GetItem(tag)->SetRaw(value.constData(), int(value.size()));
        return *this;
    }
    std::string bytes() {
        int length = 0;
        const char* b = m_->GetBuffer(&length);
        // Built with the explicit length, so zero bytes inside raw fields are kept.
        return std::string(b, std::size_t(length));
    }

private:
    std::unique_ptr<k3sdk::IESBMessage> m_;
};

// A version-1 answer body with one row of text fields.
inline QByteArray answerBody(const std::vector<std::pair<QString, QString>>& fields) {
    TBiz1Packer packer;
    packer.BeginPack();
    // The fields are declared in a first pass and filled in a second, since GetField looks up a
    // field that must already exist.
    for (const auto& [name, value] : fields)
        packer.AddStrField(name, 255);
    for (const auto& [name, value] : fields)
        packer.GetField(name)->SetValue(BizValue(value));
    packer.EndPack();
    return QByteArray(packer.GetBuffer(), packer.GetLength());
}

struct ShownMessage {
    int kind;
    QString text;
};

// Keeps each call in a list or a counter, in the order of arrival. Only the log list has a lock,
// so the other calls must not come from several threads at once, and logs should be read under
// logMutex while client threads run.
class RecordingWindow : public IMainWindowLink {
public:
    std::vector<ShownMessage> returns, hints, logs;
    std::vector<std::pair<TLinkKind, bool>> linkChanges;
    std::vector<QString> alerts, authFails;
    int reconnects = 0, queryFunds = 0, profitFunds = 0;
    std::mutex logMutex;

    void ShowReturnMsg(int kind, const QString& text) override { returns.push_back({kind, text}); }
    void ShowHintMsg(int kind, const QString& text) override { hints.push_back({kind, text}); }
    void WriteLog(int kind, const QString& text) override {
        std::lock_guard lock(logMutex);
        logs.push_back({kind, text});
    }
    void LinkStateChanged(TLinkKind link, bool up) override { linkChanges.push_back({link, up}); }
    void PlayLinkAlert(const QString& section) override { alerts.push_back(section); }
    void StartReconnect() override { ++reconnects; }
    void QueryFund() override { ++queryFunds; }
    void QueryFundForProfitModule() override { ++profitFunds; }
    void OnUnifiedAuthFail(const QString& text) override { authFails.push_back(text); }
};

class RecordingPlugins : public IPluginBridges {
public:
    struct Call {
        // The kind of call. Link changes carry the number of the target as well: a target of value
        // 2 is recorded as "link2".
        std::string what;
        QByteArray data;
        // The integers in the order in which the method receives them, so their meaning differs by
        // call: "batch" has the status in a, "module" has the function number in a and the status
        // in b. Unused ones stay 0.
        int a = 0, b = 0, c = 0;
    };
    std::vector<Call> calls;

    void NotifyLinkState(TPluginTarget t, int code, bool up) override {
        // The new state is stored in b as 1 for up and 0 for down.
        calls.push_back({"link" + std::to_string(int(t)), {}, code, up});
    }
    void ForwardToConditionPlugin(int kind, const QByteArray& d) override {
        calls.push_back({"trigger", d, kind});
    }
    void ConditionServerForwardAnswer(const QByteArray& b, int flag, int status, int fn) override {
        calls.push_back({"guard", b, flag, status, fn});
    }
    void BatchOrderSendToPlugin(const QByteArray& d, int status, int code) override {
        calls.push_back({"batch", d, status, code});
    }
    void RealPLSendToPlugin(const QByteArray& d, int status, int code) override {
        calls.push_back({"realpl", d, status, code});
    }
    void ModuleDeal(const QByteArray& d, int fn, int status) override {
        calls.push_back({"module", d, fn, status});
    }
    void ModuleForwardPrice(int code, const QByteArray& r) override {
        calls.push_back({"modulePrice", r, code});
    }
    void ModuleForwardPush(int kind, const QByteArray& r) override {
        calls.push_back({"modulePush", r, kind});
    }

    int count(const std::string& what) const {
        int n = 0;
        for (const Call& c : calls)
            n += c.what == what;
        return n;
    }
};

// Receives posted window messages.
class MessageSink : public QObject {
public:
    struct Got {
        int message;
        std::intptr_t wParam, lParam;
    };
    std::vector<Got> got;
    bool event(QEvent* e) override {
        if (e->type() > QEvent::User) {
            // Each type above QEvent::User is taken for a window message without a check, so no
            // other custom event may be sent to this object.
            auto* m = static_cast<WindowMessageEvent*>(e);
            got.push_back({m->message(), m->wParam(), m->lParam()});
            // Posted messages arrive only when events are processed, so a test must let that
            // happen before it looks at got.
            return true;
        }
        return QObject::event(e);
    }
    int count(int message) const {
        int n = 0;
        for (const Got& g : got)
            n += g.message == message;
        return n;
    }
};

// One bus client over the fakes with the session, link state, window, plug-in host, step
// receiver and reply processor it is given at the login.
struct BusClientParts {
    FakeBus bus;
    Session session;
    TCommRouting routing;
    RecordingWindow window;
    RecordingPlugins plugins;
    MessageSink steps;
    // Refers to window, which is declared above it and therefore already exists.
    TProcessRecvData replies{window};
    // Declared last, so it is destroyed first. The client may still report to the window, the
    // plug-ins or the bus while it closes down.
    std::unique_ptr<TFuturesK3Comm> comm;

    // Creates the client over the members, whose addresses it receives, so this object must not
    // move while the client lives. On a second call the new client is built before the old one is
    // destroyed, and the bus lists keep the entries of both.
    void makeComm() {
        TCommContext context;
        context.session = &session;
        context.mainWindow = &window;
        context.plugins = &plugins;
        context.routing = &routing;
        context.replies = &replies;
        context.stepReceiver = &steps;
        comm = std::make_unique<TFuturesK3Comm>(context, bus.factory());
    }
};
