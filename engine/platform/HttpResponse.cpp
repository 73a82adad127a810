/*
 * Builds responses owned by the autorelease pool and looks up single header values in the stored
 * raw lines.
 */
#include "engine/platform/HttpResponse.h"
#include <algorithm>
#include <cctype>

namespace qx {

HttpResponse* HttpResponse::create(HttpRequest* request) {
    auto* response = new HttpResponse(request);
    response->autorelease();
    return response;
}

std::string HttpResponse::getResponseHeader(const std::string& name) const {
    auto sameNoCase = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    for (const std::string& line : _headers) {
        std::size_t colon = line.find(':');
        // The name must end exactly at the first colon, so "Content" does not match "Content-Type:
        // x". A status line without a colon gives npos and is skipped.
        if (colon != name.size() || !std::equal(name.begin(), name.end(), line.begin(), sameNoCase)) continue;
        std::size_t begin = line.find_first_not_of(" \t", colon + 1);
        if (begin == std::string::npos) return {};
        std::size_t end = line.find_last_not_of(" \t");
        return line.substr(begin, end - begin + 1);
    }
    return {};
}

} // namespace qx
