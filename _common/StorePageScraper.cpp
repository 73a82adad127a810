/*
 * Finds another app's icon address by fetching its store web page and searching the HTML as plain
 * text. getAppIconUrl checks the id and the page setting, then gives the address to the installed
 * fetcher or to fetchPage. The body comes back through onPage, findAppIconUrl cuts the address out
 * of it, and the caller's callback receives the result. A failed step ends in an empty address,
 * and an answer known before getAppIconUrl returns goes through the main-thread queue.
 */
#include "_common/StorePageScraper.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/platform/AppSettings.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/HttpRequest.h"
#include "engine/platform/HttpResponse.h"
#include <algorithm>
#include <memory>
#include <utility>

namespace {

constexpr const char* kSub = "platform";

// Decodes in one pass and never looks at its own output again, so "&amp;lt;" becomes "&lt;" and
// not "<".
std::string decodeEntities(const std::string& text) {
    static const std::pair<const char*, char> kEntities[] = {
        {"&amp;", '&'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&lt;", '<'}, {"&gt;", '>'}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const auto& [entity, c] : kEntities) {
                const std::size_t n = std::char_traits<char>::length(entity);
                if (text.compare(i, n, entity) == 0) {
                    out += c;
                    i += n;
                    replaced = true;
                    break;
                }
            }
        }
        // An '&' that starts none of the listed references is copied like other text.
        if (!replaced) out += text[i++];
    }
    return out;
}

void postToMainThread(std::function<void()> task) {
    qx::Engine::getInstance()->getMainThreadQueue()->post(std::move(task));
}

} // namespace

bool StorePageScraper::isValidPackageId(const std::string& packageId) {
    if (packageId.empty() || packageId.size() > 255 || packageId[0] == '.') return false;
    // With no quotation mark, slash or '&' allowed, an id can neither end the attribute text
    // searched for in findAppIconUrl nor add a part to the page address.
    return std::all_of(packageId.begin(), packageId.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
    });
}

std::string StorePageScraper::findAppIconUrl(const std::string& page, const std::string& packageId) {
    if (packageId.empty()) return "";
    // The closing quotation mark belongs to the search text: without it "com.a" would also match
    // "com.ab".
    const std::size_t doc = page.find("data-docid=\"" + packageId + "\"");
    if (doc == std::string::npos) return "";
    const std::size_t img = page.find("<img", doc);
    if (img == std::string::npos) return "";
    std::size_t src = img;
    char quote = 0;
    // The next src= directly followed by a quotation mark (single or double).
    while ((src = page.find("src=", src)) != std::string::npos) {
        const std::size_t at = src + 4;
        if (at < page.size() && (page[at] == '"' || page[at] == '\'')) {
            quote = page[at];
            src = at + 1;
            break;
        }
        // Steps past an unquoted src=, otherwise find would return the same place forever.
        src = at;
    }
    if (src == std::string::npos) return "";
    const std::size_t end = page.find(quote, src);
    std::string url = decodeEntities(page.substr(src, end == std::string::npos ? std::string::npos : end - src));
    if (url.rfind("//", 0) == 0) url = "https:" + url;
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return "";
    return url;
}

void StorePageScraper::fetchPage(const std::string& url, PageCallback done) {
    if (url.rfind("https://", 0) != 0) {
        QX_LOG_ERROR(kSub, "store page address is not https; not fetched");
        // Here done runs before fetchPage returns; getAppIconUrl allows for that with its returned
        // flag.
        done(false, "");
        return;
    }
    // An https start keeps every redirect on https (HttpClient refuses the way down).
    qx::HttpRequest* request = qx::HttpRequest::create();
    request->setUrl(url);
    request->setTag("store page");
    request->setMaxResponseBytes(kMaxPageBytes);
    request->setResponseCallback([done = std::move(done)](qx::HttpClient*, qx::HttpResponse* response) {
        if (!response->isSucceed()) {
            QX_LOG_ERROR(kSub, "store page request failed (%s, status %ld)", response->getErrorBuffer().c_str(),
                         response->getResponseCode());
            done(false, "");
            return;
        }
        done(true, response->getResponseDataString());
    });
    qx::HttpClient::getInstance()->send(request);
}

void StorePageScraper::getAppIconUrl(const std::string& packageId, IconCallback done) {
    if (!done) return; // nobody to tell: no request either
    // Moves done into the queued task, so it may run only once and only on a path that returns
    // right after. Both uses come before onPage takes done over.
    auto fail = [&done](const char* why) {
        QX_LOG_ERROR(kSub, "%s", why);
        postToMainThread([done = std::move(done)] { done(""); });
    };
    if (!isValidPackageId(packageId)) return fail("not a package id; no icon looked up");
    const std::string pageUrl = qx::AppSettings::getInstance()->getString("store.androidPackagePageUrl");
    if (pageUrl.empty()) return fail("no store page address (store.androidPackagePageUrl)");

    // A fetcher may answer before it returns; the caller still hears back only later.
    auto returned = std::make_shared<bool>(false);
    // Runs during the fetcher's call or long after it, so it holds its own copy of the id and
    // shares the flag. While the flag is false the answer is queued; afterwards done is called
    // directly. It does not capture the scraper itself.
    PageCallback onPage = [returned, packageId, done = std::move(done)](bool fetched, const std::string& body) {
        std::string icon = fetched ? findAppIconUrl(body, packageId) : std::string();
        if (*returned)
            done(icon);
        else
            postToMainThread([done, icon = std::move(icon)] { done(icon); });
    };
    // Calls a copy, so a fetcher that replaces or resets _pageFetcher while running does not
    // destroy itself.
    if (PageFetcher fetcher = _pageFetcher)
        fetcher(pageUrl + packageId, std::move(onPage));
    else
        fetchPage(pageUrl + packageId, std::move(onPage));
    *returned = true;
}
