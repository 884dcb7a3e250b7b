/*
 * Supplies both ends of a bus test: busConfig describes a server on the local machine,
 * connectedClient opens a connection with it, and echoHandler gives the server something to
 * answer. Messages travel as serialized bytes in strings, which request builds and parsed turns
 * back into objects. RecordingCallback is written to from the library's thread under one mutex, so
 * a test must wait or lock before it reads the counters and messages.
 */
#pragma once
// Shared pieces of the bus tests: a recording callback, configuration and message builders.

#include "K3SDK.h"
#include "K3SDKServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

class RecordingCallback : public k3sdk::ICallbackInterface {
public:
    // Runs inside OnReceived on the library's thread (e.g. to answer the probe).
    std::function<void(k3sdk::IConnectionInterface*, const std::string&)> onMessage;

    void OnConnected(k3sdk::IConnectionInterface*) override {
        std::lock_guard lock(mutex_);
        ++connected;
        cv_.notify_all();
    }
    void OnClosed(k3sdk::IConnectionInterface*) override {
        std::lock_guard lock(mutex_);
        ++closed;
        cv_.notify_all();
    }
    void OnReceived(k3sdk::IConnectionInterface* c, int handle, const void* bytes, int length) override {
        std::string message(static_cast<const char*>(bytes), std::size_t(length));
        // Runs before the lock is taken, so the hook may call the counting methods without a
        // deadlock. The message is recorded only after the hook returns, so a test that finds it
        // in received knows that the hook has finished.
        if (onMessage)
            onMessage(c, message);
        std::lock_guard lock(mutex_);
        received.push_back({handle, std::move(message)});
        cv_.notify_all();
    }

    // The predicate runs with the mutex held, so it must read the fields directly; calling
    // closedCount or another locking method from it would lock the same mutex twice. The result is
    // false if the condition still does not hold after ms milliseconds.
    bool waitFor(const std::function<bool()>& done, int ms = 5000) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, std::chrono::milliseconds(ms), done);
    }
    int closedCount() {
        std::lock_guard lock(mutex_);
        return closed;
    }
    int connectedCount() {
        std::lock_guard lock(mutex_);
        return connected;
    }
    std::size_t receivedCount() {
        std::lock_guard lock(mutex_);
        return received.size();
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    int connected = 0;
    int closed = 0;
    // In order of arrival, each with the handle passed to OnReceived. Read it directly only in a
    // waitFor predicate or once no more messages are due.
    std::deque<std::pair<int, std::string>> received;
};

inline std::unique_ptr<k3sdk::IConfigInterface> busConfig(int port, const std::string& login = "8001_H_1",
                                                          const char* heartbeat = "1") {
    auto cfg = NewConfig();
    const std::string servers = "127.0.0.1:" + std::to_string(port);
    cfg->SetStringValue("k3sdk", "servers", servers.c_str());
    cfg->SetStringValue("k3sdk", "login_name", login.c_str());
    cfg->SetIntValue("k3sdk", "lang", 1033);
    cfg->SetIntValue("k3sdk", "send_queue_size", 1000);
    // Given as text, so that fractions of a second such as 0.2 are possible.
    cfg->SetStringValue("k3sdk", "heartbeat_time", heartbeat);
    return cfg;
}

// A client connected to the server on the port, calling back into the callback.
inline std::unique_ptr<k3sdk::IConnectionInterface> connectedClient(int port, k3sdk::ICallbackInterface& callback,
                                                                    const char* heartbeat = "1") {
    auto cfg = busConfig(port, "8001_H_1", heartbeat);
    // The configuration is destroyed when this function returns, so the connection must not need
    // it later, not even to connect again.
    auto c = NewConnection(*cfg);
    EXPECT_EQ(c->AttachCallback(&callback), 0);
    // ASSERT macros cannot be used in a function that returns a value, so a failed connect is
    // reported here and the test still gets the client.
    EXPECT_EQ(c->Connect(5000), 0) << c->GetErrorText(c->GetLastErrorCode());
    return c;
}

// A serialized request of the function with the body in tag 8.
inline std::string request(int functionNo, const std::string& body, int marker = 0) {
    auto m = NewESBMessage();
    m->PrepareRequest(functionNo);
    m->GetItem(k3sdk::TagBody)->SetRaw(body.data(), int(body.size()));
    if (marker != 0)
        m->GetItem(k3sdk::TagRouteMarker)->SetInt(marker);
    int len = 0;
    const char* bytes = m->GetBuffer(&len);
    // Copied by length, as the bytes may contain zeros, and before the message goes out of scope.
    return std::string(bytes, std::size_t(len));
}

inline std::unique_ptr<k3sdk::IESBMessage> parsed(const std::string& bytes) {
    auto m = NewESBMessage();
    m->ParseBuffer(bytes.data(), int(bytes.size()));
    return m;
}

inline std::string rawOf(k3sdk::IESBMessage& m, int tag) {
    int len = 0;
    const char* p = m.GetItem(tag)->GetRaw(&len);
    return std::string(p, std::size_t(len));
}

// Echoes tag 8 with status 0 and the connection's login name in tag 20.
inline k3sdk::BusServer::Handler echoHandler() {
    return [](const k3sdk::RequestContext& ctx, k3sdk::IESBMessage& req, k3sdk::IESBMessage& ans) {
        ans.GetItem(k3sdk::TagStatus)->SetInt(0);
        const std::string body = rawOf(req, k3sdk::TagBody);
        ans.GetItem(k3sdk::TagBody)->SetRaw(body.data(), int(body.size()));
        ans.GetItem(k3sdk::TagErrorText)->SetString(ctx.loginName.c_str());
        // True makes the server send the answer; a handler that returns false leaves the request
        // open.
        return true;
    };
}
