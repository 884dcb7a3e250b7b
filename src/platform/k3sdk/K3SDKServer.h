#pragma once
// The server side of the message bus, for the simulated brokerage and the tests: listens on
// a loopback port, completes the handshake and safe level of each connection, hands every
// request to the handler of its function number and sends answers, pushes and probes.
//
// Threading: the server runs one thread of its own with an event loop; handlers and the
// event callbacks run there, one at a time. Once a plain link is logged in, that thread
// reads its descriptor straight into the frame reader and sends each answer with one send. Every other operation may be called from any
// thread, including from inside a handler.

#include "K3SDK.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace k3sdk {

struct ServerOptions {
    std::string address = "127.0.0.1";
    std::uint16_t port = 0; // 0: an ephemeral port, see BusServer::Port
    std::string safeLevel;  // "pwd", "ssl", anything else plain; clients must match
    std::string commPwd;    // "pwd": the communication password
    std::string certFile;   // "ssl": the server's PKCS#12 file (key, certificate, authority)
    std::string certPwd;
    int handshakeTimeoutMs = 10000;
    // What a connection may leave unsent (it reads more slowly than it is sent to, or not at
    // all) before it is dropped, with a log line: one such client must not grow the server's
    // memory without bound. A single larger frame still goes to a client that has taken
    // everything before it.
    std::size_t maxUnsentBytes = 32u << 20;
    // The longest heartbeat interval a client may declare; a longer one is cut to this, which
    // the Welcome names, and the client is dropped after two and a half of them in silence.
    int maxHeartbeatMs = 60000;
};

struct RequestContext {
    int connectionId = 0;
    std::string loginName;
};

class K3SDK_API BusServer {
public:
    // Fills answer, which already carries the request's correlation and tags 5 and 12.
    // Returns true to send it now; false to send it later with Send (or never).
    using Handler = std::function<bool(const RequestContext&, IESBMessage& request, IESBMessage& answer)>;
    using ConnectionEvent = std::function<void(const RequestContext&)>;
    using ProbeAnswer = std::function<void(const RequestContext&, IESBMessage& answer)>;

    explicit BusServer(ServerOptions options);
    ~BusServer();
    BusServer(const BusServer&) = delete;
    BusServer& operator=(const BusServer&) = delete;

    // Set before Start. A function without a handler is answered with status 1.
    void SetHandler(int functionNo, Handler handler);
    void SetDefaultHandler(Handler handler);
    void SetConnectionOpened(ConnectionEvent event);
    void SetConnectionClosed(ConnectionEvent event);

    bool Start();               // false with ErrorText when it cannot listen
    std::uint16_t Port() const; // the port listened on
    std::string ErrorText() const;
    void Stop(); // closes every connection and stops listening

    // Sends a message as it is (an answer made by a handler keeps its correlation).
    bool Send(int connectionId, IESBMessage& message);
    bool Push(int connectionId, IESBMessage& message); // sends the message as a push
    // The probe: function 620000 with tag 3 = 0; onAnswer runs when the client answers.
    bool SendProbe(int connectionId, ProbeAnswer onAnswer);
    std::vector<RequestContext> Connections() const;
    // What the connection's client has not taken yet (queued here or in its socket), and the
    // most any connection had at once since the start.
    std::size_t UnsentBytes(int connectionId) const;
    std::size_t PeakUnsentBytes() const;

    // Fault hooks for tests.
    void SetHeartbeatsPaused(bool paused);
    bool DropConnection(int connectionId);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace k3sdk
