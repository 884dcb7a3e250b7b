/*
 * Sends one request to a site and turns the reply into a SiteQueryResult, in two ways.
 * QueryLoginServer runs straight through on the calling thread, waiting in short slices and
 * looking at the stop token between them. SiteQueryJob moves through its phases on socket signals,
 * with one timer restarted for each phase, and every ending goes through abort() before finished()
 * is emitted. Both use encodeRequest for the request, PacketReader for the reply and resultOf for
 * the verdict, so a packet means the same on either path.
 */
#include "SiteQuery.h"

#include "comm/SiteProtocol.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Waits are cut into slices so that a stop request is seen while waiting for the answer.
constexpr int kWaitSliceMs = 50;

SiteQueryResult failure(SiteQueryStatus status, const QString& detail) {
    SiteQueryResult result;
    result.status = status;
    result.detail = detail;
    return result;
}

// What a whole packet (or a packet refused at its magic) amounts to.
SiteQueryResult resultOf(const site_protocol::PacketReader& reader) {
    // The caller must have seen the reader leave NeedMore: any state but BadMagic is treated here
    // as a complete packet.
    if (reader.state() == site_protocol::PacketReader::State::BadMagic)
        return failure(SiteQueryStatus::BadMagic, QStringLiteral("the answer does not start with the magic"));
    const std::optional<QByteArray> text = site_protocol::expandAnswerPayload(reader.payload());
    if (!text)
        return failure(SiteQueryStatus::Unexpandable, QStringLiteral("the answer does not expand"));
    SiteQueryResult result;
    result.status = SiteQueryStatus::Answered;
    result.answer = parseSiteAnswer(*text);
    return result;
}

QString missingBytes(const site_protocol::PacketReader& reader, qsizetype received) {
    return QStringLiteral("%1 answer bytes received, header announced %2 payload bytes")
        .arg(received)
        .arg(reader.announced());
}

// A connected, non-blocking socket to host (a host name or a dotted address) and port, or
// -1 with error set (cancelled when the stop token ended the wait).
int connectInSlices(const QString& host, quint16 port, int timeoutMs, std::stop_token stop, bool& cancelled,
                    QString& error) {
    // One deadline spans all addresses of the host, so a name with several addresses does not
    // multiply the time-out.
    const QDeadlineTimer deadline(timeoutMs);
    QList<QHostAddress> addresses;
    QHostAddress literal;
    // A dotted address is taken as it is, which spares it the blocking name look-up.
    if (literal.setAddress(host))
        addresses.append(literal);
    else if (!host.isEmpty())
        addresses = QHostInfo::fromName(host).addresses();
    if (addresses.isEmpty()) {
        error = QStringLiteral("the site address does not resolve");
        return -1;
    }
    for (const QHostAddress& address : addresses) {
        sockaddr_storage storage{};
        socklen_t length = 0;
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            auto* in = reinterpret_cast<sockaddr_in*>(&storage);
            in->sin_family = AF_INET;
            in->sin_port = htons(port);
            // toIPv4Address() gives the number in host byte order, so it is swapped for the wire.
            // The IPv6 bytes below are already in network order and are copied unchanged.
            in->sin_addr.s_addr = htonl(address.toIPv4Address());
            length = sizeof(sockaddr_in);
        } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
            auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
            in6->sin6_family = AF_INET6;
            in6->sin6_port = htons(port);
            const Q_IPV6ADDR bytes = address.toIPv6Address();
            std::memcpy(&in6->sin6_addr, bytes.c, sizeof bytes.c);
            length = sizeof(sockaddr_in6);
        } else {
            continue;
        }
        // A non-blocking connect returns at once with EINPROGRESS, which leaves the waiting to the
        // sliced poll below.
        const int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            error = QString::fromLocal8Bit(std::strerror(errno));
            continue;
        }
        int result = ::connect(fd, reinterpret_cast<sockaddr*>(&storage), length);
        if (result != 0 && errno == EINPROGRESS) {
            while (true) {
                // Checked before each slice, so a stop request waits about 50 ms at most while a
                // connection is pending.
                if (stop.stop_requested()) {
                    ::close(fd);
                    cancelled = true;
                    return -1;
                }
                if (deadline.hasExpired()) {
                    // poll() sets no errno when time merely runs out; the error text below is made
                    // from this value.
                    errno = ETIMEDOUT;
                    break;
                }
                pollfd pfd{fd, POLLOUT, 0};
                const int ready = ::poll(
                    &pfd, 1, static_cast<int>(std::min<qint64>(kWaitSliceMs, deadline.remainingTime())));
                // The socket becomes writable when the attempt ends, whether it succeeded or
                // failed. SO_ERROR tells which, and its value is put into errno for the error
                // text.
                if (ready > 0) {
                    int soError = 0;
                    socklen_t soLength = sizeof soError;
                    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &soLength);
                    result = soError == 0 ? 0 : -1;
                    errno = soError;
                    break;
                }
                // A slice that ran out (0) or was interrupted by a signal goes round again; other
                // poll errors end this address with result still non-zero.
                if (ready < 0 && errno != EINTR)
                    break;
            }
        }
        if (result == 0)
            return fd;
        // Read errno before close(), which may overwrite it. A later address replaces this text,
        // so the caller sees the last failure.
        error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        if (deadline.hasExpired())
            break;
    }
    return -1;
}

} // namespace

