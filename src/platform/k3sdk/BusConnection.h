#pragma once
// The client connection: one library thread with its own event loop owns the socket, the
// handshake, the heartbeats and the receiving. On a plain TCP link a caller writes its
// request to the socket itself, under the connection's lock; whatever the socket cannot take
// at once (and every send of a TLS or proxied link) goes through the library thread's queue.
// On a plain link without a proxy a caller waiting for its answer also reads the socket
// itself while it holds the receiving turn (ReceiveTurn.cpp): its answer wakes it straight
// from the socket, answers for other waiters wake those, and everything else is handed on,
// in order, to the library thread, where the callbacks run. Elsewhere the library thread
// reads and wakes the waiter.
// Neither side outruns the callbacks: the library thread handles a bounded batch per wake-up
// and lets its other work (Close, heartbeats, timers) run between batches, and a reading
// caller stops reading while the frames it handed on hold enough; the kernel then holds the
// sender back.

#include "BusConfig.h"
#include "K3SDK.h"
#include "Wire.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace k3sdk {

class DirectLink;
class LinkWorker;

class BusConnection final : public IConnectionInterface {
public:
    explicit BusConnection(const BusConfig& config);
    ~BusConnection() override;

    int AttachCallback(ICallbackInterface* callback) override;
    int Connect(int timeoutMs) override;
    int Close() override;
    int SendRequest(const void* bytes, int length, int mode) override;
    int ReceiveAnswer(int handle, std::string& answer, int timeoutMs) override;
    int GetStatus() override { return status_.load(); }
    const char* GetErrorText(int code) override;
    int GetLastErrorCode() override { return lastError_.load(); }

private:
    friend class LinkWorker;

    struct Waiter {
        std::condition_variable wake; // only this request's answer or failure signals it
        bool done = false;
        bool abandoned = false;
        int failure = 0;
        std::string answer;
        // Frames handed on to the library thread before this answer was read: the caller
        // returns once their callbacks ran, as when the library thread reads everything.
        std::uint64_t handedBefore = 0;
    };

    bool onOwnThread() const;
    void setError(int code, const std::string& detail = {});
    // Called by the worker on the library thread.
    bool linkReady(unsigned generation); // false when that Connect was given up
    void connectFinished(unsigned generation, int result);
    void linkDown();
    bool takeAnswer(std::uint32_t correlation, const char* data, std::size_t size);
    // socketIdle: the library thread's socket has nothing left to write.
    bool takeFrames(std::deque<QByteArray>& out, std::size_t maxFrames, bool socketIdle);
    // The library thread's frames once the link is up (heartbeats): written directly when
    // callers may write, else left to the library thread's socket. False: the socket must
    // take it.
    bool writeDirect(QByteArrayView frame, QByteArray& rest);
    void setDirectWrites(int fd);
    ICallbackInterface* callback() const { return callback_.load(std::memory_order_acquire); }

