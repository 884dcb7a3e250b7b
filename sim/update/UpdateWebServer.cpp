/*
 * Runs two local HTTP peers on threads of their own: a file server with switchable faults, and a
 * server that breaks off inside the response header. The file server's handler reads the requested
 * file whole, takes a copy of the fault settings and then picks a normal, damaged, range-ignoring
 * or cut answer. Handlers run on the HTTP library's threads while setFault() and requests() are
 * called from outside, so a mutex guards what they share. start() has to come before baseUrl(),
 * which needs the bound port. Both destructors end and join their thread before the state it uses
 * goes away.
 */
#include "UpdateWebServer.h"

#include <QFile>
#include <httplib.h>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace sim {

namespace {

// A request path is served only when every segment stays below the folder.
bool safeRelative(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos)
        return false;
    size_t start = 0;
    // The bound includes path.size() so that a trailing slash is seen: "a/" gives "a", then an
    // empty segment at start = 2, which is refused.
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool endsWithZzip(const std::string& path) {
    return path.size() >= 5 &&
           QString::fromStdString(path.substr(path.size() - 5)).compare(".zzip", Qt::CaseInsensitive) == 0;
}

} // namespace

struct UpdateWebServer::Impl {
    QString folder;
    // Declared before the reference below, which the constructor binds to *owned; members are
    // initialized in declaration order.
    std::unique_ptr<httplib::Server> owned;
    httplib::Server& server;
    explicit Impl(std::unique_ptr<httplib::Server> s) : owned(std::move(s)), server(*owned) {}
    std::thread thread;
    // Set when the listen loop returns, so that start() does not wait forever for a loop that
    // ended at once.
    std::atomic<bool> ended{false};
    // Guards the fault settings and the request list below.
    mutable std::mutex mutex;
    Fault fault = Fault::None;
    std::string faultFile;
    long long dropAfter = 0;
    std::vector<Request> requests;
};

namespace {
// Unusable certificate or key files do not fail here; start() finds out through is_valid().
std::unique_ptr<httplib::Server> makeServer(const QString& certificateFile, const QString& keyFile) {
    if (certificateFile.isEmpty())
        return std::make_unique<httplib::Server>();
    return std::make_unique<httplib::SSLServer>(certificateFile.toLocal8Bit().constData(),
                                                keyFile.toLocal8Bit().constData());
}
} // namespace

UpdateWebServer::UpdateWebServer(QString folder, const QString& certificateFile, const QString& keyFile)
    : impl_(std::make_unique<Impl>(makeServer(certificateFile, keyFile))), tls_(!certificateFile.isEmpty()) {
    impl_->folder = std::move(folder);
    // The handlers keep this raw pointer. It stays valid for them because the server that holds
    // them is itself part of Impl.
    Impl* impl = impl_.get();

    impl->server.set_logger([impl](const httplib::Request& req, const httplib::Response&) {
        std::lock_guard lock(impl->mutex);
        impl->requests.push_back({req.method, req.path, req.get_header_value("Range")});
    });

    // httplib sends HEAD requests through this handler too, hence the method tests below. The
    // captured path has no leading slash, the form setFault() expects.
    impl->server.Get(R"(/(.*))", [impl](const httplib::Request& req, httplib::Response& res) {
        const std::string path = req.matches[1];
        if (!safeRelative(path)) {
            res.status = 404;
            return;
        }
        QFile file(impl->folder + u'/' + QString::fromStdString(path));
        if (!file.open(QIODevice::ReadOnly)) {
            res.status = 404;
            return;
        }
        const QByteArray bytes = file.readAll();
        Fault fault;
        std::string faultFile;
        long long dropAfter;
        {
            // Copied under the lock, so that one answer uses one consistent setting and the lock
            // is not held while the body is built.
            std::lock_guard lock(impl->mutex);
            fault = impl->fault;
            faultFile = impl->faultFile;
            dropAfter = impl->dropAfter;
        }
        // Without a named file the fault spares update.txt, so a client can still read the list
        // and reach the faulty download. A named file must match exactly, including case.
        const bool hit = faultFile.empty() ? endsWithZzip(path) : faultFile == path;
        const char* type = endsWithZzip(path) ? "application/octet-stream" : "text/plain";
        std::string body(bytes.constData(), size_t(bytes.size()));

        if (hit && fault == Fault::CorruptZzip && !body.empty()) {
            // Same size, but no longer a zlib stream.
            for (size_t i = 0; i < std::min<size_t>(body.size(), 4); ++i)
                body[i] = char(~body[i]);
        }
        if (hit && fault == Fault::NoContentRange && req.method == "GET") {
            // A server that ignores Range: the whole file, status 200.
            auto shared = std::make_shared<std::string>(std::move(body));
            res.status = 200;
            res.set_content_provider(
                shared->size(), type, [shared](size_t offset, size_t length, httplib::DataSink& sink) {
                    sink.write(shared->data() + offset, std::min(length, shared->size() - offset));
                    return true;
                });
            // httplib looks at the ranges again after the handler; left in place, they would make
            // it send just the part asked for.
            const_cast<httplib::Request&>(req).ranges.clear();
            return;
        }
        if (hit && fault == Fault::DropMidFile && req.method == "GET") {
            auto shared = std::make_shared<std::string>(std::move(body));
            // The cut counts from the start of the file, also for ranged requests. With 100 bytes
            // and a cut at 40, a full GET gets 40 bytes, a range from 10 gets 30 and a range from
            // 60 gets none.
            const size_t cut = size_t(std::max<long long>(0, dropAfter));
            res.set_content_provider(
                shared->size(), type, [shared, cut](size_t offset, size_t length, httplib::DataSink& sink) {
                    if (offset >= cut)
                        return false; // the connection ends here
                    // cut - offset cannot wrap, as offsets at or past the cut have returned above.
                    const size_t n = std::min({length, shared->size() - offset, cut - offset});
                    sink.write(shared->data() + offset, n);
                    return true;
                });
            return;
        }
        // httplib applies a Range header to this body itself, so a damaged file can be fetched in
        // parts too.
        res.set_content(std::move(body), type);
    });
}

