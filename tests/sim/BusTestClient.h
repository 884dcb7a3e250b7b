/*
 * Packs request bodies, sends them over a real connection and turns the replies into rows of
 * strings that tests can compare. A request body comes from pack, travels in the body item of a
 * message, and its reply passes through parseAnswer and readBody into an Answer. Pushes take
 * another path: OnReceived decodes them with the same readBody and stores them under a mutex,
 * where waitFor and pushes find them. connect has to succeed before a request is sent, because the
 * other calls use the connection it creates.
 */
#pragma once
// A bus client for the simbroker tests: the real bus library and the real codec, with
// request bodies packed from field lists the way the client's builders declare them.

#include "foundation/BizPacket2Impl.h"
#include "foundation/BizPacketImpl.h"
#include "foundation/uBusinessToolKit.h"
#include "platform/Gbk.h"
#include "platform/k3sdk/K3SDK.h"

#include <QList>
#include <QMap>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace simtest {

// Describes one column together with its value for one row. pack takes the declarations from the
// first row and just the names and values from the later ones.
struct Field {
    QString name;
    char type = 'S'; // 'S', 'I', 'F'
    // The declared length for 'S', but the number of decimals for 'F'; pack does not read it for
    // 'I'.
    int width = 0;
    BizValue value;
};

inline Field S(const QString& name, int width, const QString& value) {
    return {name, 'S', width, value};
}
inline Field I(const QString& name, const QString& value) {
    return {name, 'I', 20, value};
}
// The scale travels in the width member: F("futu_entrust_price", 3, price) ends up as
// AddFloatField with scale 3.
inline Field F(const QString& name, int scale, const QString& value) {
    return {name, 'F', scale, value};
}

// One packet of one or more rows; every row has the fields of the first.
inline QByteArray pack(int version, const std::vector<std::vector<Field>>& rows) {
    // rows must hold at least one row, since front() supplies the column declarations.
    const std::unique_ptr<TBizPacker> packer = CreatePacker(version);
    packer->BeginPack();
    for (const Field& f : rows.front()) {
        if (f.type == 'F')
            packer->AddFloatField(f.name, std::uint8_t(f.width));
        else if (f.type == 'I')
            packer->AddIntField(f.name);
        else
            packer->AddStrField(f.name, f.width);
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Values are placed by name and not by position, so a later row may list its fields in
        // another order.
        for (const Field& f : rows[r])
            packer->GetField(f.name)->SetValue(f.value);
        if (r + 1 < rows.size())
            packer->AddRecord();
    }
    packer->EndPack();
    return QByteArray(packer->GetBuffer(), packer->GetLength());
}

// A default Answer stands for "nothing came": arrived is false, version is 0 and there are no
// rows. Test arrived before status, because status is 0 in that case too.
struct Answer {
    bool arrived = false;
    int status = 0;
    QString errorText; // tag 20
    int version = 0;   // of the body
    QList<QMap<QString, QString>> rows;
    QList<QMap<QString, QByteArray>> raws; // raw ('R') values by row
    QByteArray body;                       // tag 8 as received

    // Gives an empty string both for a row past the end and for a name the row lacks, so a test
    // need not check the row count first.
    QString field(const QString& name, int row = 0) const {
        return row < rows.size() ? rows[row].value(name) : QString();
    }
    // An answer without error_no reads as 0, as does one that did not arrive.
    int errorNo() const { return field(QStringLiteral("error_no")).toInt(); }
};

// Appends to answer, one entry in rows and one in raws for each record, so the same index refers
// to the same record in both. An empty body leaves version at 0.
inline void readBody(const QByteArray& body, Answer& answer) {
    if (body.isEmpty())
        return;
    auto unpacker = CreateUnpackerFor(body);
    unpacker->Open(body);
    answer.version = unpacker->GetVersion() == 0x10 ? 1 : 2;
    for (unpacker->First(); !unpacker->Eof(); unpacker->Next()) {
        QMap<QString, QString> row;
        QMap<QString, QByteArray> raw;
        for (int f = 0; f < unpacker->GetFieldCount(); ++f) {
            TBizField* field = unpacker->GetField(f);
            if (field->GetFieldType() == 'R')
                raw.insert(field->GetName(), field->AsBytes());
            else
                row.insert(field->GetName(), field->AsString());
        }
        answer.rows << row;
        answer.raws << raw;
    }
}

// The bytes are copied into the result, so it stays valid after the message is gone.
inline QByteArray itemRaw(k3sdk::IESBMessage& m, int tag) {
    int length = 0;
    const char* bytes = m.GetItem(tag)->GetRaw(&length);
    return QByteArray(bytes, length);
}

