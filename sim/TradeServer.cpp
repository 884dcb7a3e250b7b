/*
 * Takes trade requests from the bus, finds the handler for the function number and sends back a
 * packed answer with its status. Both entry points, the bus callback and answer(), read the body
 * into a TradeRequest and pass it to answerWith, which finds or resumes the session, tests the
 * entry's guards and only then calls the handler. Sessions belong to connections and are closed
 * when the connection closes.
 */
#include "TradeServer.h"

#include "RequestBody.h"
#include "SimBroker.h"

#include "platform/Gbk.h"

namespace sim {

namespace {

// Account numbers travel as integers in fund_account and as texts elsewhere.
bool sameAccount(const QString& sent, const QString& account) {
    bool okSent = false, okAccount = false;
    const qlonglong a = sent.trimmed().toLongLong(&okSent);
    const qlonglong b = account.trimmed().toLongLong(&okAccount);
    // Compared as numbers if both texts are whole numbers, so "00123" equals "123"; otherwise the
    // trimmed texts must match exactly.
    if (okSent && okAccount)
        return a == b;
    return sent.trimmed() == account.trimmed();
}

} // namespace

TradeServer::TradeServer(SimBroker& broker, ServerControl& control, SimScript* script,
                         k3sdk::ServerOptions options)
    : BusChannelServer(Channel::Trade, control, script, std::move(options)), broker_(broker) {
    // The callbacks hold a plain `this`, so none of them may run once this object is being torn
    // down; the destructor stops the server for that reason.
    bus_.SetDefaultHandler([this](const k3sdk::RequestContext& c, k3sdk::IESBMessage& request,
                                  k3sdk::IESBMessage& answer) { return handle(c, request, answer); });
    bus_.SetConnectionOpened([this](const k3sdk::RequestContext& c) { refusedConnection(c); });
    bus_.SetConnectionClosed([this](const k3sdk::RequestContext& c) { sessions_.close(c.connectionId); });
}

TradeServer::~TradeServer() {
    // Stopping has to happen here, while this class's own members still exist; they are destroyed
    // before the base class destructor runs.
    stop();
}

bool TradeServer::handle(const k3sdk::RequestContext& context, k3sdk::IESBMessage& request,
                         k3sdk::IESBMessage& answer) {
    TradeRequest req;
    req.functionNo = request.GetItem(k3sdk::TagFunction)->GetInt();
    req.connectionId = context.connectionId;
    req.busLoginName = gbk::decode(QByteArray::fromStdString(context.loginName));
    const RequestBody body = readRequestBody(messageRaw(request, k3sdk::TagBody));
    req.packetVersion = body.version;
    req.fieldNames = body.fieldNames;
    req.rows = body.rows;

    const JournalEntry entry = journalEntry(context, request, body);
    // The function passed in refers to locals of this method, so it must run before the method
    // returns.
    return serve(context, entry, answer, [&](const RequestTreatment& treatment) {
        AnswerBody result;
        // An error set by the treatment comes first, then an unreadable body; only if neither
        // applies does the request reach a handler.
        if (treatment.errorNo != 0)
            result.fail(treatment.errorNo, treatment.errorInfo);
        else if (!body.error.isEmpty())
            result.fail(int(TradeCheckError::BadRequest), tradeCheckErrorText(TradeCheckError::BadRequest));
        else
            answerWith(req, dispatch_.find(req.functionNo), result);
        QByteArray packed;
        try {
            packed = result.pack(1);
        } catch (const std::exception& e) {
            AnswerBody fault;
            fault.fail(int(TradeCheckError::BadRequest), QString::fromUtf8(e.what()));
            packed = fault.pack(1);
            // The status below is read from `result`, so it must be replaced too, or the status
            // would not match the packed fault.
            result = fault;
        }
        answer.GetItem(k3sdk::TagStatus)->SetInt(result.status());
        answer.GetItem(k3sdk::TagBody)->SetRaw(packed.constData(), int(packed.size()));
    });
}

AnswerBody TradeServer::answer(int connectionId, const QString& busLoginName, int functionNo,
                               const QByteArray& body) {
    // Takes the same path as a bus request but without journal, treatment or packing; the caller
    // gets the unpacked answer.
    TradeRequest req;
    req.functionNo = functionNo;
    req.connectionId = connectionId;
    req.busLoginName = busLoginName;
    const RequestBody read = readRequestBody(body);
    req.packetVersion = read.version;
    req.fieldNames = read.fieldNames;
    req.rows = read.rows;
    AnswerBody result;
    if (!read.error.isEmpty())
        result.fail(int(TradeCheckError::BadRequest), tradeCheckErrorText(TradeCheckError::BadRequest));
    else
        answerWith(req, dispatch_.find(functionNo), result);
    return result;
}

void TradeServer::answerWith(const TradeRequest& request, const TradeDispatch::Entry* entry,
                             AnswerBody& answer) {
    if (!entry) {
        answer.fail(int(TradeCheckError::UnknownFunction),
                    tradeCheckErrorText(TradeCheckError::UnknownFunction) +
                        QStringLiteral("[%1]").arg(request.functionNo));
        return;
    }
    std::optional<TradeSession> session = sessions_.find(request.connectionId);
    // A session is resumed only if the function needs one, the connection has none and the request
    // names an account.
    if (!session && (entry->guard & GuardSession) && request.has(QStringLiteral("fund_account")))
        session = sessions_.resume(request.connectionId, request.busLoginName,
                                   request.field(QStringLiteral("fund_account")),
                                   request.field(QStringLiteral("check_field")));
    const auto refuse = [&answer](TradeCheckError error) {
        answer.fail(int(error), tradeCheckErrorText(error));
    };
    if (entry->guard & GuardSession) {
        if (!session)
            return refuse(TradeCheckError::NotLoggedIn);
        // A request may leave out fund_account; if it is sent, it must be the session's account.
        if (request.has(QStringLiteral("fund_account")) &&
            !sameAccount(request.field(QStringLiteral("fund_account")), session->fundAccount))
            return refuse(TradeCheckError::AccountMismatch);
    }
    // Also tests for a session, because an entry can carry this guard without GuardSession.
    if ((entry->guard & GuardCheckField) &&
        (!session || !checkFieldCarries(request.field(QStringLiteral("check_field")), session->initDate)))
        return refuse(TradeCheckError::CheckFieldMismatch);
    if ((entry->guard & GuardPassword) &&
        (!session ||
         !broker_.passwordMatches(session->fundAccount, request.field(QStringLiteral("password")))))
        return refuse(TradeCheckError::PasswordMismatch);
    // The handler gets a pointer to this local copy, valid only during the call and null without a
    // session.
    TradeCall call{broker_, sessions_, request, session ? &*session : nullptr};
    try {
        entry->handler(call, answer);
    } catch (const std::exception& e) {
        answer.fail(int(TradeCheckError::BadRequest), QString::fromUtf8(e.what()));
    }
}

} // namespace sim
