#pragma once
// A small threaded HTTP/1.1 server on 127.0.0.1 for tests, plain or TLS: the test gives a
// handler that answers each request however it likes (properly, slowly, never, forever).
// One thread per connection; every connection is closed after its handler returns.
// stop() (or the destructor) wakes handlers that wait or sleep, closes every connection
// and joins all threads.
#include "tests/support/TlsIdentity.h"
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qx::test {

class LocalHttpServer {
public:
    struct Request {
        std::string method;
        std::string target; // path and query as sent
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        // The first header of that name (any case); empty when absent.
        std::string header(const std::string& name) const;
    };

    class Connection {
    public:
        // Raw bytes; false once the peer has gone or the server stops.
        bool send(const std::string& bytes);
        // A whole response with Content-Length and "Connection: close".
        bool sendResponse(int status, const std::string& body, const std::vector<std::string>& headers = {});
        // Sleeps, waking early when the server stops; false when it stops.
        bool sleepFor(double seconds);
        bool stopping() const;

    private:
        friend class LocalHttpServer;
        Connection(LocalHttpServer& server, int fd, void* ssl) : _server(server), _fd(fd), _ssl(ssl) {}
        LocalHttpServer& _server;
        int _fd;
        void* _ssl; // SSL*, null for plain HTTP
    };
    using Handler = std::function<void(const Request&, Connection&)>;

    // Plain HTTP.
    explicit LocalHttpServer(Handler handler);
    // HTTPS with that identity.
    LocalHttpServer(Handler handler, const TlsIdentity& identity);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // Listens on an ephemeral port of 127.0.0.1; false when that failed.
    bool start();
    void stop();
    int port() const { return _port; }
    // "http://127.0.0.1:<port><path>" (https for a TLS server).
    std::string url(const std::string& path) const;
    // Requests read completely so far.
    int requestCount() const { return _requests.load(); }
    // TLS handshakes that failed (the client refused the certificate, for example).
    int failedHandshakes() const { return _failedHandshakes.load(); }

private:
    void acceptLoop();
    void serve(int fd);

    Handler _handler;
    void* _sslContext = nullptr; // SSL_CTX*
    int _listenFd = -1;
    int _port = 0;
    std::thread _acceptThread;
    mutable std::mutex _mutex;
    std::condition_variable _stopped;
    bool _stopping = false;
    std::set<int> _openFds;
    std::vector<std::thread> _connectionThreads;
    std::atomic<int> _requests{0};
    std::atomic<int> _failedHandshakes{0};
};

} // namespace qx::test
