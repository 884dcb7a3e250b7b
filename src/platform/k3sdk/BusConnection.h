#pragma once
// The client connection: one library thread with its own event loop owns the socket, the
// handshake, the heartbeats and the receiving. On a plain TCP link a caller writes its
// request to the socket itself, under the connection's lock, and sleeps on a wake-up of its
// own until the library thread hands it the answer; whatever the socket cannot take at once
// (and every send of a TLS or proxied link) goes through the library thread's queue.

#include "BusConfig.h"
#include "K3SDK.h"
#include "Wire.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace k3sdk {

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

    std::atomic<int> status_{0};
    std::atomic<int> lastError_{0};
};

} // namespace k3sdk
