// Hostile HTTP replies (status line, headers and body as the client reads them) through
// HttpClient: a server on 127.0.0.1 answers each request with the input's bytes and closes.
// The callback runs once; a success is a 2xx with a body within the cap; a failure says why.
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Engine.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/HttpRequest.h"
#include "engine/platform/HttpResponse.h"
#include "tests/fuzz/FuzzEnvironment.h"
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

namespace {

constexpr std::uint64_t kCap = 64 * 1024;

// Answers every connection, each on a thread of its own (a connection the client keeps in its
// cache must not hold up the next one), with the reply of the moment.
class ReplyServer {
public:
    bool start() {
        _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (_fd < 0 || ::bind(_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(_fd, 16) != 0 ||
            ::getsockname(_fd, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return false;
        _port = ntohs(a.sin_port);
        std::thread([this] { serve(); }).detach();
        return true;
    }
    void setReply(std::string reply) {
        std::lock_guard lock(_mutex);
        _reply = std::move(reply);
    }
    int port() const { return _port; }
    // Until every connection has been answered and closed by the client (bounded).
    bool waitUntilIdle() {
        std::unique_lock lock(_mutex);
        return _closed.wait_for(lock, std::chrono::seconds(5), [this] { return _open == 0; });
    }

private:
    void serve() {
        for (;;) {
            const int c = ::accept4(_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            {
                std::lock_guard lock(_mutex);
                ++_open;
            }
            std::thread([this, c] {
                answer(c);
                std::lock_guard lock(_mutex);
                --_open;
                _closed.notify_all();
            }).detach();
        }
    }
    void answer(int c) {
        // The request ends with an empty line (GET, no body).
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = ::recv(c, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            request.append(buffer, std::size_t(got));
        }
        std::string reply;
        {
            std::lock_guard lock(_mutex);
            reply = _reply;
        }
        for (std::size_t sent = 0; sent < reply.size();) {
            const ssize_t n = ::send(c, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += std::size_t(n);
        }
        ::shutdown(c, SHUT_WR);
        while (::recv(c, buffer, sizeof buffer, 0) > 0) {
        }
        ::close(c);
    }
    int _fd = -1;
    int _port = 0;
    std::mutex _mutex;
    std::condition_variable _closed;
    int _open = 0;
    std::string _reply;
};

// Never destroyed: its threads run until the process ends, and exit must not free what they use.
ReplyServer& server() {
    static ReplyServer* s = new ReplyServer();
    return *s;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    FUZZ_CHECK(server().start());
    // Every URL a reply may redirect to goes to the local server as the proxy: no input can
    // send traffic to another address.
    const std::string proxy = "http://127.0.0.1:" + std::to_string(server().port());
    for (const char* name : {"http_proxy", "HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"})
        setenv(name, proxy.c_str(), 1);
    for (const char* name : {"NO_PROXY", "no_proxy"})
        unsetenv(name);
    qx::HttpClient* client = qx::HttpClient::getInstance();
    client->setTimeoutForConnect(2);
    client->setTimeoutForTotal(4);
    client->setLowSpeedLimit(1, 2);
    client->setMaxResponseBytes(kCap);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    server().setReply(std::string(reinterpret_cast<const char*>(data), size));
    struct Seen {
        int calls = 0;
        bool succeed = false;
        long code = 0;
        qx::HttpResponse::Error error = qx::HttpResponse::Error::None;
        std::string errorText;
        std::size_t bodyBytes = 0;
        std::vector<std::string> headers;
    };
    auto seen = std::make_shared<Seen>();
    qx::HttpRequest* request = qx::HttpRequest::create();
    request->setUrl("http://127.0.0.1:" + std::to_string(server().port()) + "/fuzz");
    request->setHeaders({"X-Fuzz: 1"});
    request->setResponseCallback([seen](qx::HttpClient*, qx::HttpResponse* response) {
        ++seen->calls;
        seen->succeed = response->isSucceed();
        seen->code = response->getResponseCode();
        seen->error = response->getError();
        seen->errorText = response->getErrorBuffer();
        seen->bodyBytes = response->getResponseData().size();
        seen->headers = response->getResponseHeaders();
        (void)response->getResponseHeader("content-type");
        (void)response->getResponseHeader("");
    });
    qx::HttpClient* client = qx::HttpClient::getInstance();
    client->send(request);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (seen->calls == 0) {
        FUZZ_CHECK(std::chrono::steady_clock::now() < giveUp);
        qx::Engine::getInstance()->stepFrame(0.016f);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    qx::Engine::getInstance()->stepFrame(0.016f);
    FUZZ_CHECK(seen->calls == 1);
    FUZZ_CHECK(client->pendingCount() == 0);
    FUZZ_CHECK(seen->bodyBytes <= kCap);
    if (seen->succeed) {
        FUZZ_CHECK(seen->error == qx::HttpResponse::Error::None && seen->errorText.empty());
        FUZZ_CHECK(seen->code >= 200 && seen->code <= 299);
    } else {
        FUZZ_CHECK(seen->error != qx::HttpResponse::Error::None && !seen->errorText.empty());
    }
    if (seen->error == qx::HttpResponse::Error::Http) FUZZ_CHECK(seen->code >= 100 && seen->code <= 999);
    // The last response's headers, its status line first ("HTTP/" in any case, as curl reads it).
    if (!seen->headers.empty()) {
        std::string start = seen->headers.front().substr(0, 5);
        for (char& c : start)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        FUZZ_CHECK(start == "HTTP/");
        for (std::size_t i = 1; i < seen->headers.size(); ++i) {
            std::string other = seen->headers[i].substr(0, 5);
            for (char& c : other)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            FUZZ_CHECK(other != "HTTP/");
        }
    }
    // Nothing of this input outlives it: the client's cached connections close, and with them
    // the server's threads.
    client->shutdown();
    FUZZ_CHECK(server().waitUntilIdle());
    qx::AutoreleasePool::drain();
    return 0;
}
