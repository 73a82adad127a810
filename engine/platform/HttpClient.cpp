/*
 * Runs HTTP requests on one network thread and hands their results back on the main thread. send()
 * copies a request into a Job and queues it; networkMain gives it a curl handle, drives all
 * transfers through one multi handle, follows redirects itself and turns the outcome into an error
 * kind. Finished jobs go to _finished, and a task posted to the main-thread queue runs
 * deliverFinished, which calls the callbacks. _mutex guards the queues, the running count and the
 * settings, while a job itself needs no lock because one thread holds it at a time. stopNetwork
 * must join the thread before the multi handle is freed.
 */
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

// Bounds the header bytes of a whole request: the count is not reset between redirects, so all
// hops share it. The limit for bodies does not cover headers.
constexpr std::size_t kMaxHeaderBytes = 256 * 1024;

// Only s is lowered, so prefix has to be given in lower case. The cast matters because tolower is
// undefined for negative char values.
bool startsWithNoCase(const std::string& s, const char* prefix) {
    std::size_t n = std::char_traits<char>::length(prefix);
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// At least 1, because curl reads 0 as "no limit of its own" or "use the default": 0.0002 s rounds
// to 0 ms and becomes 1.
long toMilliseconds(double seconds) { return std::max(1L, std::lround(seconds * 1000.0)); }

// scheme://host[:port] of a URL, for messages: paths and queries may carry keys.
std::string originOf(const std::string& url) {
    // The authority ends at the first '/', '?' or '#'. A user and password before the last '@' are
    // cut off, so "u:p@h:81" is logged as "h:81".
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

// Separates certificate and handshake trouble from plain connection failures; classify asks this
// for result codes it has no case for.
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

// One request on its way through the client. send() fills it, the network thread works on it, and
// deliverFinished reads the result. It is passed on by unique_ptr, so its address stays the same
// while curl holds pointers to it and to its buffers.
struct HttpClient::Job {
    HttpRequest* request = nullptr; // one reference, taken and dropped on the main thread
    // Copied at send(): the network thread never touches the request itself.
    HttpRequest::Type type = HttpRequest::Type::Get;
    // The address as first asked for. It stays unchanged during redirects, and messages name its
    // origin; currentUrl is the one that moves.
    std::string url;
    std::string body;
    std::vector<std::string> headers;
    // A snapshot taken in send(), so the client's setters affect later requests and not this one.
    Settings settings;

    // Result.
    long code = -1;
    std::vector<char> data;
    std::vector<std::string> responseHeaders;
    HttpResponse::Error error = HttpResponse::Error::None;
    std::string errorText;

    // Transfer state, network thread only.
    CURL* curl = nullptr;
    // curl keeps the pointer and does not copy the list, so it must outlive the transfer that uses
    // it.
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::string currentUrl;    // of this hop
    bool callerHeaders = true; // false once a redirect left the first origin
    long redirects = 0;
    // Set once when the network thread takes the job, and shared by all of its hops.
    std::chrono::steady_clock::time_point deadline;
    std::size_t headerBytes = 0;
    bool headersTooLarge = false;
    bool bodyTooLarge = false;
    // Lets classify tell an out-of-memory result before the body from one that comes during it.
    bool bodyStarted = false;
    bool tooSlow = false;
    bool windowStarted = false;
    std::chrono::steady_clock::time_point windowStart;
    // The transfer's byte count when the current low-speed window began.
    curl_off_t windowBytes = 0;
};

namespace {

using Job = HttpClient::Job;
using Clock = std::chrono::steady_clock;

// Called by curl for each piece of body, on the network thread. The size is tested before the
// bytes are added: with a limit of 1000 and 900 held, a piece of 200 ends the transfer and the 900
// stay in data. This also catches replies that announce no length or a wrong one.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    Job& job = *static_cast<Job*>(user);
    std::size_t n = size * count;
    job.bodyStarted = true;
    if (job.data.size() + n > job.settings.maxResponseBytes) {
        job.bodyTooLarge = true;
        return 0; // curl ends the transfer with a write error
    }
    job.data.insert(job.data.end(), data, data + n);
    return n;
}

// Called once per complete header line. Returning a count other than the one given makes curl
// abort, and the flag tells classify why.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    Job& job = *static_cast<Job*>(user);
    std::size_t n = size * count;
    job.headerBytes += n;
    if (job.headerBytes > kMaxHeaderBytes) {
        job.headersTooLarge = true;
        return 0;
    }
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    // Every response (100 Continue, ...) starts with its status line: keep the last one's.
    // (curl takes the status line's "HTTP/" in any case).
    if (startsWithNoCase(line, "http/")) job.responseHeaders.clear();
    // The blank line that closes a header block is empty by now and is not stored.
    if (!line.empty()) job.responseHeaders.push_back(std::move(line));
    return n;
}

// Scheme, host and port of a URL (the port filled in from the scheme), lower case; empty
// when curl cannot parse it.
std::string originKey(const std::string& url) {
    // Used to decide whether a redirect stays with the same server. Filling in the port makes an
    // https address without a port equal to the same host with port 443, and lower case makes Host
    // equal to host.
    CURLU* u = curl_url();
    if (!u) return {};
    std::string key;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char *scheme = nullptr, *host = nullptr, *port = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
            key = std::string(scheme) + "://" + host + ":" + port;
            for (char& c : key)
                c = char(std::tolower(static_cast<unsigned char>(c)));
        }
        // A part that was not fetched is still null here, which curl_free accepts. These strings
        // belong to the caller and have to be freed also when a later part failed.
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(u);
    return key;
}

