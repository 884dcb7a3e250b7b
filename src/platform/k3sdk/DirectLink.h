#pragma once
// A plain TCP link after its handshake, owned by one thread's event loop without a Qt socket
// in between. It never reads on its own: it says that bytes arrived and writes what its
// thread gives it.
// Shared: the client's library thread, where callers that wait for an answer read the same
// descriptor while they hold the receiving turn; an arrival is signalled once (not once per
// poll while the bytes sit there) and the signalling can be muted.
// Owned: the server's thread, the only reader; the descriptor is watched as it is, so a
// wake-up costs no system call before the read, and bytes left unread signal again.

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <functional>

class QSocketNotifier;

namespace k3sdk {

class DirectLink final : public QObject {
public:
    enum class Readers { Shared, Owner };
    // Takes the descriptor (non-blocking, connected) and closes it when destroyed.
    DirectLink(int fd, QObject* parent, Readers readers = Readers::Shared);
    ~DirectLink() override;

    int descriptor() const { return fd_; }
    bool valid() const { return arrival_ != nullptr; }
    // Bytes handed to write that the socket has not taken yet.
    qint64 pending() const { return backlog_.size(); }
    // Writes what the socket takes now and keeps the rest in order; a failed socket drops
    // the bytes (its loss shows as a readable end of stream).
    void write(QByteArrayView bytes);
    // Any thread, while the link lives: arrivals stop being signalled while a caller reads
    // the socket (so this thread does not wake for bytes it may not read), and start again
    // afterwards, with a signal at once if unread bytes are there. Shared links only.
    void muteArrivals() const { watch(0); }
    // Ends the connection at once and stops signalling; the descriptor closes with the object.
    void hangUp();
    void watchArrivals() const { watch(ArrivalEvents); }

    std::function<void()> onArrival;   // new bytes, or the end of the stream
    std::function<void()> onDrained;   // the backlog has gone out

private:
    static const unsigned ArrivalEvents;
    void watch(unsigned events) const;
    void watchShared();
    void arrived();
    void writable();

    int fd_;
    int epoll_ = -1;
    QSocketNotifier* arrival_ = nullptr;
    QSocketNotifier* writable_ = nullptr;
    QByteArray backlog_;
};

} // namespace k3sdk