UpdateWebServer::~UpdateWebServer() {
    stop();
}

bool UpdateWebServer::start(int port) {
    if (!impl_->server.is_valid())
        return false;
    if (port == 0)
        port_ = impl_->server.bind_to_any_port("127.0.0.1");
    else
        port_ = impl_->server.bind_to_port("127.0.0.1", port) ? port : 0;
    // Binding is done before the thread starts, so a port in use is reported to the caller and
    // port_ is already final when the loop runs.
    if (port_ <= 0)
        return false;
    impl_->thread = std::thread([this] {
        impl_->server.listen_after_bind();
        impl_->ended = true;
    });
    // Connections queue on the bound socket already; stop() needs the loop running.
    while (!impl_->server.is_running() && !impl_->ended)
        std::this_thread::yield();
    return true;
}

void UpdateWebServer::stop() {
    // Makes a second call, or one without a successful start(), do nothing.
    if (impl_->thread.joinable()) {
        impl_->server.stop();
        impl_->thread.join();
    }
}

QString UpdateWebServer::baseUrl() const {
    return QStringLiteral("%1://127.0.0.1:%2/")
        .arg(tls_ ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(port_);
}

void UpdateWebServer::setFault(Fault fault, const QString& fileName, long long dropAfter) {
    // Requests that have already copied the settings finish with the old fault.
    std::lock_guard lock(impl_->mutex);
    impl_->fault = fault;
    impl_->faultFile = fileName.toStdString();
    impl_->dropAfter = dropAfter;
}

std::vector<UpdateWebServer::Request> UpdateWebServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

void UpdateWebServer::clearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->requests.clear();
}

struct HeaderCutServer::Impl {
    std::thread thread;
    std::atomic<bool> stopping{false};
    // Counted on the server thread and read from others through connections().
    std::atomic<int> connections{0};
};

HeaderCutServer::HeaderCutServer() : impl_(std::make_unique<Impl>()) {}

// The order matters: the flag and shutdown() get the thread out of accept(), join() waits for it,
// and only then is the descriptor closed. Closed earlier, its number could be reused while run()
// still accepts on it.
HeaderCutServer::~HeaderCutServer() {
    impl_->stopping = true;
    if (listenFd_ >= 0)
        ::shutdown(listenFd_, SHUT_RDWR);
    if (impl_->thread.joinable())
        impl_->thread.join();
    if (listenFd_ >= 0)
        ::close(listenFd_);
}

bool HeaderCutServer::start() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The system picks a free port; getsockname() below reads back which one.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    // On failure the descriptor stays in listenFd_ for the destructor to close.
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 8) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return false;
    port_ = ntohs(addr.sin_port);
    impl_->thread = std::thread([this] { run(); });
    return true;
}

int HeaderCutServer::connections() const {
    return impl_->connections;
}

// Handles one connection at a time; later ones wait in the listen queue.
void HeaderCutServer::run() {
    while (!impl_->stopping) {
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0)
            return;
        ++impl_->connections;
        // Read the request up to its empty line, answer half a header, hang up.
        std::string request;
        char buffer[1024];
        // Searches all the text so far, because the empty line may be split between two reads.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, size_t(n));
        }
        static const char partial[] = "HTTP/1.1 200 OK\r\nContent-Len";
        // MSG_NOSIGNAL keeps a client that has already hung up from raising SIGPIPE, which by
        // default ends the process. The terminating NUL is not sent.
        [[maybe_unused]] ssize_t sent = ::send(fd, partial, sizeof partial - 1, MSG_NOSIGNAL);
        ::close(fd);
    }
}

} // namespace sim