// Records the reason only; the status code, headers and data received so far stay in the job and
// reach the response.
void fail(Job& job, HttpResponse::Error error, std::string text) {
    job.error = error;
    job.errorText = std::move(text);
}

// Sets the handle up for the job's current hop; false (with the job's error) when the
// request's time is already up.
bool configure(Job& job) {
    CURL* curl = job.curl;
    const auto& s = job.settings;
    // Each hop gets what is left of the total: with 30 s allowed and 12 s used, this one may take
    // 18000 ms.
    const long remainingMs =
        long(std::chrono::duration_cast<std::chrono::milliseconds>(job.deadline - Clock::now()).count());
    if (remainingMs <= 0) {
        fail(job, HttpResponse::Error::Timeout, "the total time-out passed during the redirects");
        return false;
    }
    // Reset comes before freeing the list, since the handle still refers to it. It clears the
    // options but keeps open connections, so a further hop to the same server can reuse one.
    curl_easy_reset(curl);
    curl_slist_free_all(job.headerList);
    // curl_slist_append starts a new list from null; the old pointer would lead into freed memory.
    job.headerList = nullptr;
    if (job.callerHeaders)
        for (const std::string& h : job.headers)
            job.headerList = curl_slist_append(job.headerList, h.c_str());
    // curl would wait up to a second for "100 Continue" before sending larger bodies.
    job.headerList = curl_slist_append(job.headerList, "Expect:");
    job.errorBuffer[0] = 0;

    curl_easy_setopt(curl, CURLOPT_PRIVATE, &job);
    curl_easy_setopt(curl, CURLOPT_URL, job.currentUrl.c_str());
    // Without this curl may use signals for time-outs, which does not work in a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, job.errorBuffer);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    // Redirects are followed here, hop by hop, so that each one is checked before it goes out.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // The connection may not take longer than the request has left: a limit of 10 s with 3000 ms
    // remaining becomes 3000 ms.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(toMilliseconds(s.connectTimeoutSeconds), remainingMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, remainingMs);
    // The certificate must lead to a trusted authority, and the 2 below also requires that it
    // names the host being asked.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // With no path set, curl's built-in choice of authorities stays in force.
    if (!s.caBundlePath.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, s.caBundlePath.c_str());
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    // Ends the transfer early when the announced length is already too large; onBody covers the
    // rest.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s.maxResponseBytes));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Quillix/1.0");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, job.headerList);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &job);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &job);

    // curl does not copy the bytes, so job.body must stay unchanged until the transfer ends. The
    // size is passed separately because a body may hold zero bytes.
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
        // Setting post fields makes curl send a POST; the custom request replaces just the
        // method's name and leaves the body handling as it is.
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
        sendBody();
        break;
    case HttpRequest::Type::Delete:
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE");
        // Without a body no post fields are set, so the request goes out with no content.
        if (!job.body.empty()) sendBody();
        break;
    }

    // Each hop has its own reply and its own low-speed windows.
    job.data.clear();
    job.responseHeaders.clear();
    job.bodyStarted = false;
    job.windowStarted = false;
    return true;
}

