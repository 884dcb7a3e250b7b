// The receiving turn of a plain link: a caller waiting for its answer reads the socket
// itself, so the answer wakes it straight from the socket instead of waking the library
// thread first, which would then have to wake the caller.

#include "BusConnection.h"
#include "DirectLink.h"
#include "EsbMessage.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

namespace k3sdk {

namespace {

// What one receive takes: an answer and the pushes around it; more is read in the next.
constexpr qsizetype ReceiveRoom = 64 * 1024;
// How long the library thread leaves the socket to a caller between its waited send and its
// wait. Callers wait at once; one that does not only delays the library thread this much.
constexpr auto ReaderGrace = std::chrono::milliseconds(1);
// How long the library thread's watch stays muted after a caller's turn: callers that wait
// one after another then cost no system call to mute and re-arm it each time, and bytes that
// nobody read after a turn reach the library thread at most this late.
constexpr auto WatchLinger = std::chrono::milliseconds(1);
// What frames handed on to the library thread may hold before a reading caller stops reading
// until the library thread has delivered down to the lower mark: while it does not read, the
// kernel holds the sender back instead of this process's memory growing with a flood the
// callbacks cannot keep up with. A frame is counted with what a copy of it costs beside its bytes.
constexpr qsizetype HandOverHigh = 2 << 20;
constexpr qsizetype HandOverLow = 1 << 20;
constexpr qsizetype HandedFrameCost = 64;
// A waiting caller's blocking receive gives up after this long to look at its deadline; the
// last stretch before the deadline is waited for with a precise poll instead.
constexpr auto WaitSlice = std::chrono::milliseconds(50);

timespec timespecOf(std::chrono::steady_clock::duration d) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    return {time_t(ns / 1000000000), long(ns % 1000000000)};
}

// The descriptor blocks, with the slice as its receive time limit, so that a waiting caller
// can sleep in its receive. Every other read and write on it says it must not wait.
void letCallersBlock(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    const timeval slice{0, suseconds_t(std::chrono::microseconds(WaitSlice).count())};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof slice);
}

} // namespace

void BusConnection::startReceiving(DirectLink* link, wire::FrameReader* reader) {
    letCallersBlock(link->descriptor());
    std::lock_guard lock(mutex_);
    rxLink_ = link;
    rxFd_ = link->descriptor();
    rxReader_ = reader;
    rxBroken_ = false;
    turn_ = Turn::None;
    watchMuted_ = false; // a new link watches its arrivals
    dropHanded();
    directFd_ = rxFd_;
    owed_ = !queue_.empty(); // frames queued before the switch still go first
}

void BusConnection::stopReceiving() {
    std::unique_lock lock(mutex_);
    // Callers stop writing to the descriptor before it is closed (and perhaps reused).
    directFd_ = -1;
    const int fd = rxFd_;
    rxFd_ = -1;
    if (turn_ == Turn::Caller && fd >= 0) {
        ::shutdown(fd, SHUT_RDWR); // wakes the reading caller at once
        handedDone_.notify_all();  // and one that waits for room in the hand-over
        turnEnded_.wait(lock, [&] { return turn_ != Turn::Caller; });
    }
    turn_ = Turn::None;
    rxReader_ = nullptr;
    rxLink_ = nullptr;
    // Frames of a link that is going away go with it, as unread bytes of a closed socket do.
    dropHanded();
}

void BusConnection::dropHanded() {
    deliveredCount_ += handedOn_.size();
    for (const QByteArray& frame : handedOn_)
        handedBytes_ -= frame.size() + HandedFrameCost;
    handedOn_.clear();
    handedDone_.notify_all();
}

void BusConnection::handedDelivered(std::size_t count, qsizetype bytes) {
    if (count == 0)
        return;
    {
        std::lock_guard lock(mutex_);
        deliveredCount_ += count;
        handedBytes_ -= bytes + qsizetype(count) * HandedFrameCost;
    }
    handedDone_.notify_all();
}

