#include "engine/platform/HttpClient.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/platform/HttpRequest.h"
#include "engine/platform/HttpResponse.h"
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <curl/curl.h>

namespace qx {

namespace {

constexpr std::size_t kMaxHeaderBytes = 256 * 1024;

bool startsWithNoCase(const std::string& s, const char* prefix) {
    std::size_t n = std::char_traits<char>::length(prefix);
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

long toMilliseconds(double seconds) { return std::max(1L, std::lround(seconds * 1000.0)); }

// scheme://host[:port] of a URL, for messages: paths and queries may carry keys.
std::string originOf(const std::string& url) {
    std::size_t start = url.find("://");
    if (start == std::string::npos) return "(bad URL)";
    start += 3;
    std::size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (std::size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    return url.substr(0, start) + authority;
}

const char* methodName(HttpRequest::Type type) {
    switch (type) {
    case HttpRequest::Type::Get:
        return "GET";
    case HttpRequest::Type::Post:
        return "POST";
    case HttpRequest::Type::Put:
        return "PUT";
    case HttpRequest::Type::Delete:
        return "DELETE";
    }
    return "GET";
}

bool isTlsFailure(CURLcode rc) {
    switch (rc) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED:
        return true;
    default:
        return false;
    }
}

} // namespace

struct HttpClient::Job {
    HttpRequest* request = nullptr; // one reference, taken and dropped on the main thread
    // Copied at send(): the worker never touches the request itself.
    HttpRequest::Type type = HttpRequest::Type::Get;
    std::string url;
    std::string body;
    std::vector<std::string> headers;
    Settings settings;

    // Result.
    long code = -1;
    std::vector<char> data;
    std::vector<std::string> responseHeaders;
    HttpResponse::Error error = HttpResponse::Error::None;
    std::string errorText;

