#pragma once
// The message-bus library (client side). Stands in for the closed bus library the client
// loads beside the program; the wire format is described in README.md beside this header.
//
// Threading:
// - Every connection owns one thread of the library with its own event loop. The socket,
//   the heartbeats and the handshake live there, and every callback of ICallbackInterface
//   is called there, in the order the messages arrived. Callbacks of two connections may
//   run at the same time. On a plain link (no TLS, no SOCKS5 or HTTP proxy) SendRequest
//   writes the message to the socket on the caller's own thread; what the socket cannot
//   take at once, and every send of other links, is written by the library thread, in the
//   order of the calls. On a plain link without any proxy a caller inside ReceiveAnswer
//   reads the socket itself while no one else does, so that its answer wakes it directly;
//   whatever else it reads it hands to the library thread for the callbacks.
// - SendRequest, ReceiveAnswer, GetStatus, GetErrorText and GetLastErrorCode may be called
//   from any thread at the same time. Connect and Close may be called from any thread but
//   the connection's own (that is, not from inside a callback), one at a time.
// - A callback may call SendRequest (mode 1) and GetStatus; it must not wait (ReceiveAnswer,
//   Connect, Close refuse on the library's thread) and must not delete the connection.
// - Configurations and messages are plain objects: one thread at a time.
// Lifetime: the callback passed to AttachCallback must outlive the connection; deleting a
// connection closes it (OnClosed when it was up) and joins its thread.

#include <memory>
#include <string>

#if defined(K3SDK_BUILD)
#define K3SDK_API __attribute__((visibility("default")))
#else
#define K3SDK_API
#endif

