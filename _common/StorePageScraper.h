#pragma once
// Reading facts about other apps out of their public store web pages. Main thread.
#include <cstddef>
#include <functional>
#include <string>

class StorePageScraper {
public:
    // The icon address, or empty.
    using IconCallback = std::function<void(const std::string& iconUrl)>;
    // fetched is true with the page's body when the server answered 2xx.
    using PageCallback = std::function<void(bool fetched, const std::string& body)>;
    // Gets the page at url and calls done once, on the main thread, at once or later.
    using PageFetcher = std::function<void(const std::string& url, PageCallback done)>;

    // Store pages are small; a larger answer is not a store page.
    static constexpr std::size_t kMaxPageBytes = 2u << 20;

    // The icon address of another app from its store web page (the setting
    // "store.androidPackagePageUrl" followed by the id), fetched through the engine's
    // HttpClient. done gets it on the main thread, never before this call returns (and not
    // at all when the client is shut down first); empty for an invalid id, a missing page
    // address, a failed request or a page without the icon.
    void getAppIconUrl(const std::string& packageId, IconCallback done);
    // Replaces the page fetch of getAppIconUrl (tests); empty restores the built-in one:
    // https only (redirects too), peers verified, the client's time-outs, at most
    // kMaxPageBytes.
    void setPageFetcher(PageFetcher fetcher) { _pageFetcher = std::move(fetcher); }
    // Back to the built-in fetch.
    void reset() { _pageFetcher = nullptr; }

    // The icon address in a store page: after the text data-docid="<id>", the next "<img",
    // then the next src= followed by a quotation mark; up to the next quotation mark (or the
    // end). "//" gets "https:" in front; HTML character references &amp; &quot; &#39; &lt;
    // &gt; are decoded. Empty when a step finds nothing or the result is not http(s).
    static std::string findAppIconUrl(const std::string& page, const std::string& packageId);
    // A Java package name: 1 to 255 characters of letters, digits, '_' and '.', not
    // starting with '.'. Ids go into addresses and page searches only when they pass.
    static bool isValidPackageId(const std::string& packageId);

private:
    static void fetchPage(const std::string& url, PageCallback done);
    PageFetcher _pageFetcher;
};