    // Transfer state, worker only.
    CURL* curl = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    std::size_t headerBytes = 0;
    bool tooLarge = false;
    bool tooSlow = false;
    bool cancelled = false;
    bool windowStarted = false;
    std::chrono::steady_clock::time_point windowStart;
    curl_off_t windowBytes = 0;
};

namespace {

using Job = HttpClient::Job;

size_t onBody(char* data, size_t size, size_t count, void* user) {
    Job& job = *static_cast<Job*>(user);
    std::size_t n = size * count;
    if (job.data.size() + n > job.settings.maxResponseBytes) {
        job.tooLarge = true;
        return 0; // curl ends the transfer with a write error
    }
    job.data.insert(job.data.end(), data, data + n);
    return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    Job& job = *static_cast<Job*>(user);
    std::size_t n = size * count;
    job.headerBytes += n;
    if (job.headerBytes > kMaxHeaderBytes) {
        job.tooLarge = true;
        return 0;
    }
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    // Every response (redirects, 100 Continue) starts with its status line: keep the last one's.
    if (line.compare(0, 5, "HTTP/") == 0) job.responseHeaders.clear();
    if (!line.empty()) job.responseHeaders.push_back(std::move(line));
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    Job& job = *static_cast<Job*>(user);
    if (job.cancel->load(std::memory_order_relaxed)) {
        job.cancelled = true;
        return 1;
    }
    const auto& s = job.settings;
    if (s.lowSpeedBytesPerSecond <= 0 || s.lowSpeedSeconds <= 0) return 0;
    const auto now = std::chrono::steady_clock::now();
    const curl_off_t moved = downloaded + uploaded;
    if (!job.windowStarted) {
        // Connecting and the TLS handshake have their own time-out; the windows start once
        // the request goes out.
        curl_off_t pretransfer = 0;
        curl_easy_getinfo(job.curl, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
        if (pretransfer <= 0) return 0;
        job.windowStarted = true;
        job.windowStart = now;
        job.windowBytes = moved;
        return 0;
    }
    if (moved < job.windowBytes) {
        // A redirect starts its counters again.
        job.windowStart = now;
        job.windowBytes = moved;
        return 0;
    }
    const double elapsed = std::chrono::duration<double>(now - job.windowStart).count();
    if (elapsed < s.lowSpeedSeconds) return 0;
    if (static_cast<double>(moved - job.windowBytes) < s.lowSpeedBytesPerSecond * s.lowSpeedSeconds) {
        job.tooSlow = true;
        return 1;
    }
    job.windowStart = now;
    job.windowBytes = moved;
    return 0;
}

void perform(CURL* curl, Job& job) {
    using Error = HttpResponse::Error;
    if (!curl) {
        job.error = Error::Network;
        job.errorText = "cannot start a transfer";
        return;
    }
    curl_easy_reset(curl); // keeps the connection and TLS session caches
    job.curl = curl;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const auto& s = job.settings;

    curl_slist* headers = nullptr;
    for (const std::string& h : job.headers)
        headers = curl_slist_append(headers, h.c_str());
    // curl would wait up to a second for "100 Continue" before sending larger bodies.
    headers = curl_slist_append(headers, "Expect:");

    curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    const bool https = startsWithNoCase(job.url, "https://");
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
#else
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS,
                     https ? long(CURLPROTO_HTTPS) : long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, HttpClient::kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, toMilliseconds(s.connectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, toMilliseconds(s.totalTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!s.caBundlePath.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, s.caBundlePath.c_str());
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s.maxResponseBytes));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Quillix/1.0");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &job);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &job);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &job);

    auto sendBody = [&] {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
    };
    switch (job.type) {
    case HttpRequest::Type::Get:
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        break;
    case HttpRequest::Type::Post:
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        sendBody();
        break;
    case HttpRequest::Type::Put:
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
        sendBody();
        break;
    case HttpRequest::Type::Delete:
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE");
        if (!job.body.empty()) sendBody();
        break;
    }

    CURLcode rc = curl_easy_perform(curl);
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    job.code = code > 0 ? code : -1;
    // The handle outlives the job: drop every pointer into it.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    job.curl = nullptr;

    const std::string curlText = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
    if (job.cancelled) {
        job.error = Error::Cancelled;
        job.errorText = "cancelled";
    } else if (job.tooSlow) {
        job.error = Error::TooSlow;
        char text[128];
        std::snprintf(text, sizeof text, "too slow: less than %g bytes/s for %g s", s.lowSpeedBytesPerSecond,
                      s.lowSpeedSeconds);
        job.errorText = text;
    } else if (job.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        job.error = Error::TooLarge;
        job.errorText = "response larger than " + std::to_string(s.maxResponseBytes) + " bytes";
    } else if (rc == CURLE_OK) {
        if (job.code >= 200 && job.code < 300) {
            job.error = Error::None;
        } else {
            job.error = Error::Http;
            job.errorText = "HTTP status " + std::to_string(job.code);
        }
    } else {
        switch (rc) {
        case CURLE_OPERATION_TIMEDOUT:
            job.error = Error::Timeout;
            break;
        case CURLE_UNSUPPORTED_PROTOCOL:
            job.error = Error::RefusedProtocol;
            break;
        case CURLE_TOO_MANY_REDIRECTS:
            job.error = Error::TooManyRedirects;
            break;
        case CURLE_URL_MALFORMAT:
            job.error = Error::InvalidRequest;
            break;
        default:
            job.error = isTlsFailure(rc) ? Error::Tls : Error::Network;
            break;
        }
        job.errorText = curlText;
    }
}

} // namespace

HttpClient* HttpClient::getInstance() {
    // Never destroyed (delivery tasks in the main-thread queue point at it). At exit the
    // workers are stopped and joined, nothing more: exit may come from any thread, and the
    // requests' callbacks may refer to objects already gone. curl (and OpenSSL under it) is
    // initialised first, so that its own exit handlers run after the workers are gone.
    static HttpClient* instance = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        auto* client = new HttpClient();
        std::atexit([] { HttpClient::getInstance()->stopWorkers(); });
        return client;
    }();
    return instance;
}

HttpClient::HttpClient() : _mainThread(std::this_thread::get_id()) {}

void HttpClient::send(HttpRequest* request) {
    QX_ASSERT(request != nullptr, "send of a null request");
    QX_ASSERT(std::this_thread::get_id() == _mainThread, "HttpClient::send from a thread other than the main thread");
    if (!request) return;
    auto job = std::make_unique<Job>();
    request->retain();
    job->request = request;
    job->type = request->getRequestType();
    job->url = request->getUrl();
    if (job->type != HttpRequest::Type::Get) job->body = request->getRequestData();
    job->headers = request->getHeaders();

    if (!startsWithNoCase(job->url, "http://") && !startsWithNoCase(job->url, "https://")) {
        job->error = job->url.find("://") == std::string::npos ? HttpResponse::Error::InvalidRequest
                                                               : HttpResponse::Error::RefusedProtocol;
        job->errorText = "only http:// and https:// URLs are allowed";
    }
    for (const std::string& h : job->headers)
        if (h.find_first_of("\r\n") != std::string::npos || h.find('\0') != std::string::npos) {
            job->error = HttpResponse::Error::InvalidRequest;
            job->errorText = "a header line holds a line break";
        }

    std::lock_guard lock(_mutex);
    if (!_mainQueue) _mainQueue = Engine::getInstance()->getMainThreadQueue();
    job->settings = _settings;
    if (const std::uint64_t cap = request->getMaxResponseBytes(); cap > 0)
        job->settings.maxResponseBytes = std::min(job->settings.maxResponseBytes, cap);
    if (job->error != HttpResponse::Error::None) {
        // Delivered like any other result: callbacks never run inside send().
        _finished.push_back(std::move(job));
        _mainQueue->post([this] { deliverFinished(); });
        return;
    }
    _queued.push_back(std::move(job));
    startWorkersLocked();
    _wake.notify_one();
}

void HttpClient::startWorkersLocked() {
    if (!_workers.empty()) return;
    _cancel = false;
    _stopping = false;
    for (int i = 0; i < kWorkerCount; ++i)
        _workers.emplace_back([this] { workerMain(); });
}

void HttpClient::workerMain() {
    CURL* curl = curl_easy_init();
    for (;;) {
        std::unique_ptr<Job> job;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_queued.empty(); });
            if (_stopping) break;
            job = std::move(_queued.front());
            _queued.pop_front();
            ++_running;
        }
        job->cancel = &_cancel;
        perform(curl, *job);
        {
            std::lock_guard lock(_mutex);
            --_running;
            _finished.push_back(std::move(job));
        }
        _mainQueue->post([this] { deliverFinished(); });
    }
    if (curl) curl_easy_cleanup(curl);
}