namespace k3sdk {

// Message tags the client uses.
enum Tag : int {
    TagOrigin = 3,       // 0 on a request the server starts
    TagFunction = 5,     // function number
    TagStatus = 7,       // -1 bus error (text in TagErrorText), 1 not forwarded, else answer status
    TagBody = 8,         // packed body
    TagLoginName = 10,   // push login name
    TagRouteMarker = 12, // echoed by the answer
    TagErrorText = 20,
    TagPushType = 53,
    TagSubscription = 54,
};

constexpr int StatusReady = 0x20; // GetStatus bit: handshake done, messages may be sent
constexpr int SendWaited = 0;     // SendRequest mode: the answer is taken by ReceiveAnswer
constexpr int SendNoWait = 1;     // SendRequest mode: the answer arrives through OnReceived
constexpr int ProbeFunction = 620000;

// Error codes of GetLastErrorCode / GetErrorText. 0 is no error.
enum ErrorCode : int {
    ErrNone = 0,
    ErrBadConfig = 1001,        // no usable "servers" entry or bad proxy settings
    ErrConnectTimeout = 1002,   // no link within the time given to Connect
    ErrConnectFailed = 1003,    // the server (or proxy) refused or could not be reached
    ErrProxy = 1004,            // the proxy refused the tunnel
    ErrTls = 1005,              // TLS failed: certificate file, its password or the peer
    ErrAuthRefused = 1006,      // the server refused the login name or the communication password
    ErrServerUnverified = 1007, // the server did not prove that it knows the password
    ErrProtocol = 1008,         // the peer broke the framing or the handshake
    ErrNotConnected = 1009,     // send or wait while the link is down
    ErrQueueFull = 1010,        // the send queue holds send_queue_size messages
    ErrAnswerTimeout = 1011,    // ReceiveAnswer: no answer in time
    ErrBadHandle = 1012,        // ReceiveAnswer: not a waited handle of this connection
    ErrBadMessage = 1013,       // SendRequest: bytes that are not a serialized message
    ErrWrongThread = 1014,      // a waiting call made on the library's own thread
    ErrLinkLost = 1015,         // the link went down (peer closed, heartbeats lost)
    ErrSafeLevel = 1016,        // client and server disagree on the safe level
};

// One configuration: sections "k3sdk" (servers, login_name, lang, send_queue_size,
// heartbeat_time), "safe" (safe_level, comm_pwd, cert_file, cert_pwd) and "proxy"
// (proxy_type, ip, port, user_name, password). Texts are bytes as the client sends them
// (GBK). heartbeat_time is in seconds and may have decimals ("0.2").
class IConfigInterface {
public:
    virtual ~IConfigInterface() = default;
    virtual int SetStringValue(const char* section, const char* key, const char* value) = 0;
    virtual int SetIntValue(const char* section, const char* key, int value) = 0;
    // "" when not set.
    virtual const char* GetStringValue(const char* section, const char* key) const = 0;
    // The value as a decimal number; defaultValue when not set or not a number.
    virtual int GetIntValue(const char* section, const char* key, int defaultValue) const = 0;
};

// One tag of a message. Reading a tag that the message does not carry gives 0, "" or an
// empty value; setting it adds the tag. Pointers stay valid until the item is set again
// or the message is parsed anew or deleted.
class IESBMessageItem {
public:
    virtual ~IESBMessageItem() = default;
    virtual const char* GetString() const = 0; // integers as decimal text
    virtual int GetInt() const = 0;            // decimal text as a number, else 0
    virtual const char* GetRaw(int* length) const = 0;
    virtual void SetString(const char* text) = 0;
    virtual void SetInt(int value) = 0;
    virtual void SetRaw(const void* bytes, int length) = 0;
    virtual bool IsPresent() const = 0;
};

class IESBMessage {
public:
    virtual ~IESBMessage() = default;
    // The item of a tag; owned by the message, never null.
    virtual IESBMessageItem* GetItem(int tag) = 0;
    // Replaces the content with a serialized message; false (content empty) when the bytes
    // are not a whole well-formed message.
    virtual bool ParseBuffer(const void* bytes, int length) = 0;
    // The serialized message; valid until the message changes.
    virtual const char* GetBuffer(int* length) = 0;
    // Empties the message and makes it a request of the function number.
    virtual void PrepareRequest(int functionNo) = 0;
    // Turns a received request into its answer: keeps the correlation and tags 5 and 12.
    virtual void ChangeToAnswer() = 0;
    virtual bool IsRequest() const = 0;
    virtual bool IsAnswer() const = 0;
    virtual bool IsPush() const = 0;
    virtual unsigned Correlation() const = 0;
};

class IConnectionInterface;

// Implemented by the client; called on the connection's own thread (see above).
class ICallbackInterface {
public:
    virtual ~ICallbackInterface() = default;
    virtual void OnConnected(IConnectionInterface* connection) = 0;
    // Only for a link that was up: peer closed, heartbeats lost, or Close. Never for a
    // Connect that failed.
    virtual void OnClosed(IConnectionInterface* connection) = 0;
    // Answers that were not waited for, pushes and requests the server starts. handle is the
    // correlation of the message (the SendRequest handle for an answer); bytes are one
    // serialized message, valid during the call.
    virtual void OnReceived(IConnectionInterface* connection, int handle, const void* bytes, int length) = 0;
    // After the OnReceived calls of one read, before the library thread waits for more
    // bytes (and before OnClosed): a callback may gather what those calls give and hand it
    // on here in one piece.
    virtual void OnReceivedAll(IConnectionInterface* connection) { (void)connection; }
};

class IConnectionInterface {
public:
    virtual ~IConnectionInterface() = default;
    // 0 accepted. Attaching the same callback again is accepted; another replaces it.
    virtual int AttachCallback(ICallbackInterface* callback) = 0;
    // Opens the link (proxy, TLS, handshake) within timeoutMs. 0 when ready; else the error
    // code, also kept for GetLastErrorCode. Connecting a ready link returns 0.
    virtual int Connect(int timeoutMs) = 0;
    // Closes the link and returns once OnClosed (when it was up) has returned.
    virtual int Close() = 0;
    // Queues one serialized message (mode SendWaited or SendNoWait). Gives the handle (> 0)
    // that its answer will carry, or 0 when not sent (GetLastErrorCode says why). A message
    // prepared as an answer keeps its correlation and is sent as it is.
    virtual int SendRequest(const void* bytes, int length, int mode) = 0;
    // Waits up to timeoutMs for the answer of a waited send. 0 with the whole serialized
    // answer in answer; else the error code. After a time-out the answer is dropped when
    // it comes.
    virtual int ReceiveAnswer(int handle, std::string& answer, int timeoutMs) = 0;
    virtual int GetStatus() = 0;
    // English text of the code ("lang" 1033), with the detail of the latest failure when
    // code is that failure's. Valid until the calling thread asks again.
    virtual const char* GetErrorText(int code) = 0;
    virtual int GetLastErrorCode() = 0;
};

} // namespace k3sdk

extern "C++" {
K3SDK_API std::unique_ptr<k3sdk::IConfigInterface> NewConfig();
// The connection takes a copy of the configuration.
K3SDK_API std::unique_ptr<k3sdk::IConnectionInterface> NewConnection(const k3sdk::IConfigInterface& config);
K3SDK_API std::unique_ptr<k3sdk::IESBMessage> NewESBMessage();
}
