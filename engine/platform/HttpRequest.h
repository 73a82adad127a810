#pragma once
// One HTTP request for HttpClient::send. Reference counted (main thread only, like every
// Ref): create() returns an autoreleased request; send() keeps it alive until its callback
// has run. The client copies what it needs when send() is called, so changing a request
// afterwards affects nothing in flight.
#include "engine/base/Ref.h"
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qx {

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
public:
    enum class Type { Get, Post, Put, Delete };
    // Runs on the main thread once the request ended, successfully or not. The response is
    // valid during the call; retain it to keep it longer.
    using Callback = std::function<void(HttpClient*, HttpResponse*)>;

    static HttpRequest* create();

    void setRequestType(Type type) { _type = type; }
    Type getRequestType() const { return _type; }
    // http:// or https:// only; anything else fails without a transfer.
    void setUrl(const std::string& url) { _url = url; }
    const std::string& getUrl() const { return _url; }
    // The body sent with Post and Put (and Delete when not empty); ignored for Get.
    void setRequestData(const char* data, std::size_t size) { _body.assign(data, size); }
    void setRequestData(std::string body) { _body = std::move(body); }
    const std::string& getRequestData() const { return _body; }
    // Free text for the caller, handed back untouched.
    void setTag(const std::string& tag) { _tag = tag; }
    const std::string& getTag() const { return _tag; }
    // Whole header lines ("Name: value"). A line holding CR or LF fails the request (it
    // would smuggle extra headers in).
    void setHeaders(std::vector<std::string> headers) { _headers = std::move(headers); }
    const std::vector<std::string>& getHeaders() const { return _headers; }
    // A body cap for this request alone: the smaller of this and the client's cap applies
    // (0, the default: the client's). A caller that expects small answers need not let a
    // hostile server fill the client's whole cap.
    void setMaxResponseBytes(std::uint64_t bytes) { _maxResponseBytes = bytes; }
    std::uint64_t getMaxResponseBytes() const { return _maxResponseBytes; }
    void setResponseCallback(Callback callback) { _callback = std::move(callback); }
    const Callback& getResponseCallback() const { return _callback; }

private:
    HttpRequest() = default;
    Type _type = Type::Get;
    std::string _url;
    std::string _body;
    std::string _tag;
    std::vector<std::string> _headers;
    std::uint64_t _maxResponseBytes = 0;
    Callback _callback;
};

} // namespace qx
