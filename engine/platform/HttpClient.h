#pragma once
// Asynchronous HTTP(S) on libcurl.
//
// send() (main thread) hands a request to one network thread (started on first use), which
// runs every transfer at once on libcurl's multi interface: no request waits for another,
// however slow, and connections are reused across requests. The callback runs on the main
// thread at the start of a frame, through Engine's MainThreadQueue.
//
// Safety rules that no setting can turn off:
//  - TLS peers and host names are always verified (setCaBundlePath only chooses which
//    authorities are trusted);
//  - only http and https, for the URL and for every redirect; a redirect from https to
//    http is refused too, as it would carry the request in clear text;
//  - at most kMaxRedirects redirects are followed; a redirect to another scheme, host or
//    port goes there without the caller's headers (they may hold keys meant for the first
//    host only);
//  - bodies and header values are never logged.
//
// Limits, for each request on its own (settings apply to requests sent after the change):
//  - connect time-out (default 10 s) and total time-out (default 30 s, redirects included);
//  - low-speed limit: the transfer ends when fewer than limit × time bytes (sent plus
//    received) move during a window of `time` seconds, windows counted from the moment the
//    request has been sent (default 1 byte/s over 10 s);
//  - the body may hold at most the size cap (default 8 MiB, or a request's own smaller cap;
//    also checked against the announced Content-Length before any byte arrives); the headers
//    at most 256 KiB, one header line at most libcurl's 100 KiB.
//
// shutdown() cancels transfers in flight, drops queued requests and undelivered results
// (their callbacks never run) and joins the network thread; a later send() starts it again.
// Results wait in the client until delivered, so when Engine::reset() drops the queue's
// tasks they go out with the next delivery instead (or are dropped by shutdown()).
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qx {

class HttpRequest;
class MainThreadQueue;

class HttpClient {
public:
    // Threads that run transfers (one, for every transfer at once); kept for callers that
    // sized themselves by it.
    static constexpr int kWorkerCount = 1;
    static constexpr long kMaxRedirects = 3;

    // The process's client (created on first use, on the main thread; the workers are
    // stopped at exit).
    static HttpClient* getInstance();

    // Main thread. Takes a reference to the request until its callback has run. A request
    // that cannot be sent (bad URL, bad header line) fails through its callback as well.
    void send(HttpRequest* request);

    // Seconds, > 0 (other values are ignored with an assertion).
    void setTimeoutForConnect(double seconds);
    double getTimeoutForConnect() const;
    void setTimeoutForTotal(double seconds);
    double getTimeoutForTotal() const;
    // bytesPerSecond > 0 and seconds > 0; zero for either switches the check off.
    void setLowSpeedLimit(double bytesPerSecond, double seconds);
    double getLowSpeedBytesPerSecond() const;
    double getLowSpeedSeconds() const;
    // Largest accepted body in bytes.
    void setMaxResponseBytes(std::uint64_t bytes);
    std::uint64_t getMaxResponseBytes() const;
    // A PEM file of the authorities to trust instead of the system's (tests use their own
    // CA); empty goes back to the system store.
    void setCaBundlePath(const std::string& path);

    // Main thread. See the top of the file.
    void shutdown();
    // Requests sent and not yet delivered.
    std::size_t pendingCount() const;

    struct Job;

private:
    struct Settings {
        double connectTimeoutSeconds = 10;
        double totalTimeoutSeconds = 30;
        double lowSpeedBytesPerSecond = 1;
        double lowSpeedSeconds = 10;
        std::uint64_t maxResponseBytes = 8u << 20;
        std::string caBundlePath;
    };

    HttpClient();
    void startNetworkLocked();
    void networkMain(void* multi);
    void stopNetwork();
    void deliverFinished();
    void releaseJobs(std::deque<std::unique_ptr<Job>>& jobs);

    mutable std::mutex _mutex;
    Settings _settings;
    std::deque<std::unique_ptr<Job>> _queued;   // sent, not yet taken by the network thread
    std::deque<std::unique_ptr<Job>> _finished; // done (or dropped at a stop), not yet delivered
    std::size_t _running = 0;
    std::thread _network;
    void* _multi = nullptr; // CURLM*, made before the thread starts and freed after it ends
    bool _stopping = false;
    MainThreadQueue* _mainQueue = nullptr;
    std::thread::id _mainThread;
};

} // namespace qx
