#pragma once
// What came back for one HttpRequest. Made by HttpClient on the main thread and handed to
// the request's callback; valid during the callback, retain it to keep it.
#include "engine/base/RefPtr.h"
#include "engine/platform/HttpRequest.h"
#include <string>
#include <vector>

namespace qx {

class HttpResponse : public Ref {
public:
    // Why a request failed. Http: the server answered with a status outside 2xx.
    enum class Error {
        None,
        Http,
        InvalidRequest,   // bad URL or header line; nothing was sent
        RefusedProtocol,  // a URL or redirect to a scheme other than http/https (or https -> http)
        TooManyRedirects, // more than HttpClient's redirect limit
        Timeout,          // connect or total time-out
        TooSlow,          // below the low-speed limit for the low-speed time
        TooLarge,         // the body, the headers or one header line passed its size cap
        Tls,              // handshake failed or the peer could not be verified
        Network,          // resolution, connection, reset, cut-short replies
        Cancelled,        // the client shut down
        // The reply did not start with an HTTP status line: an HTTP/0.9 reply (which has none)
        // or bytes that are not HTTP at all; the two look the same on the wire.
        NotHttp,
        BadStatus,   // a status line of an unknown HTTP version or a status code outside 100..999
        BadResponse, // headers, chunks or content encoding that do not follow HTTP
    };

    static HttpResponse* create(HttpRequest* request);

    HttpRequest* getHttpRequest() const { return _request.get(); }
    // True when the transfer completed and the status is 2xx.
    bool isSucceed() const { return _succeed; }
    // The body. On failure it may hold what arrived before the failure (at most the cap).
    const std::vector<char>& getResponseData() const { return _data; }
    std::string getResponseDataString() const { return std::string(_data.begin(), _data.end()); }
    // The final response's header lines (status line first), without line ends.
    const std::vector<std::string>& getResponseHeaders() const { return _headers; }
    // The value of the first header of that name (any case), trimmed; empty when absent.
    std::string getResponseHeader(const std::string& name) const;
    // The HTTP status of the final response; -1 when no response arrived.
    long getResponseCode() const { return _code; }
    Error getError() const { return _error; }
    // One line for a person (never holds the body or header values); empty on success.
    const std::string& getErrorBuffer() const { return _errorText; }

    void setSucceed(bool succeed) { _succeed = succeed; }
    void setResponseData(std::vector<char> data) { _data = std::move(data); }
    void setResponseHeaders(std::vector<std::string> headers) { _headers = std::move(headers); }
    void setResponseCode(long code) { _code = code; }
    void setError(Error error, std::string text) {
        _error = error;
        _errorText = std::move(text);
    }

private:
    explicit HttpResponse(HttpRequest* request) : _request(request) {}
    RefPtr<HttpRequest> _request;
    bool _succeed = false;
    std::vector<char> _data;
    std::vector<std::string> _headers;
    long _code = -1;
    Error _error = Error::None;
    std::string _errorText;
};

} // namespace qx