// Where a finished hop sends the request next: true with the job set up for the next hop,
// false when the job is done (with its error when the redirect is refused).
bool followRedirect(Job& job, long code) {
    // Any other status ends the job here, 304 included, and classify then judges it.
    if (code != 301 && code != 302 && code != 303 && code != 307 && code != 308) return false;
    char* location = nullptr;
    // curl gives the target as an absolute URL, also for a relative Location. A redirect status
    // without that header has no target and ends as an ordinary HTTP error.
    if (curl_easy_getinfo(job.curl, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || !location) return false;
    // Copied because the string belongs to the handle, which configure resets.
    const std::string next = location;
    // Counted before the test, so exactly kMaxRedirects hops are followed and the next one is
    // refused.
    if (++job.redirects > HttpClient::kMaxRedirects) {
        fail(job, HttpResponse::Error::TooManyRedirects,
             "more than " + std::to_string(HttpClient::kMaxRedirects) + " redirects");
        return false;
    }
    const bool toHttps = startsWithNoCase(next, "https://");
    if (!toHttps && !startsWithNoCase(next, "http://")) {
        fail(job, HttpResponse::Error::RefusedProtocol, "a redirect to a scheme other than http or https");
        return false;
    }
    // The comparison is with the current hop, not the first address: a chain may go from http to
    // https, but not back.
    if (!toHttps && startsWithNoCase(job.currentUrl, "https://")) {
        fail(job, HttpResponse::Error::RefusedProtocol, "a redirect from https to http");
        return false;
    }
    const std::string from = originKey(job.currentUrl), to = originKey(next);
    // The caller's headers may carry credentials meant for the first server. Once dropped they
    // stay dropped, even if a later hop returns there. An address that cannot be parsed counts as
    // a different origin.
    if (from.empty() || from != to) job.callerHeaders = false;
    // As browsers and curl do: 303 asks for a GET, and so do 301 and 302 after a POST.
    if (code == 303 || ((code == 301 || code == 302) && job.type == HttpRequest::Type::Post)) {
        // The body goes together with the method, since a GET carries none. 307 and 308 keep both,
        // and so do 301 and 302 after a PUT or DELETE.
        job.type = HttpRequest::Type::Get;
        job.body.clear();
    }
    // Must be set before configure, which gives this URL to curl, and after the checks above,
    // which need the old one.
    job.currentUrl = next;
    return configure(job);
}

// The result of a transfer that ended with rc.
void classify(Job& job, CURLcode rc) {
    using Error = HttpResponse::Error;
    const auto& s = job.settings;
    if (job.error != Error::None) return; // a refused redirect or a spent time-out said why
    // The client's own flags are tested before rc. A callback that stops a transfer makes curl
    // report a write error, which would otherwise end up as a network failure.
    if (job.tooSlow) {
        char text[128];
        std::snprintf(text, sizeof text, "too slow: less than %g bytes/s for %g s", s.lowSpeedBytesPerSecond,
                      s.lowSpeedSeconds);
        fail(job, Error::TooSlow, text);
    } else if (job.bodyTooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        fail(job, Error::TooLarge, "response larger than " + std::to_string(s.maxResponseBytes) + " bytes");
    } else if (job.headersTooLarge) {
        fail(job, Error::TooLarge, "response headers larger than " + std::to_string(kMaxHeaderBytes) + " bytes");
    } else if (rc == CURLE_OUT_OF_MEMORY && !job.bodyStarted) {
        // curl refuses a header line past its own limit this way, before any callback sees it.
        fail(job, Error::TooLarge,
             "a response header line longer than " + std::to_string(CURL_MAX_HTTP_HEADER) + " bytes");
    } else if (rc == CURLE_OK) {
        // curl lets some malformed status lines through ("HTTP/2 1 302" reads as status 1).
        if (job.code < 100 || job.code > 999)
            fail(job, Error::BadStatus, "the reply's status code " + std::to_string(job.code) + " is not valid HTTP");
        else if (job.code < 200 || job.code >= 300)
            fail(job, Error::Http, "HTTP status " + std::to_string(job.code));
    } else {
        // The buffer holds details of this transfer when curl wrote any; otherwise the general
        // text for the code is used.
        const std::string curlText = job.errorBuffer[0] ? job.errorBuffer : curl_easy_strerror(rc);
        switch (rc) {
        case CURLE_OPERATION_TIMEDOUT:
            fail(job, Error::Timeout, curlText);
            break;
        case CURLE_UNSUPPORTED_PROTOCOL:
            // URLs and redirects are checked before they go out: this is about the reply.
            if (curlText.find("HTTP/0.9") != std::string::npos)
                fail(job, Error::NotHttp, "the reply has no HTTP status line (HTTP/0.9 or not HTTP)");
            else
                fail(job, Error::BadStatus, "the reply's status line is not valid HTTP: " + curlText);
            break;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_BAD_CONTENT_ENCODING:
            fail(job, Error::BadResponse, "the reply is not valid HTTP: " + curlText);
            break;
        case CURLE_URL_MALFORMAT:
            fail(job, Error::InvalidRequest, curlText);
            break;
        default:
            fail(job, isTlsFailure(rc) ? Error::Tls : Error::Network, curlText);
            break;
        }
    }
}

// The low-speed rule for one transfer at this moment; true when it has to end.
bool tooSlowNow(Job& job, Clock::time_point now) {
    const auto& s = job.settings;
    // A zero in either setting turns the rule off.
    if (s.lowSpeedBytesPerSecond <= 0 || s.lowSpeedSeconds <= 0) return false;
    curl_off_t down = 0, up = 0;
    curl_easy_getinfo(job.curl, CURLINFO_SIZE_DOWNLOAD_T, &down);
    curl_easy_getinfo(job.curl, CURLINFO_SIZE_UPLOAD_T, &up);
    // Both directions count, so a long upload is not taken for a stalled download.
    const curl_off_t moved = down + up;
    if (!job.windowStarted) {
        // Connecting and the TLS handshake have their own time-out; the windows start once
        // the request goes out.
        curl_off_t pretransfer = 0;
        curl_easy_getinfo(job.curl, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
        if (pretransfer <= 0) return false;
        // The first look after the request goes out only opens the window; it judges nothing yet.
        job.windowStarted = true;
        job.windowStart = now;
        job.windowBytes = moved;
        return false;
    }
    // Windows follow one another and do not slide. With 100 bytes/s for 10 s, a window needs 1000
    // bytes: 999 ends the transfer, 1000 opens the next window from the current count. A short
    // pause is therefore averaged out within its window.
    const double elapsed = std::chrono::duration<double>(now - job.windowStart).count();
    if (elapsed < s.lowSpeedSeconds) return false;
    if (static_cast<double>(moved - job.windowBytes) < s.lowSpeedBytesPerSecond * s.lowSpeedSeconds) return true;
    job.windowStart = now;
    job.windowBytes = moved;
    return false;
}

// The handle must already be out of the multi handle. It is freed before the header list it refers
// to, and the null pointers make a second call harmless.
void releaseTransfer(Job& job) {
    if (job.curl) curl_easy_cleanup(job.curl);
    job.curl = nullptr;
    curl_slist_free_all(job.headerList);
    job.headerList = nullptr;
}

} // namespace

HttpClient* HttpClient::getInstance() {
    // Never destroyed (delivery tasks in the main-thread queue point at it). At exit the
    // network thread is stopped and joined, nothing more: exit may come from any thread, and
    // the requests' callbacks may refer to objects already gone. curl (and OpenSSL under it)
    // is initialised first, so that its own exit handlers run after the thread is gone.
    static HttpClient* instance = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        auto* client = new HttpClient();
        // Handlers run at exit, when the instance is already set, so getInstance just returns it
        // here.
        std::atexit([] { HttpClient::getInstance()->stopNetwork(); });
        return client;
    }();
    return instance;
}

