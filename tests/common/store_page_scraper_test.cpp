/*
 * Tests the store page lookup from the inside out: first the pure parsing and id checks, then
 * whole lookups with a substitute page fetcher, then the built-in fetch against local servers. A
 * lookup starts with a package id, builds the page address from the settings, fetches the page and
 * hands the icon address, or an empty string, to a callback. The callback depends on frames being
 * stepped, so the fixtures drive the engine until it has run. The settings and the HTTP client are
 * shared singletons, which is why the tear-down resets them.
 */
#include "_common/StorePageScraper.h"
#include "engine/core/Engine.h"
#include "engine/platform/AppSettings.h"
#include "engine/platform/HttpClient.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestSupport.h"
#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

namespace {

using qx::test::LocalHttpServer;

// The image address has no scheme, so a lookup that returns it with "https:" in front has gone
// through the parser.
const std::string kPage = R"(<div data-docid="com.other.app"><img src="//lh.example/o.png"></div>)";

TEST(StoreIcon, AddressIsFoundAfterTheAppsDocIdAndImage) {
    const std::string id = "com.a.b";
    struct Case {
        const char* name;
        std::string page;
        std::string want;
    };
    // The rows pin down where the search starts and stops. In "after other apps", first.png comes
    // before any doc id, bc.png belongs to com.a.bc, which merely begins with the wanted id, and
    // the unquoted src=x is passed over, leaving mine.png. An address whose closing quote is
    // missing runs to the end of the page.
    const Case cases[] = {
        {"plain", R"(<div data-docid="com.a.b"><img class="c" src="https://lh.example/i.png" alt=""></div>)",
         "https://lh.example/i.png"},
        {"protocol-relative", R"(<div data-docid="com.a.b"><img src="//lh.example/i.png"></div>)",
         "https://lh.example/i.png"},
        {"single quotes", "<div data-docid=\"com.a.b\"><img src='https://lh.example/s.png'></div>",
         "https://lh.example/s.png"},
        {"entities", R"(<a data-docid="com.a.b"><img src="https://lh.example/i?w=1&amp;h=2">)",
         "https://lh.example/i?w=1&h=2"},
        {"after other apps",
         R"(<img src="https://lh.example/first.png"><p data-docid="com.a.bc"><img src="https://lh.example/bc.png">)"
         R"(<p data-docid="com.a.b"><span></span><img alt src=x src="https://lh.example/mine.png">)",
         "https://lh.example/mine.png"},
        {"to the end of the page", R"(<b data-docid="com.a.b"><img src="https://lh.example/cut)",
         "https://lh.example/cut"},
        {"no doc id", R"(<img src="https://lh.example/i.png">)", ""},
        {"other app only", R"(<b data-docid="com.a.bc"><img src="https://lh.example/i.png">)", ""},
        {"no image after", R"(<img src="https://lh.example/i.png"><b data-docid="com.a.b">)", ""},
        {"no quoted src", R"(<b data-docid="com.a.b"><img src=https://lh.example/i.png>)", ""},
        {"not a web address", R"x(<b data-docid="com.a.b"><img src="javascript:alert(1)">)x", ""},
        {"empty page", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StorePageScraper::findAppIconUrl(c.page, id), c.want) << c.name;
}

TEST(StoreIcon, PackageIdsAreJavaPackageNames) {
    for (const char* good : {"com.example.quillix", "a", "com.A_b.c9"})
        EXPECT_TRUE(StorePageScraper::isValidPackageId(good)) << good;
    // The id ends up in the page address's query, where characters such as & and ? would change
    // its meaning. The last entry is a letter outside ASCII, written as UTF-8 bytes.
    for (const char* bad : {"", ".com", "com x", "com/x", "com.x?y", "com.x&y", "com-x", "\xc3\xa9"})
        EXPECT_FALSE(StorePageScraper::isValidPackageId(bad)) << bad;
    // 255 characters is the longest id accepted.
    EXPECT_FALSE(StorePageScraper::isValidPackageId(std::string(256, 'a')));
    EXPECT_TRUE(StorePageScraper::isValidPackageId(std::string(255, 'a')));
}

// Runs lookups on a stepped engine with a page address already in the settings. Tests replace that
// address through useStorePage or the fetcher through setPageFetcher before they start a lookup.
class StorePageTest : public qx::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        useStorePage("https://play.example/details?id=");
    }
    void TearDown() override {
        qx::HttpClient::getInstance()->shutdown();
        qx::HttpClient::getInstance()->setCaBundlePath("");
        qx::AppSettings::getInstance()->clear();
        EngineTest::TearDown();
    }
    // The address is pasted into the JSON unescaped, so it must not contain quotes or backslashes.
    // A failed ASSERT leaves only this helper; the calling test carries on.
    static void useStorePage(const std::string& pageUrl) {
        ASSERT_TRUE(qx::AppSettings::getInstance()->loadFromString(
            R"({"store": {"androidPackagePageUrl": ")" + pageUrl + R"("}})", "test settings"));
    }
    // Starts the lookup; the result holds a value once done has run.
    std::shared_ptr<std::optional<std::string>> start(const std::string& packageId) {
        // The callback shares ownership of the result, so an answer that comes after lookUp has
        // given up still writes to live memory.
        auto result = std::make_shared<std::optional<std::string>>();
        scraper.getAppIconUrl(packageId, [result](const std::string& icon) {
            EXPECT_FALSE(result->has_value()) << "done runs once";
            *result = icon;
        });
        EXPECT_FALSE(result->has_value()) << "done never runs inside the call";
        return result;
    }
    // Runs frames until done has run; nullopt after a generous bound (a hang, not a speed check).
    std::optional<std::string> lookUp(const std::string& packageId) {
        auto result = start(packageId);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!result->has_value() && std::chrono::steady_clock::now() < giveUp) {
            step();
            // The short pause keeps the loop from spinning while a request is under way, and is
            // skipped once the answer is in.
            if (!result->has_value()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // After a timeout this is nullopt, which differs from every string, so a hang also fails
        // the tests that expect an empty answer.
        return *result;
    }
    StorePageScraper scraper;
};

TEST_F(StorePageTest, AFetcherGetsThatAppsPageAndItsAnswerArrivesAtTheNextFrame) {
    std::vector<std::string> fetched;
    scraper.setPageFetcher([&](const std::string& url, StorePageScraper::PageCallback done) {
        fetched.push_back(url);
        done(true, kPage); // at once: the caller still hears back only at the next frame
    });
    EXPECT_EQ(lookUp("com.other.app"), "https://lh.example/o.png");
    EXPECT_EQ(fetched, std::vector<std::string>{"https://play.example/details?id=com.other.app"});

    qx::test::LogCapture log;
    // Appended as it stands, this id would add a second query parameter. It is refused before the
    // fetcher is called, yet done still runs with an empty string.
    EXPECT_EQ(lookUp("com.other.app&hl=xx"), "");
    EXPECT_EQ(fetched.size(), 1u) << "an invalid id is not looked up";
    EXPECT_TRUE(log.contains("not a package id"));

    // The page holds a findable icon, so the empty answer can only come from the false flag.
    scraper.setPageFetcher([](const std::string&, StorePageScraper::PageCallback done) { done(false, kPage); });
    EXPECT_EQ(lookUp("com.other.app"), "") << "a failed request gives nothing";

    // A fetcher that answers in a later frame.
    StorePageScraper::PageCallback pending;
    // Keeps the callback instead of calling it, which lets the test choose the frame in which the
    // answer arrives.
    scraper.setPageFetcher([&](const std::string&, StorePageScraper::PageCallback done) { pending = std::move(done); });
    auto later = start("com.other.app");
    step(3);
    EXPECT_FALSE(later->has_value());
    ASSERT_TRUE(pending);
    pending(true, kPage);
    // No step lies between the answer and this check: the wait for the next frame applies only to
    // answers given inside the call.
    EXPECT_EQ(*later, "https://lh.example/o.png") << "an answer from a later frame is passed on at once";
}

TEST_F(StorePageTest, WithoutAPageAddressNothingIsFetched) {
    int fetches = 0;
    scraper.setPageFetcher([&](const std::string&, StorePageScraper::PageCallback done) {
        ++fetches;
        done(true, kPage);
    });
    // Replaces the address set by the fixture. An answer of "" rather than nullopt shows that done
    // runs even when there is nothing to fetch.
    useStorePage("");
    qx::test::LogCapture log;
    EXPECT_EQ(lookUp("com.other.app"), "");
    EXPECT_EQ(fetches, 0);
    EXPECT_TRUE(log.contains("no store page address"));
}

// The built-in fetch through the engine's HttpClient, against local servers.
class BuiltInFetchTest : public StorePageTest {
protected:
    // Starts a TLS server with a self-signed certificate and writes that certificate to caFile.
    // The client is not told about it here: each test that wants the server accepted must call
    // setCaBundlePath(caFile) itself. The settings get the server's address only after it has
    // started.
    void SetUp() override {
        StorePageTest::SetUp();
        ASSERT_FALSE(identity.certificatePem.empty());
        std::ofstream(caFile) << identity.certificatePem;
        server = std::make_unique<LocalHttpServer>(
            [this](const LocalHttpServer::Request& r, LocalHttpServer::Connection& c) { handle(r, c); }, identity);
        ASSERT_TRUE(server->start());
        useStorePage(server->url("/details?id="));
    }
    void TearDown() override {
        // Stopped before the members go, because the handler captures this.
        server->stop();
        StorePageTest::TearDown();
    }
    // Picks the reply by the exact request target, so a wrongly built address ends in the 404
    // branch.
    void handle(const LocalHttpServer::Request& r, LocalHttpServer::Connection& c) {
        const std::string& t = r.target;
        if (t == "/details?id=com.other.app") {
            c.sendResponse(200, kPage);
        } else if (t == "/details?id=com.no.icon") {
            c.sendResponse(200, "<html>nothing here</html>");
        } else if (t == "/details?id=com.huge.page") {
            // A real page of the app, made too large by padding.
            c.sendResponse(200, kPage + std::string(StorePageScraper::kMaxPageBytes, ' '));
        } else if (t == "/details?id=com.endless.page") {
            // There is no Content-Length, so the client can't tell the size in advance and has to
            // apply its limit while the body is arriving.
            c.send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + kPage);
            const std::string chunk(64 * 1024, ' ');
            // Goes on until send reports failure, so this handler ends only when the connection
            // can no longer be written to.
            while (c.send(chunk)) {
            }
        } else if (t == "/details?id=com.to.http") {
            // Redirects from https to plain http, and the lookup is expected to fail rather than
            // end in an icon.
            c.sendResponse(302, "", {"Location: http://127.0.0.1:1/details?id=com.other.app"});
        } else {
            c.sendResponse(404, "no such app");
        }
    }
    // Declaration order matters: caFile is built from tmp, and server, being last, is destroyed
    // first, while the identity and the directory still exist.
    qx::test::TempDir tmp;
    const std::string caFile = tmp.file("ca.pem");
    qx::test::TlsIdentity identity = qx::test::TlsIdentity::createSelfSigned();
    std::unique_ptr<LocalHttpServer> server;
};

TEST_F(BuiltInFetchTest, TheIconComesFromTheTrustedStorePage) {
    qx::HttpClient::getInstance()->setCaBundlePath(caFile);
    qx::test::LogCapture log;
    EXPECT_EQ(lookUp("com.other.app"), "https://lh.example/o.png");
    // A single request shows that the page is fetched once, without a retry or a probe beforehand.
    EXPECT_EQ(server->requestCount(), 1);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(BuiltInFetchTest, FailedRequestsGiveNothingWithAMessage) {
    qx::HttpClient::getInstance()->setCaBundlePath(caFile);
    struct Case {
        const char* id;
        const char* logged; // "" for nothing
    };
    // Every row yields an empty icon, so the logged text is what tells the failures apart. 2097152
    // bytes is 2 MiB; the huge page passes its limit by the length of kPage, the endless one by
    // never stopping.
    const Case cases[] = {
        {"com.missing.app", "status 404"},
        {"com.huge.page", "store page request failed (response larger than 2097152 bytes"},
        {"com.endless.page", "store page request failed (response larger than 2097152 bytes"},
        {"com.to.http", "store page request failed"},
        {"com.no.icon", ""}, // fetched, but no icon in it
    };
    for (const Case& c : cases) {
        // A new capture for each row, so a message from one case can't satisfy the next.
        qx::test::LogCapture log;
        EXPECT_EQ(lookUp(c.id), "") << c.id;
        // The first character of "" is the terminating zero, so such a row demands an empty log.
        if (*c.logged)
            EXPECT_TRUE(log.contains(c.logged)) << c.id;
        else
            EXPECT_TRUE(log.lines().empty()) << c.id;
    }
}

TEST_F(BuiltInFetchTest, AnUnreachableServerGivesNothing) {
    qx::HttpClient::getInstance()->setCaBundlePath(caFile);
    // TearDown stops the server again, so stop has to bear a second call.
    server->stop(); // nothing listens on its port any more
    qx::test::LogCapture log;
    EXPECT_EQ(lookUp("com.other.app"), "");
    EXPECT_TRUE(log.contains("store page request failed"));
}

TEST_F(BuiltInFetchTest, OnlyVerifiedHttpsPeersAreAsked) {
    qx::test::LogCapture log;
    // Unlike the tests above, this one never sets the CA bundle, so the self-signed certificate
    // can't be verified and the handshake has to fail before any request is sent.
    EXPECT_EQ(lookUp("com.other.app"), "") << "the local authority is not trusted";
    EXPECT_TRUE(log.contains("store page request failed"));
    EXPECT_EQ(server->requestCount(), 0) << "an unverified peer gets no request";

    // Atomic because the handler may run on another thread than the test.
    std::atomic<int> plainRequests{0};
    // Built without an identity, so it speaks plain http. It would serve a page with a valid icon,
    // which means an empty answer comes from the refusal and not from the content.
    LocalHttpServer plain([&](const LocalHttpServer::Request&, LocalHttpServer::Connection& c) {
        ++plainRequests;
        c.sendResponse(200, kPage);
    });
    ASSERT_TRUE(plain.start());
    useStorePage(plain.url("/details?id="));
    EXPECT_EQ(lookUp("com.other.app"), "");
    // The log still holds the first half's messages, so this looks for wording specific to the
    // scheme check.
    EXPECT_TRUE(log.contains("not https"));
    EXPECT_EQ(plainRequests.load(), 0);
}

} // namespace
