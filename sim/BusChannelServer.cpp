/*
 * Answers the requests of one bus channel the way control_ and the script direct. serve first asks
 * for a treatment, then gives no answer, writes a bus error or lets fill write the body, and
 * journals the request in each case. A true result leaves the finished answer with the caller;
 * false means silence or a copy that late_ sends after the delay.
 */
#include "BusChannelServer.h"

#include "platform/Gbk.h"

#include <QDateTime>

namespace sim {

// Copies by length, so zero bytes survive, while messageText stops at the first NUL.
QByteArray messageRaw(k3sdk::IESBMessage& message, int tag) {
    int length = 0;
    const char* bytes = message.GetItem(tag)->GetRaw(&length);
    return QByteArray(bytes, length);
}

QString messageText(k3sdk::IESBMessage& message, int tag) {
    return gbk::decode(QByteArray(message.GetItem(tag)->GetString()));
}

BusChannelServer::BusChannelServer(Channel channel, ServerControl& control, SimScript* script,
                                   k3sdk::ServerOptions options)
    : control_(control), script_(script), channel_(channel), bus_(std::move(options)) {}

BusChannelServer::~BusChannelServer() {
    stop();
}

bool BusChannelServer::start(QString* error) {
    if (bus_.Start())
        return true;
    if (error)
        *error = QString::fromStdString(bus_.ErrorText());
    return false;
}

// late_ stops first because its posted sends use bus_. The destructor calls this again after an
// explicit stop.
void BusChannelServer::stop() {
    late_.stop();
    bus_.Stop();
}

quint16 BusChannelServer::port() const {
    return bus_.Port();
}

void BusChannelServer::dropAllConnections() {
    for (const auto& c : bus_.Connections())
        bus_.DropConnection(c.connectionId);
}

// True tells the caller that the connection has just been dropped.
bool BusChannelServer::refusedConnection(const k3sdk::RequestContext& context) {
    if (!control_.refuseConnections(channel_))
        return false;
    bus_.DropConnection(context.connectionId);
    return true;
}

JournalEntry BusChannelServer::journalEntry(const k3sdk::RequestContext& context, k3sdk::IESBMessage& request,
                                            const RequestBody& body) const {
    JournalEntry entry;
    entry.timeMs = QDateTime::currentMSecsSinceEpoch();
    entry.channel = channel_;
    entry.connectionId = context.connectionId;
    // The connection's login name and the one in the message's tag are both kept, so a difference
    // shows in the journal.
    entry.loginName = gbk::decode(QByteArray::fromStdString(context.loginName));
    entry.tagLoginName = messageText(request, k3sdk::TagLoginName);
    entry.functionNo = request.GetItem(k3sdk::TagFunction)->GetInt();
    entry.subType = request.GetItem(k3sdk::TagPushType)->GetInt();
    entry.routeMarker = request.GetItem(k3sdk::TagRouteMarker)->GetInt();
    entry.packetVersion = body.version;
    entry.bodyError = body.error;
    entry.fieldNames = body.fieldNames;
    entry.rows = body.rows;
    return entry;
}

bool BusChannelServer::serve(const k3sdk::RequestContext& context, const JournalEntry& entry,
                             k3sdk::IESBMessage& answer,
                             const std::function<void(const RequestTreatment&)>& fill) {
    const RequestTreatment treatment = control_.treat(entry.functionNo, script_);
    if (treatment.silent) {
        control_.record(entry);
        return false;
    }
    if (treatment.busStatus != 0) {
        // fill is not run for a bus error, so its effects do not happen either.
        answer.GetItem(k3sdk::TagStatus)->SetInt(treatment.busStatus);
        answer.GetItem(k3sdk::TagErrorText)->SetString(gbk::encode(treatment.busText).constData());
    } else {
        fill(treatment);
    }
    // Journalled once handled, so that whoever waits for the entry sees the effects.
    control_.record(entry);
    if (treatment.delayMs > 0) {
        // The delayed send gets its own serialized copy, since the task may run after this call
        // has returned and answer belongs to the caller. It holds the connection's number, not the
        // context, and rebuilds the message before sending.
        int length = 0;
        const char* bytes = answer.GetBuffer(&length);
        std::string serialized(bytes, std::size_t(length));
        const int connection = context.connectionId;
        late_.post(treatment.delayMs, [this, connection, serialized] {
            auto message = NewESBMessage();
            if (message->ParseBuffer(serialized.data(), int(serialized.size())))
                bus_.Send(connection, *message);
        });
        return false;
    }
    return true;
}

} // namespace sim