void BusConnection::handBack(std::deque<QByteArray>& frames) {
    std::lock_guard lock(mutex_);
    // Everything a caller handed on meanwhile came after these.
    handedOn_.insert(handedOn_.begin(), std::make_move_iterator(frames.begin()), std::make_move_iterator(frames.end()));
    frames.clear();
}

bool BusConnection::handOverHolds() {
    std::lock_guard lock(mutex_);
    return handedBytes_ > 0;
}

bool BusConnection::awaitHandOverRoom(std::unique_lock<std::mutex>& lock, int fd, Clock::time_point deadline) {
    if (handedBytes_ < HandOverHigh)
        return true;
    return handedDone_.wait_until(lock, deadline, [&] { return handedBytes_ <= HandOverLow || rxFd_ != fd; }) &&
           rxFd_ == fd;
}

void BusConnection::awaitEarlierFrames(std::unique_lock<std::mutex>& lock, const Waiter& waiter,
                                       Clock::time_point deadline) {
    // Past the deadline the answer is still given: it came in time, only the callbacks are slow.
    handedDone_.wait_until(lock, deadline, [&] { return deliveredCount_ >= waiter.handedBefore; });
}

void BusConnection::expectReader() {
    if (rxFd_ >= 0)
        readerExpected_ = Clock::now() + ReaderGrace;
}

bool BusConnection::beginLibraryTurn(std::deque<QByteArray>& handed, Clock::duration& wait) {
    std::lock_guard lock(mutex_);
    handed.swap(handedOn_);
    wait = Clock::duration::zero();
    if (turn_ == Turn::Caller)
        return false; // it signals what it leaves unread when it lets go
    if (turn_ == Turn::None) {
        const auto now = Clock::now();
        if (now < readerExpected_) {
            wait = readerExpected_ - now;
            return false;
        }
    }
    turn_ = Turn::Library;
    return true;
}

void BusConnection::endLibraryTurn() {
    std::lock_guard lock(mutex_);
    if (turn_ == Turn::Library)
        turn_ = Turn::None;
    wakeFollower();
}

void BusConnection::wakeFollower() {
    // One is enough: it takes the turn, and when it lets go it wakes the next.
    if (!followers_.empty())
        followers_.front()->wake.notify_one();
}

void BusConnection::awaitAnswer(std::unique_lock<std::mutex>& lock, Waiter& waiter, std::uint32_t handle,
                                Clock::time_point deadline) {
    auto mayRead = [&] { return rxFd_ >= 0 && !rxBroken_ && turn_ == Turn::None; };
    for (;;) {
        if (waiter.done || waiter.failure != 0)
            return;
        if (mayRead()) {
            turn_ = Turn::Caller;
            bool post = false;
            if (!watchMuted_) {
                // Muted once for a run of waits; the library thread re-arms it once they pause.
                rxLink_->muteArrivals();
                watchMuted_ = true;
                post = !lingerAsked_;
                lingerAsked_ = true;
            }
            const int fd = rxFd_;
            wire::FrameReader& reader = *rxReader_;
            lock.unlock();
            if (post)
                askLibraryToWatchWhenIdle();
            const TurnEnd end = readForWaiter(fd, reader, handle, deadline);
            lock.lock();
            if (endCallerTurn(fd, end == TurnEnd::Broken)) {
                lock.unlock();
                askLibraryToRead();
                lock.lock();
            }
            if (end == TurnEnd::TimedOut)
                return;
            continue;
        }
        followers_.push_back(&waiter);
        const bool woken = waiter.wake.wait_until(
            lock, deadline, [&] { return waiter.done || waiter.failure != 0 || mayRead(); });
        followers_.erase(std::find(followers_.begin(), followers_.end(), &waiter));
        if (!woken)
            return;
    }
}