    // The receiving turn on a plain link (ReceiveTurn.cpp). Whoever holds it alone reads the
    // descriptor and the frame reader; it changes hands under mutex_.
    enum class Turn { None, Library, Caller };
    enum class TurnEnd { Answered, TimedOut, Broken };
    using Clock = std::chrono::steady_clock;
    // Library thread: callers may read this descriptor into this reader from now on.
    void startReceiving(DirectLink* link, wire::FrameReader* reader);
    // Library thread, before the descriptor closes: no caller reads it any more when this
    // returns (one that is reading is woken by the shutdown and lets go).
    void stopReceiving();
    void dropHanded(); // lock held: handed-on frames of a link that goes away
    // Library thread: the frames callers read for it, in order, to deliver before anything
    // it reads itself; then false while a caller holds the turn (the link signals what the
    // caller leaves unread once it lets go).
    // A caller that has just sent a waited request is about to read its answer itself: for a
    // moment the library thread leaves the socket to it (wait says how long) rather than
    // take the answer and then wake the caller for it.
    bool beginLibraryTurn(std::deque<QByteArray>& handed, Clock::duration& wait);
    void expectReader(); // lock held
    void endLibraryTurn();
    // A caller's wait for its answer, lock held: reads the socket while it may, else sleeps.
    void awaitAnswer(std::unique_lock<std::mutex>& lock, Waiter& waiter, std::uint32_t handle,
                     Clock::time_point deadline);
    TurnEnd readForWaiter(int fd, wire::FrameReader& reader, std::uint32_t handle, Clock::time_point deadline);
    // Lock held: gives the turn back; true when the library thread must read what is left.
    bool endCallerTurn(int fd, bool broken);
    void askLibraryToRead();
    // Library thread, every moment while asked: re-arms the watch a caller muted once callers
    // have paused; true when it is armed again (or there is no link) and the asking ends.
    bool rearmWhenIdle();
    void askLibraryToWatchWhenIdle();
    // Library thread: that many handed-on frames, of so many bytes, were delivered (or dropped
    // with their link).
    void handedDelivered(std::size_t count, qsizetype bytes);
    // Library thread: frames of beginLibraryTurn it had no time for; they go first next time.
    void handBack(std::deque<QByteArray>& frames);
    // Frames are handed on and not delivered yet.
    bool handOverHolds();
    // A reading caller, lock held: false when the hand-over stays full until the deadline, or
    // the link closes; the caller then stops reading.
    bool awaitHandOverRoom(std::unique_lock<std::mutex>& lock, int fd, Clock::time_point deadline);
    // Lock held: until the frames handed on before the waiter's answer were delivered.
    void awaitEarlierFrames(std::unique_lock<std::mutex>& lock, const Waiter& waiter, Clock::time_point deadline);
    void wakeFollower();
    void stampReceived() { lastReceivedNs_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed); }
    std::int64_t msSinceReceived() const;

    const BusConfig config_;
    const std::size_t queueLimit_;
    QThread thread_;
    LinkWorker* worker_ = nullptr;

    std::mutex mutex_;
    std::condition_variable cv_; // Connect's wait
    std::atomic<ICallbackInterface*> callback_{nullptr};
    std::deque<QByteArray> queue_;
    bool flushPosted_ = false;
    // The socket callers write to on a plain link, -1 when they must queue. While owed_, the
    // library thread's socket still holds bytes (or the queue frames) that go first.
    int directFd_ = -1;
    bool owed_ = false;
    std::unordered_map<std::uint32_t, std::shared_ptr<Waiter>> waiters_;
    std::deque<std::uint32_t> abandoned_;
    std::uint32_t nextHandle_ = 1;
    unsigned generation_ = 0;
    unsigned givenUp_ = 0;
    int connectResult_ = 0;
    bool connectDone_ = false;
    std::string errorDetail_;
    int errorDetailCode_ = 0;

    // Receiving turn state, under mutex_.
    int rxFd_ = -1;       // -1: only the library thread reads (no plain link, or it is closing)
    bool rxBroken_ = false; // a caller met the end of the stream or a bad frame
    Turn turn_ = Turn::None;
    DirectLink* rxLink_ = nullptr;
    Clock::time_point readerExpected_{};
    // The library thread's watch of the link, muted by the first caller of a run of waits and
    // re-armed by the library thread when they pause (asked once per run).
    bool watchMuted_ = false;
    bool lingerAsked_ = false;
    Clock::time_point lastTurnEnd_{};
    wire::FrameReader* rxReader_ = nullptr;
    std::deque<QByteArray> handedOn_;
    std::uint64_t handedCount_ = 0;    // frames ever handed on
    std::uint64_t deliveredCount_ = 0; // of those, delivered or dropped by the library thread
    qsizetype handedBytes_ = 0;        // what handed-on frames not yet delivered hold
    std::condition_variable handedDone_;
    std::deque<Waiter*> followers_;
    std::condition_variable turnEnded_; // the library thread waits for a reading caller to let go
    std::atomic<Clock::rep> lastReceivedNs_{0};

    std::atomic<int> status_{0};
    std::atomic<int> lastError_{0};
};

} // namespace k3sdk