struct Push {
    int subType = 0;
    Answer body;
};

// Plays the client's end of the bus: it makes requests, collects pushes and answers the server's
// probes. Callbacks may arrive while a test is running, so what they share with the test goes
// through mutex_.
class BusTestClient : public k3sdk::ICallbackInterface {
public:
    // The connection is closed and released here, while the mutex, condition variable and push
    // list still exist. Left to member destruction it would go last, being declared first, and a
    // late callback could reach members already destroyed.
    ~BusTestClient() override {
        if (connection_)
            connection_->Close();
        connection_.reset();
    }

    bool connect(quint16 port, const QString& loginName) {
        // Stored before the connection exists, since OnReceived uses it to answer a probe that may
        // arrive as soon as the link is up.
        loginName_ = loginName;
        auto config = NewConfig();
        const QByteArray servers = QByteArray("127.0.0.1:") + QByteArray::number(port);
        config->SetStringValue("k3sdk", "servers", servers.constData());
        config->SetStringValue("k3sdk", "login_name", gbk::encode(loginName).constData());
        config->SetStringValue("k3sdk", "heartbeat_time", "30");
        connection_ = NewConnection(*config);
        connection_->AttachCallback(this);
        return connection_->Connect(5000) == 0;
    }
    k3sdk::IConnectionInterface& connection() { return *connection_; }

    // A waited request; answer.arrived false when nothing came within the time.
    Answer call(int functionNo, const QByteArray& body, int timeoutMs = 5000, int marker = 0) {
        auto message = NewESBMessage();
        message->PrepareRequest(functionNo);
        message->GetItem(k3sdk::TagBody)->SetRaw(body.constData(), int(body.size()));
        // A marker of 0 means that the request carries no route marker item at all, not one with
        // the value 0.
        if (marker != 0)
            message->GetItem(k3sdk::TagRouteMarker)->SetInt(marker);
        int length = 0;
        const char* bytes = message->GetBuffer(&length);
        const int handle = connection_->SendRequest(bytes, length, k3sdk::SendWaited);
        Answer answer;
        std::string received;
        // A handle of 0 or below means the request was not sent, so no wait is made for it; a
        // failed wait gives the same default Answer.
        if (handle <= 0 || connection_->ReceiveAnswer(handle, received, timeoutMs) != 0)
            return answer;
        return parseAnswer(received);
    }
    // Waits once more for an answer that was sent earlier.
    int send(int functionNo, const QByteArray& body) {
        // Sends as call does but returns the handle at once. Passing that handle to receive
        // fetches the answer, so several requests can be under way together.
        auto message = NewESBMessage();
        message->PrepareRequest(functionNo);
        message->GetItem(k3sdk::TagBody)->SetRaw(body.constData(), int(body.size()));
        int length = 0;
        const char* bytes = message->GetBuffer(&length);
        return connection_->SendRequest(bytes, length, k3sdk::SendWaited);
    }
    Answer receive(int handle, int timeoutMs) {
        std::string received;
        if (connection_->ReceiveAnswer(handle, received, timeoutMs) != 0)
            return {};
        return parseAnswer(received);
    }

    // Bytes that do not parse give arrived false, the same result as a timeout. The error text is
    // decoded from GBK, while the body is kept raw as well as read into rows.
    static Answer parseAnswer(const std::string& received) {
        Answer answer;
        auto message = NewESBMessage();
        if (!message->ParseBuffer(received.data(), int(received.size())))
            return answer;
        answer.arrived = true;
        answer.status = message->GetItem(k3sdk::TagStatus)->GetInt();
        answer.errorText = gbk::decode(QByteArray(message->GetItem(k3sdk::TagErrorText)->GetString()));
        answer.body = itemRaw(*message, k3sdk::TagBody);
        readBody(answer.body, answer);
        return answer;
    }

    // A subscription request (620001 / 620002) as the push senders make it; no wait.
    void subscribe(int functionNo, int subType, const QByteArray& body) {
        auto message = NewESBMessage();
        message->PrepareRequest(functionNo);
        message->GetItem(k3sdk::TagLoginName)->SetString(gbk::encode(loginName_).constData());
        message->GetItem(k3sdk::TagPushType)->SetInt(subType);
        // The body of a subscription goes in its own item and not in TagBody, which call and send
        // use.
        message->GetItem(k3sdk::TagSubscription)->SetRaw(body.constData(), int(body.size()));
        int length = 0;
        const char* bytes = message->GetBuffer(&length);
        connection_->SendRequest(bytes, length, k3sdk::SendNoWait);
    }