BusConnection::TurnEnd BusConnection::readForWaiter(int fd, wire::FrameReader& reader, std::uint32_t handle,
                                                    Clock::time_point deadline) {
    for (;;) {
        if (Clock::now() >= deadline)
            return TurnEnd::TimedOut; // a flood keeps the socket readable: the deadline still holds
        {
            std::unique_lock lock(mutex_);
            if (!awaitHandOverRoom(lock, fd, deadline))
                return rxFd_ == fd ? TurnEnd::TimedOut : TurnEnd::Broken;
        }
        const auto left = std::max(deadline - Clock::now(), Clock::duration::zero());
        qint64 n;
        // The receive's own limit runs by the system's clock ticks and may end a little past
        // the slice: it is only used while a whole slice more is left after it.
        if (left > 2 * WaitSlice) {
            // Answers come long before the deadline: one blocking receive is the whole wait,
            // one system call where a poll and a receive would be two.
            n = reader.receive(fd, ReceiveRoom, wire::FrameReader::Wait::Yes);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue; // a slice passed, or a signal
        } else {
            // Polled first: a receive that finds nothing would cost one more system call.
            pollfd watch{fd, POLLIN, 0};
            const timespec limit = timespecOf(left);
            const int ready = ::ppoll(&watch, 1, &limit, nullptr);
            if (ready == 0)
                return TurnEnd::TimedOut;
            if (ready < 0)
                continue; // a signal; the deadline still holds
            n = reader.receive(fd, ReceiveRoom);
        }
        if (n == 0)
            return TurnEnd::Broken;
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            return TurnEnd::Broken;
        }
        stampReceived();
        bool mine = false;
        wire::FrameType type;
        QByteArrayView payload;
        for (;;) {
            const auto r = reader.next(type, payload);
            if (r == wire::FrameReader::Result::NeedMore)
                break;
            if (r == wire::FrameReader::Result::Error)
                return TurnEnd::Broken; // the library thread reads the same and closes the link
            if (type != wire::FrameType::Message)
                continue; // heartbeats only refresh the receive time
            MessageKind kind;
            std::uint32_t correlation;
            if (!peekHeader(payload.constData(), std::size_t(payload.size()), kind, correlation))
                continue; // not a message: nothing can be routed
            if (kind == MessageKind::Answer && takeAnswer(correlation, payload.constData(), std::size_t(payload.size()))) {
                mine = mine || correlation == handle;
                continue;
            }
            // Pushes and answers nobody waits for reach the callbacks on the library thread,
            // after whatever it delivered before and before what it reads next, and at once,
            // not when this wait ends.
            bool post;
            {
                std::lock_guard lock(mutex_);
                post = handedOn_.empty(); // else the library thread is told already
                handedOn_.push_back(payload.toByteArray());
                ++handedCount_;
                handedBytes_ += payload.size() + HandedFrameCost;
            }
            if (post)
                askLibraryToRead();
        }
        if (mine)
            return TurnEnd::Answered;
    }
}

bool BusConnection::endCallerTurn(int fd, bool broken) {
    turn_ = Turn::None;
    turnEnded_.notify_all();
    if (rxFd_ != fd)
        return false; // the link is closing; the library thread took over
    // The watch stays muted: a follower, or the next wait, reads what came after the last
    // read; else the library thread re-arms it shortly (rearmWhenIdle), and the re-armed
    // watch signals bytes that are already there.
    lastTurnEnd_ = Clock::now();
    wakeFollower();
    if (broken)
        rxBroken_ = true;
    return broken;
}

bool BusConnection::rearmWhenIdle() {
    // A lock held elsewhere means callers are at it: this thread never makes one wait.
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    if (!rxLink_ || !watchMuted_) {
        lingerAsked_ = false;
        return true;
    }
    if (turn_ == Turn::Caller || Clock::now() - lastTurnEnd_ < WatchLinger)
        return false; // callers are still at it
    rxLink_->watchArrivals();
    watchMuted_ = false;
    lingerAsked_ = false;
    return true;
}

std::int64_t BusConnection::msSinceReceived() const {
    const auto last = Clock::time_point(Clock::duration(lastReceivedNs_.load(std::memory_order_relaxed)));
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last).count();
}

} // namespace k3sdk