// The thread that first asks for the client becomes the one send() and shutdown() expect, so the
// first use has to be on the main thread.
HttpClient::HttpClient() : _mainThread(std::this_thread::get_id()) {}

void HttpClient::send(HttpRequest* request) {
    QX_ASSERT(request != nullptr, "send of a null request");
    QX_ASSERT(std::this_thread::get_id() == _mainThread, "HttpClient::send from a thread other than the main thread");
    if (!request) return;
    auto job = std::make_unique<Job>();
    // Keeps the request alive until deliverFinished or releaseJobs drops this reference, whatever
    // the caller does with its own.
    request->retain();
    job->request = request;
    job->type = request->getRequestType();
    job->url = request->getUrl();
    // Data set on a GET is ignored and not sent.
    if (job->type != HttpRequest::Type::Get) job->body = request->getRequestData();
    job->headers = request->getHeaders();

    if (!startsWithNoCase(job->url, "http://") && !startsWithNoCase(job->url, "https://")) {
        job->error = job->url.find("://") == std::string::npos ? HttpResponse::Error::InvalidRequest
                                                               : HttpResponse::Error::RefusedProtocol;
        job->errorText = "only http:// and https:// URLs are allowed";
    }
    for (const std::string& h : job->headers)
        if (h.find_first_of("\r\n") != std::string::npos || h.find('\0') != std::string::npos) {
            // curl passes header lines on as they are: a line break inside one would start another
            // header, and a zero byte would cut the line short. This replaces an error already
            // found in the URL.
            job->error = HttpResponse::Error::InvalidRequest;
            job->errorText = "a header line holds a line break";
        }

    std::lock_guard lock(_mutex);
    // Fetched here, on the main thread and before the network thread is started, so that thread
    // does not have to ask Engine for it.
    if (!_mainQueue) _mainQueue = Engine::getInstance()->getMainThreadQueue();
    job->settings = _settings;
    // A request can lower the client's limit but not raise it: with 1000 here and 5000 there, 1000
    // holds. Zero means that the request has no limit of its own.
    if (const std::uint64_t cap = request->getMaxResponseBytes(); cap > 0)
        job->settings.maxResponseBytes = std::min(job->settings.maxResponseBytes, cap);
    if (job->error != HttpResponse::Error::None) {
        // Delivered like any other result: callbacks never run inside send().
        _finished.push_back(std::move(job));
        _mainQueue->post([this] { deliverFinished(); });
        return;
    }
    _queued.push_back(std::move(job));
    startNetworkLocked();
    // Without the wake-up an idle network thread could sleep on for up to a second. It happens
    // under the lock, so stopNetwork cannot free the multi handle in between.
    curl_multi_wakeup(static_cast<CURLM*>(_multi));
}

