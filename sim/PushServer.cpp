/*
 * Keeps, for each connection, the codes and accounts it subscribed to under each sub-type, and
 * sends market data and trading events to the matching connections. Requests come from the bus
 * into handle(), which changes the subscriptions or answers with a snapshot. The publish and push
 * methods look up the recipients with subscribers(), build a body and send it through push().
 * mutex_ guards the subscriptions and the probe records; it is not recursive, so code that holds
 * it must not call subscribers().
 */
#include "PushServer.h"

#include "PushRecordBuilder.h"
#include "RequestBody.h"
#include "SimBroker.h"
#include "TradeDispatch.h"

#include "platform/Gbk.h"

#include <QHash>

namespace sim {

namespace {

template <class Record> BizValue rawValue(const Record& record) {
    return BizValue::bytes(recordBytes(record).toByteArray());
}

// These sub-types are keyed by fund account, the others by contract or combination code.
bool isAccountType(int subType) {
    return subType == PushReturn || subType == PushSystemMessage || subType == PushCondition;
}

} // namespace

PushServer::PushServer(SimBroker& broker, ServerControl& control, SimScript* script,
                       k3sdk::ServerOptions options)
    : BusChannelServer(Channel::Push, control, script, std::move(options)), broker_(broker) {
    bus_.SetDefaultHandler([this](const k3sdk::RequestContext& c, k3sdk::IESBMessage& request,
                                  k3sdk::IESBMessage& answer) { return handle(c, request, answer); });
    bus_.SetConnectionOpened([this](const k3sdk::RequestContext& c) {
        // A refused connection gets no entry here; erasing its id on close is then harmless.
        if (refusedConnection(c))
            return;
        std::lock_guard lock(mutex_);
        subscribers_[c.connectionId].loginName = gbk::decode(QByteArray::fromStdString(c.loginName));
    });
    bus_.SetConnectionClosed([this](const k3sdk::RequestContext& c) {
        std::lock_guard lock(mutex_);
        subscribers_.erase(c.connectionId);
    });
}

PushServer::~PushServer() {
    // This class's members are destroyed before the base class, so the bus has to stop here: a
    // handler still running would use a destroyed mutex_ or map.
    stop();
}

bool PushServer::handle(const k3sdk::RequestContext& context, k3sdk::IESBMessage& request,
                        k3sdk::IESBMessage& answer) {
    const int fn = request.GetItem(k3sdk::TagFunction)->GetInt();
    const int subType = request.GetItem(k3sdk::TagPushType)->GetInt();
    const bool subscription = fn == 620001 || fn == 620002;
    // Subscriptions carry their body in tag 54, the snapshots in tag 8.
    QByteArray bodyBytes = messageRaw(request, subscription ? k3sdk::TagSubscription : k3sdk::TagBody);
    // The other tag is tried when the expected one is empty, so a body in either place is read.
    if (bodyBytes.isEmpty())
        bodyBytes = messageRaw(request, subscription ? k3sdk::TagBody : k3sdk::TagSubscription);
    const RequestBody body = readRequestBody(bodyBytes);

    const JournalEntry entry = journalEntry(context, request, body);
    return serve(context, entry, answer, [&](const RequestTreatment& treatment) {
        AnswerBody result;
        // The order of the checks matters: an error set by the treatment wins over a malformed
        // body, and a malformed body is reported before the function number is looked at.
        if (treatment.errorNo != 0) {
            result.fail(treatment.errorNo, treatment.errorInfo);
        } else if (!body.error.isEmpty()) {
            result.fail(int(TradeCheckError::BadRequest), tradeCheckErrorText(TradeCheckError::BadRequest));
        } else if (subscription) {
            int type = subType;
            // Without a sub-type in the message, the first row's issue_type decides for all rows.
            // Text that is not a number leaves it 0.
            if (type == 0 && !body.rows.isEmpty())
                type = body.rows.first().value(QStringLiteral("issue_type")).trimmed().toInt();
            // 620001 adds the keys and 620002 removes them.
            subscribe(context.connectionId, type, body.rows, fn == 620001);
        } else if (fn == 620200 || fn == 620201) {
            snapshot(fn == 620201, body.rows, result);
        } else {
            result.fail(int(TradeCheckError::UnknownFunction),
                        tradeCheckErrorText(TradeCheckError::UnknownFunction) +
                            QStringLiteral("[%1]").arg(fn));
        }
        // Packed after every branch, so a failure also leaves with a status and a body.
        const QByteArray packed = result.pack(2);
        answer.GetItem(k3sdk::TagStatus)->SetInt(result.status());
        answer.GetItem(k3sdk::TagBody)->SetRaw(packed.constData(), int(packed.size()));
    });
}

// Gives the code as the configuration spells it, so that subscriptions and published codes compare
// equal as set keys. A code that is not configured comes back trimmed, and subscribing to it is no
// error.
QString PushServer::canonicalCode(const QString& code, bool combination) const {
    const QString trimmed = code.trimmed();
    if (combination) {
        const SimCombination* c = broker_.config().combination(trimmed);
        return c ? c->code : trimmed;
    }
    const SimContract* k = broker_.config().contract(trimmed);
    return k ? k->code : trimmed;
}

void PushServer::subscribe(int connectionId, int subType, const QList<QMap<QString, QString>>& rows,
                           bool add) {
    // The keys are worked out before locking, which keeps the configuration lookups outside the
    // mutex.
    QStringList keys;
    for (const auto& row : rows) {
        QString key;
        if (isAccountType(subType))
            key = row.value(QStringLiteral("fund_account")).trimmed();
        else if (subType == PushComboQuote)
            key = canonicalCode(row.contains(QStringLiteral("arbicontract_id"))
                                    ? row.value(QStringLiteral("arbicontract_id"))
                                    : row.value(QStringLiteral("contract_code")),
                                true);
        else
            key = canonicalCode(row.value(QStringLiteral("contract_code")), false);
        // A blank key is dropped because subscribers() takes an empty key to mean any key.
        if (!key.isEmpty())
            keys << key;
    }
    std::lock_guard lock(mutex_);
    // This lookup creates the set if it is absent, even for a removal; subscribers() skips empty
    // sets, so that does not count as a subscription.
    auto& set = subscribers_[connectionId].keys[subType];
    for (const QString& key : keys) {
        if (add)
            set.insert(key);
        else
            set.remove(key);
    }
}

// Adds one row for each code that has a quote. Other codes are passed over without an error, so
// the answer can have fewer rows than the request and must be matched by code, not by position.
void PushServer::snapshot(bool combinations, const QList<QMap<QString, QString>>& rows, AnswerBody& answer) {
    for (const auto& row : rows) {
        if (combinations) {
            const QString code = row.contains(QStringLiteral("arbicontract_id"))
                                     ? row.value(QStringLiteral("arbicontract_id"))
                                     : row.value(QStringLiteral("contract_code"));
            const auto q = broker_.comboQuote(canonicalCode(code, true));
            if (!q)
                continue;
            answer.newRow();
            answer.set(QStringLiteral("arbicontract_id"), q->code);
            answer.set(QStringLiteral("futu_hq_raw"), rawValue(makeArbiHqRecord(*q)));
        } else {
            const auto q = broker_.quote(canonicalCode(row.value(QStringLiteral("contract_code")), false));
            if (!q)
                continue;
            answer.newRow();
            answer.set(QStringLiteral("contract_code"), q->code);
            answer.set(QStringLiteral("futu_hq_raw"), rawValue(makeHqRecord(*q)));
        }
    }
}

std::vector<int> PushServer::subscribers(int subType, const QString& key) const {
    std::lock_guard lock(mutex_);
    // Returns a copy of the ids, so callers build and send messages without holding the mutex. A
    // connection may close in between.
    std::vector<int> out;
    for (const auto& [id, s] : subscribers_) {
        auto it = s.keys.find(subType);
        if (it == s.keys.end() || it->second.isEmpty())
            continue;
        if (key.isEmpty() || it->second.contains(key))
            out.push_back(id);
    }
    return out;
}

QStringList PushServer::subscriptions(int connectionId, int subType) const {
    std::lock_guard lock(mutex_);
    auto s = subscribers_.find(connectionId);
    if (s == subscribers_.end())
        return {};
    auto it = s->second.keys.find(subType);
    if (it == s->second.keys.end())
        return {};
    // A set has no fixed order; sorting makes the result repeatable.
    QStringList out(it->second.begin(), it->second.end());
    out.sort();
    return out;
}

// Builds a fresh message for each connection, while the body is only read and can be shared by all
// recipients.
void PushServer::push(int connectionId, int subType, const AnswerBody& body) {
    auto message = NewESBMessage();
    message->PrepareRequest(kPushFunction);
    message->GetItem(k3sdk::TagStatus)->SetInt(0);
    message->GetItem(k3sdk::TagPushType)->SetInt(subType);
    const QByteArray packed = body.pack(2);
    message->GetItem(k3sdk::TagBody)->SetRaw(packed.constData(), int(packed.size()));
    bus_.Push(connectionId, *message);
}

// Collects rows per connection first and sends at the end, so a connection gets at most one quote
// message and one combination message per call, however many codes changed.
void PushServer::publishQuotes(const QStringList& codes, const QStringList& combinations,
                               const std::vector<SimQuote>& earlier) {
    std::map<int, std::pair<AnswerBody, AnswerBody>> bodies; // connection -> quotes, combination quotes
    std::map<int, std::pair<int, int>> counts;
    {
        // The lock ends with this block, before subscribers() takes it again. With nobody
        // connected, no record is built.
        std::lock_guard lock(mutex_);
        if (subscribers_.empty())
            return;
    }
    QHash<QString, std::vector<int>> earlierTo; // code -> subscribers, looked up once per tick
    for (const SimQuote& q : earlier) {
        auto it = earlierTo.find(q.code);
        if (it == earlierTo.end())
            it = earlierTo.insert(q.code, subscribers(PushQuote, q.code));
        if (it->empty())
            continue;
        // Built once and reused for each subscriber of the code.
        const BizValue raw = rawValue(makeHqRecord(q));
        for (int id : *it) {
            AnswerBody& body = bodies[id].first;
            body.newRow();
            body.set(QStringLiteral("contract_code"), q.code);
            body.set(QStringLiteral("futu_hq_raw"), raw);
            ++counts[id].first;
        }
    }
    // Current quotes are added after the earlier ones. If a contract moved through 10 and 11 to
    // 12, its subscriber gets rows 10, 11, 12 in one body and ends on the current price.
    for (const QString& code : codes) {
        const std::vector<int> to = subscribers(PushQuote, code);
        if (to.empty())
            continue;
        // Read from the broker now, so the row holds the quote at publishing time. Codes without
        // subscribers were skipped before this call.
        const auto q = broker_.quote(code);
        if (!q)
            continue;
        const BizValue raw = rawValue(makeHqRecord(*q));
        for (int id : to) {
            AnswerBody& body = bodies[id].first;
            body.newRow();
            body.set(QStringLiteral("contract_code"), q->code);
            body.set(QStringLiteral("futu_hq_raw"), raw);
            ++counts[id].first;
        }
    }
    for (const QString& code : combinations) {
        const std::vector<int> to = subscribers(PushComboQuote, code);
        if (to.empty())
            continue;
        const auto q = broker_.comboQuote(code);
        if (!q)
            continue;
        const BizValue raw = rawValue(makeArbiHqRecord(*q));
        for (int id : to) {
            AnswerBody& body = bodies[id].second;
            body.newRow();
            body.set(QStringLiteral("arbicontract_id"), q->code);
            body.set(QStringLiteral("futu_hq_raw"), raw);
            ++counts[id].second;
        }
    }
    for (const auto& [id, pair] : bodies) {
        // An entry in bodies holds both halves even if one was never filled, so the counts decide
        // what is sent. A connection with counts 0 and 2 gets just the combination message.
        if (counts[id].first > 0)
            push(id, PushQuote, pair.first);
        if (counts[id].second > 0)
            push(id, PushComboQuote, pair.second);
    }
}

// Hands over every configured code; publishQuotes() does the filtering by subscription.
void PushServer::publishAllQuotes() {
    QStringList codes, combos;
    for (const SimContract& k : broker_.config().contracts)
        codes << k.code;
    for (const SimCombination& c : broker_.config().combinations)
        combos << c.code;
    publishQuotes(codes, combos);
}

void PushServer::publishEvent(const SimEvent& event) {
    // The order's account selects the recipients for deals as well, so event.order must be filled
    // in for both kinds.
    const std::vector<int> to = subscribers(PushReturn, event.order.fundAccount);
    if (to.empty())
        return;
    AnswerBody body;
    if (event.kind == SimEvent::Kind::Deal) {
        body.set(QStringLiteral("business_type"), QStringLiteral("B"));
        body.set(QStringLiteral("futu_hb_raw"), rawValue(makeBusinessReturn(event.deal)));
    } else {
        body.set(QStringLiteral("business_type"), QStringLiteral("E"));
        body.set(QStringLiteral("futu_hb_raw"), rawValue(makeEntrustReturn(event.order)));
    }
    for (int id : to)
        push(id, PushReturn, body);
}

int PushServer::pushSystemMessage(const QString& fundAccount, int level, const QString& content) {
    // Trimmed like the keys in subscribe(), so an account with stray spaces still matches. One of
    // nothing but spaces becomes empty and reaches all subscribers of the sub-type.
    const std::vector<int> to = subscribers(PushSystemMessage, fundAccount.trimmed());
    AnswerBody body;
    body.set(QStringLiteral("msglevel"), QString::number(level));
    body.set(QStringLiteral("content"), content);
    for (int id : to)
        push(id, PushSystemMessage, body);
    return int(to.size());
}

int PushServer::pushConditionRecord(const QString& fundAccount, int type, int dataType, int conditionSysNo,
                                    const QByteArray& rawData) {
    const std::vector<int> to = subscribers(PushCondition, fundAccount.trimmed());
    AnswerBody body;
    body.set(QStringLiteral("type"), type);
    body.set(QStringLiteral("data_type"), dataType);
    body.set(QStringLiteral("condition_sys_no"), conditionSysNo);
    body.set(QStringLiteral("raw_data"), BizValue::bytes(rawData));
    for (int id : to)
        push(id, PushCondition, body);
    // Counts the subscribers found by the lookup above; push() reports no result that could change
    // it.
    return int(to.size());
}

int PushServer::probeAll() {
    int sent = 0;
    for (const auto& c : bus_.Connections()) {
        const QString login = gbk::decode(QByteArray::fromStdString(c.loginName));
        // The callback runs when the answer comes, so it keeps its own copy of the login, as c
        // lasts for one pass of the loop.
        const bool ok = bus_.SendProbe(
            c.connectionId, [this, login](const k3sdk::RequestContext& context, k3sdk::IESBMessage& answer) {
                ProbeRecord record;
                record.connectionId = context.connectionId;
                record.loginName = login;
                record.answeredName = messageText(answer, k3sdk::TagLoginName);
                record.matched = record.answeredName == login;
                // Locked just for the append, since probeRecords() may be copying the list on
                // another thread.
                std::lock_guard lock(mutex_);
                probes_.push_back(record);
            });
        if (ok)
            ++sent;
    }
    // Counts probes sent, not answered; the records appear later, as the answers come in.
    return sent;
}

std::vector<ProbeRecord> PushServer::probeRecords() const {
    std::lock_guard lock(mutex_);
    return probes_;
}

} // namespace sim
