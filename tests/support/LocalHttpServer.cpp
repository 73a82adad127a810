/*
 * Serves HTTP/1.1 over loopback sockets, through OpenSSL when a TLS context is set, with one
 * thread that accepts and one more for each connection. A connection thread reads a single
 * request, hands it to the test's handler together with a Connection to answer through, then
 * closes the socket. While the threads run, _mutex guards the stop flag, the set of open sockets
 * and the thread list. stop() sets the flag, shuts the sockets down to unblock their threads and
 * joins them. The port in url() is known only after start() has succeeded.
 */
#include "tests/support/LocalHttpServer.h"
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qx::test {

namespace {

constexpr std::size_t kMaxRequestHead = 64 * 1024;
constexpr std::size_t kMaxRequestBody = 16 * 1024 * 1024;

const char* reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    // Any other status still needs some phrase in the status line; clients go by the number.
    default:
        return "Status";
    }
}

} // namespace

std::string LocalHttpServer::Request::header(const std::string& name) const {
    // HTTP header names ignore case, hence strcasecmp. A header sent with an empty value gives the
    // same result as an absent one.
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    return {};
}

LocalHttpServer::LocalHttpServer(Handler handler) : _handler(std::move(handler)) {
    // A client that hangs up must not kill the test process on the next write.
    std::signal(SIGPIPE, SIG_IGN);
}

LocalHttpServer::LocalHttpServer(Handler handler, const TlsIdentity& identity) : LocalHttpServer(std::move(handler)) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) return;
    BIO* certBio = BIO_new_mem_buf(identity.certificatePem.data(), static_cast<int>(identity.certificatePem.size()));
    BIO* keyBio = BIO_new_mem_buf(identity.privateKeyPem.data(), static_cast<int>(identity.privateKeyPem.size()));
    X509* cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
    EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    bool ok = cert && key && SSL_CTX_use_certificate(ctx, cert) == 1 && SSL_CTX_use_PrivateKey(ctx, key) == 1;
    // The context holds its own references to the certificate and key, so the local ones are
    // released on success and failure alike. These free functions accept null.
    X509_free(cert);
    EVP_PKEY_free(key);
    BIO_free(certBio);
    BIO_free(keyBio);
    if (!ok) {
        SSL_CTX_free(ctx);
        return;
    }
    _sslContext = ctx;
}

LocalHttpServer::~LocalHttpServer() {
    // Joins the connection threads first, because they create their SSL objects from _sslContext.
    stop();
    if (_sslContext) SSL_CTX_free(static_cast<SSL_CTX*>(_sslContext));
}

bool LocalHttpServer::start() {
    if (_listenFd >= 0) return true;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    // Port 0 lets the kernel pick a free port, and getsockname() writes the chosen one back into
    // addr.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return false;
    }
    // Set before the thread starts, because acceptLoop() reads the descriptor without taking the
    // lock.
    _listenFd = fd;
    _port = ntohs(addr.sin_port);
    _stopping = false;
    _acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

// Must not be called from a handler: it joins the connection threads, and a thread cannot join
// itself.
void LocalHttpServer::stop() {
    {
        std::lock_guard lock(_mutex);
        // Covers a server that never started and a second call after the first has finished.
        if (_stopping || _listenFd < 0) return;
        _stopping = true;
        // Wakes accept() and every blocked read or write.
        ::shutdown(_listenFd, SHUT_RDWR);
        // The sockets are shut down but not closed here: serve() still uses each descriptor and
        // closes it itself.
        for (int fd : _openFds)
            ::shutdown(fd, SHUT_RDWR);
    }
    _stopped.notify_all();
    // Joined before the list is taken below, so no connection thread can be added after the swap.
    if (_acceptThread.joinable()) _acceptThread.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(_mutex);
        // The threads are moved out under the lock but joined without it: serve() needs _mutex to
        // remove its socket, so joining with the lock held would deadlock.
        threads.swap(_connectionThreads);
    }
    for (auto& t : threads)
        t.join();
    ::close(_listenFd);
    // Marks the server as stopped, so that start() opens a new socket instead of returning early.
    _listenFd = -1;
}

std::string LocalHttpServer::url(const std::string& path) const {
    return std::string(_sslContext ? "https" : "http") + "://127.0.0.1:" + std::to_string(_port) + path;
}