void HttpClient::startNetworkLocked() {
    // The caller holds _mutex. A joinable thread is already there to take the job; after
    // stopNetwork it no longer is, and the next send() starts a new thread with a new multi
    // handle.
    if (_network.joinable()) return;
    CURLM* multi = curl_multi_init();
    _multi = multi;
    _stopping = false;
    _network = std::thread([this, multi] { networkMain(multi); });
}

// Each round takes the queued jobs, lets curl work, collects finished transfers, applies the
// low-speed rule, hands results over and then waits. active belongs to this thread alone, and so
// do the curl handles of its jobs.
void HttpClient::networkMain(void* multiHandle) {
    CURLM* multi = static_cast<CURLM*>(multiHandle);
    std::vector<std::unique_ptr<Job>> active;
    // Moves a job from active to done and returns the iterator after it. The curl handle is freed
    // here, so a finished job carries plain data only.
    auto finish = [&](std::vector<std::unique_ptr<Job>>::iterator it, std::deque<std::unique_ptr<Job>>& done) {
        releaseTransfer(**it);
        done.push_back(std::move(*it));
        return active.erase(it);
    };
    for (;;) {
        std::deque<std::unique_ptr<Job>> incoming, done;
        {
            std::lock_guard lock(_mutex);
            // Leaving the loop also leaves this block and gives the lock back, so it can be taken
            // again after the loop.
            if (_stopping || !multi) break;
            incoming.swap(_queued);
            // Counted under the same lock that empties the queue, so pendingCount does not miss
            // jobs in between.
            _running += incoming.size();
        }
        for (auto& job : incoming) {
            job->currentUrl = job->url;
            // The total time starts here, not in send().
            job->deadline = Clock::now() + std::chrono::milliseconds(toMilliseconds(job->settings.totalTimeoutSeconds));
            job->curl = curl_easy_init();
            if (!job->curl) {
                fail(*job, HttpResponse::Error::Network, "cannot start a transfer");
                done.push_back(std::move(job));
            } else if (!configure(*job) || curl_multi_add_handle(multi, job->curl) != CURLM_OK) {
                // configure may have set its own reason already; the general text is only for a
                // job without one.
                if (job->error == HttpResponse::Error::None)
                    fail(*job, HttpResponse::Error::Network, "cannot start a transfer");
                releaseTransfer(*job);
                done.push_back(std::move(job));
            } else {
                active.push_back(std::move(job));
            }
        }

        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        int queuedMessages = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queuedMessages)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* curl = message->easy_handle;
            // Copied now, because the message is no longer valid once the handle is removed from
            // the multi handle.
            const CURLcode rc = message->data.result;
            auto it = std::find_if(active.begin(), active.end(), [curl](const auto& j) { return j->curl == curl; });
            // A handle has to be removed before it can be added again for the next hop or freed.
            curl_multi_remove_handle(multi, curl);
            if (it == active.end()) continue;
            Job& job = **it;
            long code = 0;
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
            // -1 stands for "no status received", as in a connection that failed.
            job.code = code > 0 ? code : -1;
            // A reply that was cut off for its size is not followed, even if it is a redirect.
            const bool clean = rc == CURLE_OK && !job.bodyTooLarge && !job.headersTooLarge;
            // On success the job stays in active with the same handle, now set up for its next
            // hop. Otherwise it falls through to classify, which keeps the error of a refused
            // redirect.
            if (clean && followRedirect(job, code) && curl_multi_add_handle(multi, curl) == CURLM_OK) continue;
            classify(job, rc);
            // The returned iterator is not needed, since each message searches active anew.
            finish(it, done);
        }

        // The low-speed rule, checked here rather than in curl so that every transfer follows
        // the same windows.
        const auto now = Clock::now();
        // Only the branch that keeps the job steps forward; the other goes on from the iterator
        // that erase returned.
        for (auto it = active.begin(); it != active.end();) {
            if (!tooSlowNow(**it, now)) {
                ++it;
                continue;
            }
            Job& job = **it;
            job.tooSlow = true;
            long code = 0;
            curl_easy_getinfo(job.curl, CURLINFO_RESPONSE_CODE, &code);
            job.code = code > 0 ? code : -1;
            curl_multi_remove_handle(multi, job.curl);
            // The result code has no influence here, because classify tests tooSlow first.
            classify(job, CURLE_ABORTED_BY_CALLBACK);
            it = finish(it, done);
        }

        if (!done.empty()) {
            {
                std::lock_guard lock(_mutex);
                // The count drops and the jobs appear in _finished under one lock, so pendingCount
                // stays right. One task is posted for the whole round, however many jobs it holds.
                _running -= done.size();
                for (auto& job : done)
                    _finished.push_back(std::move(job));
            }
            _mainQueue->post([this] { deliverFinished(); });
        }
        // Woken by send() and stop; the short bound while transfers run is the low-speed
        // check's resolution (curl shortens it further for its own time-outs).
        curl_multi_poll(multi, nullptr, 0, active.empty() ? 1000 : 100, nullptr);
    }
    // Stopping: transfers in flight end here; their jobs go with the undelivered ones, which
    // shutdown() releases on the main thread.
    std::lock_guard lock(_mutex);
    for (auto& job : active) {
        curl_multi_remove_handle(multi, job->curl);
        releaseTransfer(*job);
        fail(*job, HttpResponse::Error::Cancelled, "cancelled");
        _finished.push_back(std::move(job));
    }
    // All jobs this thread held are now in _finished, so none is counted twice.
    _running = 0;
}