SiteQueryResult QueryLoginServer(const QString& address, quint16 port, const QString& requestText,
                                 const SiteQueryTimeouts& timeouts, std::stop_token stop) {
    const std::optional<QByteArray> packet = site_protocol::encodeRequest(requestText);
    if (!packet)
        return failure(SiteQueryStatus::SendFailed, QStringLiteral("the request is too long for one packet"));
    if (stop.stop_requested())
        return failure(SiteQueryStatus::Cancelled, {});

    QTcpSocket socket;
    // A site is reached directly; the login's own proxy, when set, is a local relay.
    socket.setProxy(QNetworkProxy::NoProxy);
    // Connected by hand in slices: QTcpSocket gives up a connection whose wait times out, so
    // its own wait cannot be cut into slices that look at the stop token.
    bool cancelled = false;
    QString error;
    const int fd = connectInSlices(address.trimmed(), port, timeouts.connectMs, stop, cancelled, error);
    if (cancelled)
        return failure(SiteQueryStatus::Cancelled, {});
    // Once the descriptor is accepted, the socket owns it and closes it on every return below. If
    // it is refused, it still belongs to this function and must be closed here.
    if (fd < 0 || !socket.setSocketDescriptor(fd)) {
        if (fd >= 0)
            ::close(fd);
        return failure(SiteQueryStatus::ConnectFailed, error.isEmpty() ? socket.errorString() : error);
    }

    const QDeadlineTimer sendDeadline(timeouts.sendMs);
    // write() only puts the packet into the socket's buffer; the loop below pushes it out and
    // counts it as sent when bytesToWrite() reaches 0.
    if (socket.write(*packet) != packet->size())
        return failure(SiteQueryStatus::SendFailed, socket.errorString());
    while (socket.bytesToWrite() > 0) {
        if (stop.stop_requested())
            return failure(SiteQueryStatus::Cancelled, {});
        if (sendDeadline.hasExpired() || socket.state() != QAbstractSocket::ConnectedState)
            return failure(SiteQueryStatus::SendFailed, QStringLiteral("the request was not sent in time"));
        socket.waitForBytesWritten(
            static_cast<int>(std::min<qint64>(kWaitSliceMs, sendDeadline.remainingTime())));
    }

    // The whole header and then exactly the announced payload, within one deadline: a
    // packet is never taken from what happened to arrive first.
    const QDeadlineTimer receiveDeadline(timeouts.receiveMs);
    site_protocol::PacketReader reader;
    qsizetype received = 0;
    while (true) {
        // Arrived bytes are read before the stop, link and deadline checks. A site that answers
        // and closes at once therefore still counts as answered, not as closed early.
        if (socket.bytesAvailable() > 0) {
            const QByteArray bytes = socket.readAll();
            received += bytes.size();
            // The number of bytes taken is not needed: anything after the announced payload is
            // dropped with the socket.
            reader.feed(bytes);
            if (reader.state() != site_protocol::PacketReader::State::NeedMore)
                return resultOf(reader);
        }
        if (stop.stop_requested())
            return failure(SiteQueryStatus::Cancelled, {});
        if (socket.state() != QAbstractSocket::ConnectedState)
            return failure(SiteQueryStatus::ClosedEarly,
                           QStringLiteral("the site closed the link: ") + missingBytes(reader, received));
        if (receiveDeadline.hasExpired())
            return failure(SiteQueryStatus::TimedOut,
                           QStringLiteral("no whole answer in time: ") + missingBytes(reader, received));
        // This wait also drives the socket, as no event loop runs here. Its result can be ignored,
        // because the top of the loop looks at the bytes, the link and the deadline again.
        socket.waitForReadyRead(
            static_cast<int>(std::min<qint64>(kWaitSliceMs, receiveDeadline.remainingTime())));
    }
}

