#pragma once
// The client connection: one library thread with its own event loop owns the socket, the
// handshake and the heartbeats; callers on other threads queue sends and wait for answers.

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
    bool takeFrames(std::deque<QByteArray>& out, std::size_t maxFrames);
    ICallbackInterface* callback();

    const BusConfig config_;
    const std::size_t queueLimit_;
    QThread thread_;
    LinkWorker* worker_ = nullptr;

    std::mutex mutex_;
    std::condition_variable cv_;
    ICallbackInterface* callback_ = nullptr;
    std::deque<QByteArray> queue_;
    bool flushPosted_ = false;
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