void HttpClient::deliverFinished() {
    std::deque<std::unique_ptr<Job>> batch;
    {
        std::lock_guard lock(_mutex);
        // The batch is taken out under the lock and delivered without it, so a callback may call
        // send() or read the settings without a deadlock. When several tasks were posted, the
        // first takes everything and the later ones may find nothing.
        batch.swap(_finished);
    }
    for (auto& job : batch) {
        HttpResponse* response = HttpResponse::create(job->request);
        response->setSucceed(job->error == HttpResponse::Error::None);
        response->setResponseCode(job->code);
        response->setResponseData(std::move(job->data));
        response->setResponseHeaders(std::move(job->responseHeaders));
        response->setError(job->error, job->errorText);
        // A reply with an unwelcome HTTP status is not logged: the exchange itself worked, and the
        // callback sees the code.
        if (job->error != HttpResponse::Error::None && job->error != HttpResponse::Error::Http)
            QX_LOG_ERROR("http", "%s %s%s%s failed: %s", methodName(job->type), originOf(job->url).c_str(),
                         job->request->getTag().empty() ? "" : " tag ", job->request->getTag().c_str(),
                         job->errorText.c_str());
        // A copy: the callback may replace the request's callback while it runs.
        HttpRequest::Callback callback = job->request->getResponseCallback();
        if (callback) callback(this, response);
        // Released after the callback, so the request still exists while it runs.
        job->request->release();
        job->request = nullptr;
    }
}