const char* siteQueryStatusText(SiteQueryStatus status) {
    switch (status) {
    case SiteQueryStatus::Answered:
        return "已应答";
    case SiteQueryStatus::ConnectFailed:
        return "无法连接站点";
    case SiteQueryStatus::SendFailed:
        return "无法发送请求";
    case SiteQueryStatus::TimedOut:
        return "站点未按时应答";
    case SiteQueryStatus::ClosedEarly:
        return "站点应答前断开了连接";
    case SiteQueryStatus::BadMagic:
        return "应答不是站点应答";
    case SiteQueryStatus::Unexpandable:
        return "应答无法解压";
    case SiteQueryStatus::Cancelled:
        return "已取消";
    }
    // Reached only by a value outside the enumeration. With no default label in the switch,
    // compilers can warn when a new status is left out.
    return "未知";
}

SiteQueryJob::SiteQueryJob(QObject* parent) : QObject(parent), timer_(new QTimer(this)) {
    // Registering the type lets finished() carry its result through a queued connection, for
    // example to another thread.
    qRegisterMetaType<SiteQueryResult>();
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &SiteQueryJob::onTimeout);
}

SiteQueryJob::~SiteQueryJob() {
    abort();
}

bool SiteQueryJob::running() const {
    return phase_ != Phase::Idle;
}

// Brings the job back to Idle from any phase and may be called repeatedly. The socket's signals
// are cut before its own abort(), which could otherwise re-enter onClosedOrError. deleteLater() is
// used because this often runs inside a slot called by that same socket, where deleting it
// directly would pull it from under its caller.
void SiteQueryJob::abort() {
    timer_->stop();
    phase_ = Phase::Idle;
    reader_.reset();
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
        socket_ = nullptr;
    }
}

void SiteQueryJob::start(const QString& address, quint16 port, const QString& requestText,
                         const SiteQueryTimeouts& timeouts) {
    abort();
    timeouts_ = timeouts;
    reader_ = std::make_unique<site_protocol::PacketReader>();
    // Set before the connection begins, so running() is already true when start() returns.
    phase_ = Phase::Connecting;
    const std::optional<QByteArray> packet = site_protocol::encodeRequest(requestText);
    // A request that is too long leaves this empty, but it is never sent: the deferred call below
    // ends the query first.
    request_ = packet.value_or(QByteArray());
    socket_ = new QTcpSocket(this);
    socket_->setProxy(QNetworkProxy::NoProxy);
    connect(socket_, &QTcpSocket::connected, this, &SiteQueryJob::onConnected);
    connect(socket_, &QTcpSocket::bytesWritten, this, &SiteQueryJob::onBytesWritten);
    connect(socket_, &QTcpSocket::readyRead, this, &SiteQueryJob::onReadyRead);
    // A broken link can raise both signals. The first one handled ends the query and disconnects
    // the socket, so the second cannot emit finished() again.
    connect(socket_, &QTcpSocket::disconnected, this, &SiteQueryJob::onClosedOrError);
    connect(socket_, &QTcpSocket::errorOccurred, this, &SiteQueryJob::onClosedOrError);
    // The connection starts from the event loop, so that finished() never comes from
    // inside start(); a later start() or abort() replaces the socket and voids this call.
    QPointer<QTcpSocket> socket = socket_;
    const QString host = address.trimmed();
    const bool fits = packet.has_value();
    QTimer::singleShot(0, this, [this, socket, host, port, fits] {
        // The QPointer is null once the old socket is deleted; the comparison covers the time
        // before that, when abort() has let go of it but deleteLater() has not yet run.
        if (!socket || socket != socket_)
            return;
        if (!fits) {
            finish(SiteQueryStatus::SendFailed, QStringLiteral("the request is too long for one packet"));
            return;
        }
        timer_->start(timeouts_.connectMs);
        socket_->connectToHost(host, port);
    });
}

