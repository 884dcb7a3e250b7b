#pragma once
// The update web server: serves a folder (Download/update.txt and the ".Zzip" files below
// it) over HTTP/1.1 on 127.0.0.1, answering HEAD and ranged GET requests. It runs on threads
// of its own, so the updater under test may run on the test's thread.

#include <QString>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

class UpdateWebServer {
public:
    enum class Fault {
        None,
        DropMidFile,    // the body of the fault's file ends (connection closed) at an offset
        NoContentRange, // ranged GETs are answered 200 with the whole file, no Content-Range
        CorruptZzip,    // the fault's file (every ".Zzip" when none is named) is served damaged
    };

    struct Request {
        std::string method;
        std::string path;
        std::string range; // the Range header as sent, empty when none
    };

    // With a certificate and key (PEM files) it speaks HTTPS.
    explicit UpdateWebServer(QString folder, const QString& certificateFile = {},
                             const QString& keyFile = {});
    ~UpdateWebServer();
    UpdateWebServer(const UpdateWebServer&) = delete;
    UpdateWebServer& operator=(const UpdateWebServer&) = delete;

    // Listens on port of 127.0.0.1 (0: an ephemeral one); false when it cannot.
    bool start(int port = 0);
    void stop();
    int port() const { return port_; }
    // "http://127.0.0.1:<port>/" ("https://..." with TLS)
    QString baseUrl() const;

    // fileName is the path below the folder, as in the URL ("Download/a.Zzip").
    void setFault(Fault fault, const QString& fileName = {}, long long dropAfter = 0);
    std::vector<Request> requests() const;
    void clearRequests();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
    bool tls_ = false;
};

// A peer that answers every request with the first bytes of a header and then closes:
// the updater must give up on that download at once instead of waiting for its time-out.
class HeaderCutServer {
public:
    HeaderCutServer();
    ~HeaderCutServer();
    HeaderCutServer(const HeaderCutServer&) = delete;
    HeaderCutServer& operator=(const HeaderCutServer&) = delete;

    bool start();
    int port() const { return port_; }
    int connections() const;

private:
    void run();
    int listenFd_ = -1;
    int port_ = 0;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace sim