void HttpClient::deliverFinished() {
    std::deque<std::unique_ptr<Job>> batch;
    {
        std::lock_guard lock(_mutex);
        batch.swap(_finished);
    }
    for (auto& job : batch) {
        HttpResponse* response = HttpResponse::create(job->request);
        response->setSucceed(job->error == HttpResponse::Error::None);
        response->setResponseCode(job->code);
        response->setResponseData(std::move(job->data));
        response->setResponseHeaders(std::move(job->responseHeaders));
        response->setError(job->error, job->errorText);
        if (job->error != HttpResponse::Error::None && job->error != HttpResponse::Error::Http)
            QX_LOG_ERROR("http", "%s %s%s%s failed: %s", methodName(job->type), originOf(job->url).c_str(),
                         job->request->getTag().empty() ? "" : " tag ", job->request->getTag().c_str(),
                         job->errorText.c_str());
        // A copy: the callback may replace the request's callback while it runs.
        HttpRequest::Callback callback = job->request->getResponseCallback();
        if (callback) callback(this, response);
        job->request->release();
        job->request = nullptr;
    }
}

void HttpClient::releaseJobs(std::deque<std::unique_ptr<Job>>& jobs) {
    for (auto& job : jobs)
        if (job->request) job->request->release();
    jobs.clear();
}

void HttpClient::stopWorkers() {
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
        _cancel = true;
        workers.swap(_workers);
    }
    _wake.notify_all();
    for (std::thread& t : workers)
        t.join();
    std::lock_guard lock(_mutex);
    _stopping = false;
    _cancel = false;
}

void HttpClient::shutdown() {
    QX_ASSERT(std::this_thread::get_id() == _mainThread,
              "HttpClient::shutdown from a thread other than the main thread");
    stopWorkers();
    std::deque<std::unique_ptr<Job>> queued, finished;
    {
        std::lock_guard lock(_mutex);
        queued.swap(_queued);
        finished.swap(_finished);
    }
    releaseJobs(queued);
    releaseJobs(finished);
}

std::size_t HttpClient::pendingCount() const {
    std::lock_guard lock(_mutex);
    return _queued.size() + _running + _finished.size();
}

void HttpClient::setTimeoutForConnect(double seconds) {
    QX_ASSERT(seconds > 0, "connect time-out must be positive");
    if (!(seconds > 0)) return;
    std::lock_guard lock(_mutex);
    _settings.connectTimeoutSeconds = seconds;
}

double HttpClient::getTimeoutForConnect() const {
    std::lock_guard lock(_mutex);
    return _settings.connectTimeoutSeconds;
}

void HttpClient::setTimeoutForTotal(double seconds) {
    QX_ASSERT(seconds > 0, "total time-out must be positive");
    if (!(seconds > 0)) return;
    std::lock_guard lock(_mutex);
    _settings.totalTimeoutSeconds = seconds;
}

double HttpClient::getTimeoutForTotal() const {
    std::lock_guard lock(_mutex);
    return _settings.totalTimeoutSeconds;
}

void HttpClient::setLowSpeedLimit(double bytesPerSecond, double seconds) {
    QX_ASSERT(bytesPerSecond >= 0 && seconds >= 0, "low-speed limit must not be negative");
    std::lock_guard lock(_mutex);
    _settings.lowSpeedBytesPerSecond = std::max(0.0, bytesPerSecond);
    _settings.lowSpeedSeconds = std::max(0.0, seconds);
}

double HttpClient::getLowSpeedBytesPerSecond() const {
    std::lock_guard lock(_mutex);
    return _settings.lowSpeedBytesPerSecond;
}

double HttpClient::getLowSpeedSeconds() const {
    std::lock_guard lock(_mutex);
    return _settings.lowSpeedSeconds;
}

void HttpClient::setMaxResponseBytes(std::uint64_t bytes) {
    std::lock_guard lock(_mutex);
    _settings.maxResponseBytes = bytes;
}

std::uint64_t HttpClient::getMaxResponseBytes() const {
    std::lock_guard lock(_mutex);
    return _settings.maxResponseBytes;
}

void HttpClient::setCaBundlePath(const std::string& path) {
    std::lock_guard lock(_mutex);
    _settings.caBundlePath = path;
}

} // namespace qx
