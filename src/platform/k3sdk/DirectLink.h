#pragma once
// A plain TCP link after its handshake, owned by the connection's library thread without a
// Qt socket in between. Callers that wait for an answer read the same descriptor while they
// hold the receiving turn, so nothing here may read on its own: it only says that new bytes
// arrived (one signal per arrival, not one per poll while they sit there) and writes what
// the library thread gives it.

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <functional>

class QSocketNotifier;

namespace k3sdk {

class DirectLink final : public QObject {
public:
    // Takes the descriptor (non-blocking, connected) and closes it when destroyed.
    DirectLink(int fd, QObject* parent);
    ~DirectLink() override;

    int descriptor() const { return fd_; }
    bool valid() const { return epoll_ >= 0; }
    // Bytes handed to write that the socket has not taken yet.
    qint64 pending() const { return backlog_.size(); }
    // Writes what the socket takes now and keeps the rest in order; a failed socket drops
    // the bytes (its loss shows as a readable end of stream).
    void write(QByteArrayView bytes);
    // Any thread, while the link lives: arrivals stop being signalled while a caller reads
    // the socket (so this thread does not wake for bytes it may not read), and start again
    // afterwards, with a signal at once if unread bytes are there.
    void muteArrivals() const { watch(0); }
    void watchArrivals() const { watch(ArrivalEvents); }

    std::function<void()> onArrival;   // new bytes, or the end of the stream
    std::function<void()> onDrained;   // the backlog has gone out

private:
    static const unsigned ArrivalEvents;
    void watch(unsigned events) const;
    void arrived();
    void writable();

    int fd_;
    int epoll_ = -1;
    QSocketNotifier* arrival_ = nullptr;
    QSocketNotifier* writable_ = nullptr;
    QByteArray backlog_;
};

} // namespace k3sdk