    // Waits for pushes; keeps every push received so far.
    std::vector<Push> pushes() {
        std::lock_guard lock(mutex_);
        return pushes_;
    }
    bool waitFor(const std::function<bool(const std::vector<Push>&)>& done, int timeoutMs = 5000) {
        // done runs with mutex_ held, so it must judge by the list it is given; calling pushes or
        // clearPushes from it would deadlock. It is tested before the first wait, so pushes that
        // came earlier count. The result is false if the time runs out unsatisfied.
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return done(pushes_); });
    }
    void clearPushes() {
        std::lock_guard lock(mutex_);
        pushes_.clear();
    }
    // The name the client puts in tag 10 of its probe answers.
    void setProbeAnswerName(const QString& name) {
        // A null name brings the login name back, whereas an empty but non-null one is sent as it
        // is.
        std::lock_guard lock(mutex_);
        probeName_ = name;
    }

    void OnConnected(k3sdk::IConnectionInterface*) override {}
    void OnClosed(k3sdk::IConnectionInterface*) override {}
    void OnReceived(k3sdk::IConnectionInterface* connection, int, const void* bytes, int length) override {
        auto message = NewESBMessage();
        if (!message->ParseBuffer(bytes, length))
            return;
        const int fn = message->GetItem(k3sdk::TagFunction)->GetInt();
        // A probe is answered only if it is a request whose origin item is present and 0. Other
        // probe messages fall through and are dropped by the test for 620003.
        if (fn == k3sdk::ProbeFunction && message->IsRequest() &&
            message->GetItem(k3sdk::TagOrigin)->IsPresent() &&
            message->GetItem(k3sdk::TagOrigin)->GetInt() == 0) {
            QString name;
            {
                // The name is copied under the lock and the lock is released before sending, so no
                // bus call is made while it is held.
                std::lock_guard lock(mutex_);
                name = probeName_.isNull() ? loginName_ : probeName_;
            }
            message->ChangeToAnswer();
            message->GetItem(k3sdk::TagLoginName)->SetString(gbk::encode(name).constData());
            int n = 0;
            const char* out = message->GetBuffer(&n);
            connection->SendRequest(out, n, k3sdk::SendNoWait);
            return;
        }
        if (fn != 620003)
            return;
        Push push;
        push.subType = message->GetItem(k3sdk::TagPushType)->GetInt();
        readBody(itemRaw(*message, k3sdk::TagBody), push.body);
        {
            // The push is decoded before the lock is taken and the waiters are woken after it is
            // released, which keeps the locked part down to the append.
            std::lock_guard lock(mutex_);
            pushes_.push_back(push);
        }
        changed_.notify_all();
    }

private:
    std::unique_ptr<k3sdk::IConnectionInterface> connection_;
    QString loginName_;
    // Guards pushes_ and probeName_, and serves changed_ as its mutex.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Push> pushes_;
    QString probeName_;
};

// ---- request bodies as the client's builders make them ----

inline const QString kStation = QStringLiteral("127.0.0.1;0A1B2C3D4E5F");

inline QByteArray loginBody(const QString& account, const QString& password,
                            const QString& kind = QStringLiteral("1")) {
    return pack(
        1, {{S("identity_type", 1, ""), S("op_entrust_way", 1, "7"), S("op_station", 64, kStation),
             I("branch_no", "0"), I("function_id", "200"), S("input_content", 1, kind),
             S("content_type", 1, "0"), S("account_content", 20, account), S("password", 15, password)}});
}

// The version-1 head H, the request's own fields, then check_field C.
inline QByteArray headed(int functionNo, const QString& account, const QString& password,
                         const QString& checkField, std::vector<Field> own) {
    // The request number appears inside the body too, as function_id, besides the message's own
    // function item.
    std::vector<Field> row = {S("identity_type", 1, ""),
                              S("op_entrust_way", 1, "7"),
                              S("op_station", 64, kStation),
                              I("branch_no", "0"),
                              I("function_id", QString::number(functionNo)),
                              I("fund_account", account),
                              S("password", 15, password)};
    for (Field& f : own)
        row.push_back(std::move(f));
    row.push_back(S("check_field", 256, checkField));
    return pack(1, {row});
}

inline QByteArray orderBody(const QString& account, const QString& password, const QString& check,
                            const QString& code, const QString& bs, const QString& direction,
                            const QString& price, const QString& amount,
                            const QString& hedge = QStringLiteral("0")) {
    return headed(1004, account, password, check,
                  {S("futures_account", 12, ""), S("futu_exch_type", 2, ""), S("contract_code", 20, code),
                   S("entrust_bs", 1, bs), S("futures_direction", 1, direction),
                   F("futu_entrust_price", 3, price), I("entrust_amount", amount),
                   S("hedge_type", 1, hedge)});
}

} // namespace simtest
