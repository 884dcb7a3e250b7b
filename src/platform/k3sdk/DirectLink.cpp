#include "DirectLink.h"

#include <QSocketNotifier>
#include <cerrno>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace k3sdk {

const unsigned DirectLink::ArrivalEvents = EPOLLIN | EPOLLRDHUP | EPOLLET;

DirectLink::DirectLink(int fd, QObject* parent, Readers readers) : QObject(parent), fd_(fd) {
    if (readers == Readers::Owner) {
        arrival_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        connect(arrival_, &QSocketNotifier::activated, this, [this] {
            if (onArrival)
                onArrival();
        });
    } else {
        watchShared();
    }
    if (!arrival_)
        return;
    writable_ = new QSocketNotifier(fd_, QSocketNotifier::Write, this);
    writable_->setEnabled(false);
    connect(writable_, &QSocketNotifier::activated, this, [this] { writable(); });
}

void DirectLink::watchShared() {
    // Edge-triggered through an epoll set of its own: a level-triggered watch would fire
    // again and again while a waiting caller, not this thread, reads the bytes.
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ >= 0) {
        epoll_event ev{};
        ev.events = ArrivalEvents;
        ev.data.fd = fd_;
        if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd_, &ev) != 0) {
            ::close(epoll_);
            epoll_ = -1;
        }
    }
    if (epoll_ < 0)
        return;
    arrival_ = new QSocketNotifier(epoll_, QSocketNotifier::Read, this);
    connect(arrival_, &QSocketNotifier::activated, this, [this] { arrived(); });
}

DirectLink::~DirectLink() {
    delete arrival_;
    delete writable_;
    if (epoll_ >= 0)
        ::close(epoll_);
    ::close(fd_);
}

void DirectLink::watch(unsigned events) const {
    // Re-armed, the set reports bytes that are already there as a new arrival.
    epoll_event ev{};
    ev.events = events;
    ev.data.fd = fd_;
    ::epoll_ctl(epoll_, EPOLL_CTL_MOD, fd_, &ev);
}

void DirectLink::hangUp() {
    if (arrival_)
        arrival_->setEnabled(false);
    if (writable_)
        writable_->setEnabled(false);
    ::shutdown(fd_, SHUT_RDWR);
}

void DirectLink::arrived() {
    // Consume the edge so the epoll set stops being readable until the next arrival. The
    // socket wakes its watchers for more than new bytes (acknowledgements of what we sent,
    // among others): such a wake-up reports no event and must not make this thread take the
    // receiving turn from a caller about to wait.
    epoll_event event;
    if (::epoll_wait(epoll_, &event, 1, 0) == 1 && onArrival)
        onArrival();
}

void DirectLink::write(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return;
    if (!backlog_.isEmpty()) {
        backlog_.append(bytes);
        return;
    }
    const ssize_t n = ::send(fd_, bytes.data(), std::size_t(bytes.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n == bytes.size())
        return;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        return;
    backlog_.append(bytes.sliced(std::max<ssize_t>(0, n)));
    writable_->setEnabled(true);
}

void DirectLink::writable() {
    while (!backlog_.isEmpty()) {
        const ssize_t n =
            ::send(fd_, backlog_.constData(), std::size_t(backlog_.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            if (errno == EINTR)
                continue;
            backlog_.clear(); // the reading side reports the loss
            break;
        }
        backlog_.remove(0, n);
    }
    writable_->setEnabled(false);
    if (onDrained)
        onDrained();
}

} // namespace k3sdk