void SiteQueryJob::onConnected() {
    phase_ = Phase::Sending;
    timer_->start(timeouts_.sendMs);
    socket_->write(request_);
}

void SiteQueryJob::onBytesWritten() {
    // bytesWritten can report part of the request, so the receive phase waits until the buffer is
    // empty.
    if (phase_ != Phase::Sending || socket_->bytesToWrite() > 0)
        return;
    phase_ = Phase::Receiving;
    // Started once for the whole answer. Later pieces do not restart it, so a site sending a byte
    // now and then cannot stretch the deadline.
    timer_->start(timeouts_.receiveMs);
    // Bytes that came during Sending have already raised their readyRead, so they must be fetched
    // here or they could lie unread until the time-out.
    onReadyRead();
}

void SiteQueryJob::onReadyRead() {
    // Bytes that arrive before the send is confirmed wait in the socket for the receive phase.
    if (phase_ != Phase::Receiving || !socket_)
        return;
    const QByteArray bytes = socket_->readAll();
    reader_->feed(bytes);
    if (reader_->state() == site_protocol::PacketReader::State::NeedMore)
        return;
    // The result has to be made before abort(), which destroys the reader. The signal goes out
    // last, when the job is Idle, so a receiver may call start() again from its slot.
    SiteQueryResult result = resultOf(*reader_);
    abort();
    emit finished(result);
}

void SiteQueryJob::onClosedOrError() {
    if (!socket_)
        return;
    switch (phase_) {
    case Phase::Idle:
        return;
    case Phase::Connecting:
        finish(SiteQueryStatus::ConnectFailed, socket_->errorString());
        return;
    case Phase::Sending:
        finish(SiteQueryStatus::SendFailed, socket_->errorString());
        return;
    case Phase::Receiving:
        // The last bytes may arrive together with the close. If they complete the packet,
        // onReadyRead finishes the query and leaves the phase Idle, so ClosedEarly is reported
        // only when it is still Receiving.
        onReadyRead();
        if (phase_ == Phase::Receiving)
            finish(SiteQueryStatus::ClosedEarly, QStringLiteral("the site closed the link: ") +
                                                     missingBytes(*reader_, reader_->payload().size()));
        return;
    }
}

void SiteQueryJob::onTimeout() {
    switch (phase_) {
    case Phase::Idle:
        return;
    case Phase::Connecting:
        finish(SiteQueryStatus::ConnectFailed, QStringLiteral("connecting timed out"));
        return;
    case Phase::Sending:
        finish(SiteQueryStatus::SendFailed, QStringLiteral("the request was not sent in time"));
        return;
    case Phase::Receiving:
        finish(SiteQueryStatus::TimedOut, QStringLiteral("no whole answer in time"));
        return;
    }
}

// The shared ending for every failure: the job is put back to Idle first, then the signal is
// emitted, so running() is false in the receiver and a new start() there is not undone.
void SiteQueryJob::finish(SiteQueryStatus status, const QString& detail) {
    const SiteQueryResult result = failure(status, detail);
    abort();
    emit finished(result);
}