void LocalHttpServer::acceptLoop() {
    for (;;) {
        // Blocks without the lock, which leaves stop() and the connection threads free to take it.
        int fd = ::accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        std::lock_guard lock(_mutex);
        // Checked under the same lock that stop() holds while it shuts sockets down. A socket
        // accepted around that moment is either already in _openFds and shut down there, or closed
        // here.
        if (_stopping) {
            if (fd >= 0) ::close(fd);
            return;
        }
        if (fd < 0) {
            // These two errors concern a single attempt, so accepting goes on; other errors end
            // the loop.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        _openFds.insert(fd);
        // A finished thread stays in this list until stop() joins it.
        _connectionThreads.emplace_back([this, fd] { serve(fd); });
    }
}

void LocalHttpServer::serve(int fd) {
    SSL* ssl = nullptr;
    bool ok = true;
    if (_sslContext) {
        ssl = SSL_new(static_cast<SSL_CTX*>(_sslContext));
        // The handshake runs on the connection's own thread, so a slow client does not hold up
        // accepting others.
        ok = ssl && SSL_set_fd(ssl, fd) == 1 && SSL_accept(ssl) == 1;
        if (!ok) ++_failedHandshakes;
        ERR_clear_error();
    }
    // Returns a positive count, or -1 for both end of stream and error, so callers need only one
    // test.
    auto readSome = [&](char* buffer, std::size_t size) -> long {
        if (ssl) {
            int n = SSL_read(ssl, buffer, static_cast<int>(size));
            return n > 0 ? n : -1;
        }
        for (;;) {
            ssize_t n = ::recv(fd, buffer, size, 0);
            if (n < 0 && errno == EINTR) continue;
            return n > 0 ? static_cast<long>(n) : -1;
        }
    };

    Request request;
    std::string data;
    std::size_t headEnd = std::string::npos;
    char buffer[16 * 1024];
    while (ok && headEnd == std::string::npos) {
        long n = readSome(buffer, sizeof buffer);
        // The size is tested before the append, so the data can pass the limit by up to one
        // buffer.
        if (n <= 0 || data.size() > kMaxRequestHead) {
            ok = false;
            break;
        }
        data.append(buffer, static_cast<std::size_t>(n));
        // Searches all data so far, which finds an end marker split between two reads.
        headEnd = data.find("\r\n\r\n");
    }
    if (ok) {
        std::string head = data.substr(0, headEnd);
        std::size_t lineEnd = head.find("\r\n");
        std::string requestLine = head.substr(0, lineEnd);
        std::size_t sp1 = requestLine.find(' ');
        std::size_t sp2 = requestLine.find(' ', sp1 == std::string::npos ? 0 : sp1 + 1);
        ok = sp1 != std::string::npos && sp2 != std::string::npos;
        if (ok) {
            request.method = requestLine.substr(0, sp1);
            // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6
            // characters from index 4.
            request.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
        }
        std::size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (ok && pos < head.size()) {
            std::size_t end = head.find("\r\n", pos);
            // The head was cut before its final blank line, so its last header has no line end of
            // its own. pos then passes head.size() and the loop ends.
            if (end == std::string::npos) end = head.size();
            std::string line = head.substr(pos, end - pos);
            pos = end + 2;
            std::size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            // Drops the spaces after the colon: in "Host: a" the value starts at index 6.
            std::size_t valueStart = line.find_first_not_of(' ', colon + 1);
            request.headers.emplace_back(line.substr(0, colon),
                                         valueStart == std::string::npos ? std::string() : line.substr(valueStart));
        }
        // The read that completed the head may already have brought part of the body.
        request.body = data.substr(headEnd + 4);
        std::size_t length = 0;
        std::string lengthText = request.header("Content-Length");
        // A missing or non-numeric length counts as 0 and gives an empty body.
        if (!lengthText.empty()) length = std::strtoull(lengthText.c_str(), nullptr, 10);
        if (length > kMaxRequestBody) ok = false;
        while (ok && request.body.size() < length) {
            long n = readSome(buffer, sizeof buffer);
            if (n <= 0)
                ok = false;
            else
                request.body.append(buffer, static_cast<std::size_t>(n));
        }
        // Cuts off bytes received beyond the declared length.
        if (ok) request.body.resize(length);
    }
    if (ok) {
        ++_requests;
        Connection connection(*this, fd, ssl);
        _handler(request, connection);
    }
    {
        std::lock_guard lock(_mutex);
        // Removed before the descriptor is closed. The kernel may reuse the number at once, and
        // stop() could otherwise shut down an unrelated socket.
        _openFds.erase(fd);
    }
    if (ssl) {
        // A single call sends the closing alert without waiting for the peer's.
        SSL_shutdown(ssl);
        SSL_free(ssl);
        ERR_clear_error();
    }
    ::close(fd);
}

bool LocalHttpServer::Connection::send(const std::string& bytes) {
    if (stopping()) return false;
    std::size_t sent = 0;
    // One write may take only part of the data, so this goes on from sent until all of it is out.
    while (sent < bytes.size()) {
        long n;
        if (_ssl) {
            int r = SSL_write(static_cast<SSL*>(_ssl), bytes.data() + sent, static_cast<int>(bytes.size() - sent));
            n = r > 0 ? r : -1;
            if (r <= 0) ERR_clear_error();
        } else {
            // MSG_NOSIGNAL turns a hang-up into an error here; SSL_write has no such flag and
            // relies on SIGPIPE being ignored.
            n = ::send(_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
        }
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool LocalHttpServer::Connection::sendResponse(int status, const std::string& body,
                                               const std::vector<std::string>& headers) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
    // Callers pass headers without line ends, as these are added here.
    for (const std::string& h : headers)
        head += h + "\r\n";
    head += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    return send(head + body);
}

bool LocalHttpServer::Connection::sleepFor(double seconds) {
    std::unique_lock lock(_server._mutex);
    // wait_for returns the value of _stopping, hence the negation: true after the full time, false
    // on a stop, even one that came before the call. The wait releases _mutex, so other
    // connections can go on.
    return !_server._stopped.wait_for(lock, std::chrono::duration<double>(seconds),
                                      [this] { return _server._stopping; });
}

// Takes _mutex, which is not recursive, so neither this nor send() may be called with it held.
bool LocalHttpServer::Connection::stopping() const {
    std::lock_guard lock(_server._mutex);
    return _server._stopping;
}

} // namespace qx::test