// Drops the references without calling any callback.
void HttpClient::releaseJobs(std::deque<std::unique_ptr<Job>>& jobs) {
    for (auto& job : jobs)
        if (job->request) job->request->release();
    jobs.clear();
}

// Takes the thread out under the lock but joins it without: the thread needs _mutex to see
// _stopping and to hand over its jobs, so joining with the lock held would never end. A second
// call finds no thread and no multi handle and does nothing more.
void HttpClient::stopNetwork() {
    std::thread network;
    CURLM* multi = nullptr;
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
        network.swap(_network);
        multi = static_cast<CURLM*>(_multi);
        if (multi) curl_multi_wakeup(multi);
    }
    if (network.joinable()) network.join();
    std::lock_guard lock(_mutex);
    // Freed only after the join, when no other thread works with it.
    if (multi) curl_multi_cleanup(multi);
    _multi = nullptr;
    // Cleared so that a later send() can start the network again.
    _stopping = false;
}

void HttpClient::shutdown() {
    QX_ASSERT(std::this_thread::get_id() == _mainThread,
              "HttpClient::shutdown from a thread other than the main thread");
    // Comes first, because the ending thread moves its unfinished transfers into _finished, which
    // is emptied just below.
    stopNetwork();
    std::deque<std::unique_ptr<Job>> queued, finished;
    {
        std::lock_guard lock(_mutex);
        queued.swap(_queued);
        finished.swap(_finished);
    }
    // Done outside the lock, since dropping the last reference may destroy a request.
    releaseJobs(queued);
    releaseJobs(finished);
}

std::size_t HttpClient::pendingCount() const {
    std::lock_guard lock(_mutex);
    // The sum follows a job through its three places. Jobs in the batch being delivered are no
    // longer counted, also when a callback asks.
    return _queued.size() + _running + _finished.size();
}

void HttpClient::setTimeoutForConnect(double seconds) {
    QX_ASSERT(seconds > 0, "connect time-out must be positive");
    // Written as a negation so that NaN is refused as well; the old value then stays.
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
    // NaN, zero and negative values leave the old limit in place. The value covers all redirects
    // of a request together.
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
    // Negative values become 0, which switches the rule off.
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
    // Zero does not mean "unlimited": onBody then refuses the first byte of any body.
    _settings.maxResponseBytes = bytes;
}

std::uint64_t HttpClient::getMaxResponseBytes() const {
    std::lock_guard lock(_mutex);
    return _settings.maxResponseBytes;
}

void HttpClient::setCaBundlePath(const std::string& path) {
    std::lock_guard lock(_mutex);
    // Used by requests sent from now on, since each job carries its own copy of the settings.
    _settings.caBundlePath = path;
}

} // namespace qx
