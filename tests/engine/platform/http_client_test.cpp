/*
 * Drives HttpClient against small HTTP servers running inside the test process. A test starts a
 * request, steps engine frames until the callback has copied the response into a shared Result,
 * and then checks that copy. The routes decide by path what the server does, including stalling,
 * never ending and sending replies that are not HTTP, and count the requests that arrived. The
 * client is one shared instance, so the fixture sets all its limits anew before each test and
 * shuts it down before the server stops.
 */
#include "engine/core/Engine.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/HttpRequest.h"
#include "engine/platform/HttpResponse.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestSupport.h"
#include <chrono>
#include <fstream>
#include <map>
#include <thread>

using namespace qx;
using Error = HttpResponse::Error;
using Type = HttpRequest::Type;

namespace {

// What the callback saw, copied out so that the checks need not touch the response later. The test
// and the callback share its ownership, so whichever ends last frees it.
struct Result {
    // A plain bool is enough: the callback sets it inside stepFrame(), on the same thread that
    // polls it.
    bool done = false;
    // Counted rather than flagged, so that a second callback for one request, or one after a
    // shutdown, is noticed.
    int calls = 0;
    bool succeed = false;
    long code = 0;
    Error error = Error::None;
    std::string errorText;
    std::string body;
    std::string answerHeader;
    std::string tag;
    // The thread the callback ran on, to be compared with the one that runs the test.
    std::thread::id thread;
};

// Routes of the plain server; `hits` counts requests per path.
class Routes {
public:
    // Requests are served at the same time on threads of the server, so a route may sleep without
    // holding up the others. A path that no branch knows gets a 500, which makes a mistyped route
    // fail its test.
    void handle(const test::LocalHttpServer::Request& r, test::LocalHttpServer::Connection& c) {
        {
            // Held for the counting alone. Kept while a route sleeps, it would block the other
            // requests and hits() too.
            std::lock_guard lock(_mutex);
            ++_hits[r.target];
        }
        const std::string& t = r.target;
        if (t == "/ok") {
            // The spaces around 42 are deliberate: the client must hand out the value without
            // them.
            c.sendResponse(200, "hello world", {"X-Answer:  42 "});
        } else if (t == "/missing") {
            c.sendResponse(404, "no such page");
        } else if (t == "/echo") {
            // Method, token and body as they arrived, joined by "|". A header that was not sent
            // leaves its place empty, as in "GET||".
            c.sendResponse(200, r.method + "|" + r.header("X-Token") + "|" + r.body);
        } else if (t == "/silent") {
            c.sleepFor(60); // until the server stops
        } else if (t == "/trickle") {
            c.send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n");
            // One byte every half second is 2 bytes per second. The announced 1000 bytes would
            // take over eight minutes, far longer than the time-outs in use. The loop ends once
            // send() or sleepFor() returns false.
            while (c.send("x") && c.sleepFor(0.5)) {
            }
        } else if (t == "/endless") {
            // Without a Content-Length the body lasts until the connection closes, so the client
            // can learn that it is too large only by counting what arrives.
            c.send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
            const std::string chunk(64 * 1024, 'z');
            while (c.send(chunk)) {
            }
        } else if (t == "/announced-huge") {
            // Announces 100 million bytes and sends none, so only the header can make the client
            // refuse it.
            c.send("HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\nConnection: close\r\n\r\n");
            c.sleepFor(60);
        } else if (t == "/to-ftp") {
            // Nothing has to listen on that port: the client must refuse the redirect before it
            // connects.
            c.sendResponse(302, "", {"Location: ftp://127.0.0.1:" + std::to_string(ftpPort) + "/file"});
        } else if (t == "/to-file") {
            c.sendResponse(302, "", {"Location: file:///etc/passwd"});
        } else if (t == "/to-ok") {
            c.sendResponse(302, "", {"Location: /ok"});
        } else if (t == "/loop") {
            c.sendResponse(302, "", {"Location: /loop"});
        } else if (t.rfind("/to-http", 0) == 0) {
            c.sendResponse(302, "", {"Location: " + plainOkUrl});
        } else if (t.rfind("/redirect/", 0) == 0) {
            // /redirect/<status>/<where>: "same" (this server), "port" (the other server),
            // "host" (this port under another host name).
            const int status = std::stoi(t.substr(10, 3));
            // "/redirect/" has 10 characters and the status always 3 digits, so the last part
            // starts at 14, after the slash: "/redirect/307/port" gives 307 and "port".
            const std::string where = t.substr(14);
            const std::string target = where == "same"   ? "/echo"
                                       : where == "port" ? otherOrigin + "/echo"
                                                         : "http://localhost:" + std::to_string(ownPort) + "/echo";
            c.sendResponse(status, "", {"Location: " + target});
        } else if (t == "/slow") {
            c.sleepFor(30); // or until the server stops
            c.sendResponse(200, "slow");
        } else if (auto raw = rawReplies().find(t); raw != rawReplies().end()) {
            c.send(raw->second);
        } else {
            c.sendResponse(500, "unknown route");
        }
    }
    // A path never asked for gives 0. The lookup adds an entry in that case, so it needs the lock
    // as much as the counting does.
    int hits(const std::string& path) {
        std::lock_guard lock(_mutex);
        return _hits[path];
    }

    // Replies that are not proper HTTP, sent as they are.
    static const std::map<std::string, std::string>& rawReplies() {
        // Built once, on first use, and not changed after that, so the server threads may read it
        // without the lock. "/garbage" needs its length of 21 spelled out: it begins with a zero
        // byte, where a C string would end.
        static const std::map<std::string, std::string> replies = {
            {"/garbage", std::string("\x00\x01\xfe garbage bytes\r\n\r\n", 21)},
            {"/http09", "<html>a reply of HTTP/0.9 has no status line</html>"},
            {"/code-99", "HTTP/1.1 99 Low\r\nContent-Length: 0\r\n\r\n"},
            {"/code-1000", "HTTP/1.1 1000 High\r\nContent-Length: 0\r\n\r\n"},
            {"/code-text", "HTTP/1.1 abc OK\r\nContent-Length: 0\r\n\r\n"},
            {"/version", "HTTP/3.5 200 OK\r\nContent-Length: 0\r\n\r\n"},
            {"/code-1", "HTTP/2 1 302 Found\r\nLocation: /ok\r\n\r\n"},
            {"/bad-encoding", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 5\r\n\r\nhello"},
            {"/lower-case",
             "HTTP/1.1 100 Continue\r\n\r\nhttp/1.1 200 OK\r\nX-Answer: 7\r\nContent-Length: 2\r\n\r\nok"},
            {"/huge-header-line", "HTTP/1.1 200 OK\r\nX-Big: " + std::string(10 << 20, 'a') + "\r\n\r\n"},
        };
        return replies;
    }

    int ftpPort = 21;
    // The addresses here are set before the first request that needs them, because the handlers
    // read them without the lock.
    std::string plainOkUrl;
    std::string otherOrigin; // "http://127.0.0.1:<port>" of another server
    int ownPort = 0;

private:
    // Guards the counters only.
    std::mutex _mutex;
    std::map<std::string, int> _hits;
};

class Http : public test::EngineTest {
protected:
    // Tests change these limits, and the client outlives them, so each test starts from the same
    // values: 5 seconds to connect, 10 in total, at least 1 byte per second over 10 seconds, and
    // bodies of up to 8 MiB.
    void SetUp() override {
        EngineTest::SetUp();
        client = HttpClient::getInstance();
        client->setTimeoutForConnect(5);
        client->setTimeoutForTotal(10);
        client->setLowSpeedLimit(1, 10);
        client->setMaxResponseBytes(8u << 20);
        client->setCaBundlePath("");
        server = std::make_unique<test::LocalHttpServer>(
            [this](const test::LocalHttpServer::Request& r, test::LocalHttpServer::Connection& c) {
                routes.handle(r, c);
            });
        // The port is known only once the server has started, so the addresses built from it
        // follow. A failure here skips the test body, but TearDown() still runs.
        ASSERT_TRUE(server->start());
        routes.plainOkUrl = server->url("/ok");
        routes.ownPort = server->port();
    }
    // The client goes first: its network thread has ended by the time the server and the engine
    // are taken down.
    void TearDown() override {
        client->shutdown();
        server->stop();
        client->setCaBundlePath("");
        EngineTest::TearDown();
    }

    // Runs frames until every result arrived; false after a generous bound (a hang, not a speed check).
    bool pumpUntilDone(const std::vector<std::shared_ptr<Result>>& results) {
        // Well above the 10 seconds that the fixture allows a transfer, so a request that merely
        // times out still completes within it. The steady clock is not moved by changes to the
        // system time.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            bool all = true;
            for (auto& r : results)
                all = all && r->done;
            if (all) return true;
            if (std::chrono::steady_clock::now() > giveUp) return false;
            // Callbacks are delivered from here. Waiting without stepping frames would never see a
            // result.
            Engine::getInstance()->stepFrame(0.016f);
            // Leaves time to the network and server threads instead of spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Returns at once with a Result that is still empty; a later frame fills it in. A cap of 0
    // leaves only the client's own.
    std::shared_ptr<Result> start(const std::string& url, Type type = Type::Get, const std::string& body = {},
                                  std::vector<std::string> headers = {}, std::uint64_t maxResponseBytes = 0) {
        auto result = std::make_shared<Result>();
        HttpRequest* request = HttpRequest::create();
        request->setUrl(url);
        request->setMaxResponseBytes(maxResponseBytes);
        request->setRequestType(type);
        request->setRequestData(body);
        request->setHeaders(std::move(headers));
        request->setTag("tag:" + url);
        // Captures the shared pointer by value, so the Result is still there if the test has given
        // up waiting and let go of its own.
        request->setResponseCallback([result](HttpClient*, HttpResponse* response) {
            Result& r = *result;
            ++r.calls;
            r.done = true;
            r.thread = std::this_thread::get_id();
            r.succeed = response->isSucceed();
            r.code = response->getResponseCode();
            r.error = response->getError();
            r.errorText = response->getErrorBuffer();
            r.body = response->getResponseDataString();
            // Asked for in lower case although the server sends "X-Answer": header names are found
            // whatever their case.
            r.answerHeader = response->getResponseHeader("x-answer");
            r.tag = response->getHttpRequest()->getTag();
        });
        client->send(request);
        return result;
    }

    // Starts one request and waits for it, checking what holds for every answer: it comes, once,
    // on the main thread. These checks do not stop the test, so after a time-out the caller gets a
    // Result with its default values.
    Result fetch(const std::string& url, Type type = Type::Get, const std::string& body = {},
                 std::vector<std::string> headers = {}, std::uint64_t maxResponseBytes = 0) {
        auto r = start(url, type, body, std::move(headers), maxResponseBytes);
        EXPECT_TRUE(pumpUntilDone({r})) << url << " never completed";
        EXPECT_EQ(r->thread, mainThread) << url;
        EXPECT_EQ(r->calls, 1) << url;
        return *r;
    }

    HttpClient* client = nullptr;
    Routes routes;
    std::unique_ptr<test::LocalHttpServer> server;
    // Taken when the fixture is built, which happens on the thread that runs the test and steps
    // the frames.
    const std::thread::id mainThread = std::this_thread::get_id();
    // Captures for the whole test, so counts of its lines cover every request made so far, not
    // just the last.
    test::LogCapture log;
};

TEST_F(Http, AnswersArriveOnTheMainThreadWithBodyStatusAndHeaders) {
    Result ok = fetch(server->url("/ok"));
    EXPECT_TRUE(ok.succeed);
    EXPECT_EQ(ok.code, 200);
    EXPECT_EQ(ok.error, Error::None);
    EXPECT_EQ(ok.body, "hello world");
    EXPECT_EQ(ok.answerHeader, "42");
    EXPECT_EQ(ok.tag, "tag:" + server->url("/ok"));
    // A successful request logs nothing.
    EXPECT_TRUE(log.lines().empty());

    // A 404 is a complete answer but not a success: the error is Http, while status and body can
    // still be read.
    Result missing = fetch(server->url("/missing"));
    EXPECT_FALSE(missing.succeed);
    EXPECT_EQ(missing.code, 404);
    EXPECT_EQ(missing.error, Error::Http);
    EXPECT_EQ(missing.body, "no such page");

    Result redirected = fetch(server->url("/to-ok"));
    EXPECT_TRUE(redirected.succeed);
    EXPECT_EQ(redirected.body, "hello world");
    EXPECT_EQ(redirected.answerHeader, "42") << "headers are the final response's";
}

TEST_F(Http, TheHeadersAreTheFinalResponsesWhateverTheCaseOfItsStatusLine) {
    // The same reply is fetched twice: once for the usual Result, once with a callback that takes
    // the whole list of header lines. The server sends a 100 Continue block first and then the
    // real one, whose status line starts with "http" in lower case. A client that knew only the
    // upper-case form could not tell where the second block begins.
    auto r = start(server->url("/lower-case"));
    std::vector<std::string> headers;
    auto raw = std::make_shared<Result>(); // only its done flag: the two transfers finish in any order
    HttpRequest* request = HttpRequest::create();
    request->setUrl(server->url("/lower-case"));
    request->setResponseCallback([&headers, raw](HttpClient*, HttpResponse* response) {
        headers = response->getResponseHeaders();
        raw->done = true;
    });
    client->send(request);
    ASSERT_TRUE(pumpUntilDone({r, raw}));
    EXPECT_TRUE(r->succeed) << r->errorText;
    EXPECT_EQ(r->body, "ok");
    EXPECT_EQ(r->answerHeader, "7");
    ASSERT_FALSE(headers.empty());
    EXPECT_EQ(headers.front(), "http/1.1 200 OK") << "no line of the 100 Continue before it";
}

TEST_F(Http, EveryMethodSendsItsBodyAndHeaders) {
    struct Case {
        Type type;
        const char* expected;
    };
    const Case cases[] = {
        {Type::Get, "GET|secret-token|"}, // a GET sends no body
        {Type::Post, "POST|secret-token|payload=1&b=2"},
        {Type::Put, "PUT|secret-token|payload=1&b=2"},
        {Type::Delete, "DELETE|secret-token|payload=1&b=2"},
    };
    for (const Case& c : cases) {
        // The same body and header are given to each method, so the difference in the GET row
        // comes from the client and not from the test.
        Result r = fetch(server->url("/echo"), c.type, "payload=1&b=2", {"X-Token: secret-token"});
        EXPECT_TRUE(r.succeed) << c.expected;
        EXPECT_EQ(r.body, c.expected);
    }
    EXPECT_FALSE(log.contains("secret-token")) << "header values are never logged";
}

TEST_F(Http, ManyRequestsAtOnceAllCompleteOnceOnTheMainThread) {
    std::vector<std::shared_ptr<Result>> results;
    // Indices 0, 3, 6 and 9 ask for "/missing", the other eight for "/ok". A result handed to the
    // wrong request would show up as a wrong status.
    for (int i = 0; i < 12; ++i)
        results.push_back(start(server->url(i % 3 ? "/ok" : "/missing")));
    ASSERT_TRUE(pumpUntilDone(results));
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(results[i]->calls, 1);
        EXPECT_EQ(results[i]->thread, mainThread);
        EXPECT_EQ(results[i]->code, i % 3 ? 200 : 404);
    }
    // A request stops counting as pending once its callback has run.
    EXPECT_EQ(client->pendingCount(), 0u);
}

TEST_F(Http, RequestsThatCannotBeSentFailThroughTheCallbackInALaterFrame) {
    struct Case {
        std::string url;
        std::vector<std::string> headers;
        Error error;
    };
    // The last two rows put a line break inside a header value, as CR LF and as LF alone. Sent as
    // given, either would add a second header of its own, so the whole request is refused.
    const Case cases[] = {
        {"ftp://127.0.0.1/file", {}, Error::RefusedProtocol},
        {"file:///etc/passwd", {}, Error::RefusedProtocol},
        {"not a url", {}, Error::InvalidRequest},
        {server->url("/ok"), {"X-Token: a\r\nX-Injected: 1"}, Error::InvalidRequest},
        {server->url("/ok"), {"X-Token: a\nX-Injected: 1"}, Error::InvalidRequest},
    };
    for (const Case& c : cases) {
        auto r = start(c.url, Type::Get, {}, c.headers);
        EXPECT_FALSE(r->done) << "callbacks never run inside send()";
        ASSERT_TRUE(pumpUntilDone({r}));
        EXPECT_FALSE(r->succeed) << c.url;
        EXPECT_EQ(r->error, c.error) << c.url;
        // -1 stands for no status received, which keeps it apart from every real status code.
        EXPECT_EQ(r->code, -1) << c.url;
        EXPECT_EQ(r->thread, mainThread);
    }
    EXPECT_EQ(server->requestCount(), 0) << "nothing reached the server";
}

TEST_F(Http, RedirectsLeaveOnlyForHttpAndAtMostThreeTimes) {
    Result ftp = fetch(server->url("/to-ftp"));
    EXPECT_FALSE(ftp.succeed);
    EXPECT_EQ(ftp.error, Error::RefusedProtocol);

    Result file = fetch(server->url("/to-file"));
    EXPECT_FALSE(file.succeed);
    EXPECT_EQ(file.error, Error::RefusedProtocol);
    // "root:" is what a password file would normally contain, so this shows that no local file was
    // read into the body.
    EXPECT_EQ(file.body.find("root:"), std::string::npos);

    Result loop = fetch(server->url("/loop"));
    EXPECT_FALSE(loop.succeed);
    EXPECT_EQ(loop.error, Error::TooManyRedirects);
    // The first request counts as well: with three redirects allowed, the route is hit four times
    // before the client gives up.
    EXPECT_EQ(routes.hits("/loop"), 1 + int(HttpClient::kMaxRedirects));
    EXPECT_TRUE(log.contains("failed"));
}

TEST_F(Http, CallerHeadersGoOnlyToTheOriginTheyWereSetFor) {
    // Declared before the server whose handler refers to it, so it is destroyed after that server.
    Routes otherRoutes;
    // A second server differs from the first only in its port, and that alone makes it another
    // origin.
    test::LocalHttpServer other([&](const test::LocalHttpServer::Request& r, test::LocalHttpServer::Connection& c) {
        otherRoutes.handle(r, c);
    });
    ASSERT_TRUE(other.start());
    routes.otherOrigin = "http://127.0.0.1:" + std::to_string(other.port());
    struct Case {
        std::string path;
        Type type;
        const char* echoed; // method|X-Token|body as the final server saw them
    };
    // Two rules meet here. 307 and 308 keep method and body, while 302 turns a POST and 303 a PUT
    // into a GET without a body. Apart from that, the token survives only when scheme, host and
    // port stay the same, so the "port" and "host" rows end without it.
    const Case cases[] = {
        {"/redirect/302/same", Type::Get, "GET|secret-token|"},
        {"/redirect/307/same", Type::Post, "POST|secret-token|payload"},
        {"/redirect/302/port", Type::Get, "GET||"},
        {"/redirect/307/port", Type::Get, "GET||"},
        {"/redirect/307/port", Type::Post, "POST||payload"},
        {"/redirect/308/port", Type::Put, "PUT||payload"},
        {"/redirect/302/port", Type::Post, "GET||"}, // a POST turned GET, as browsers do
        {"/redirect/303/same", Type::Put, "GET|secret-token|"},
        {"/redirect/302/host", Type::Get, "GET||"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Result r = fetch(server->url(c.path), c.type, "payload", {"X-Token: secret-token"});
        EXPECT_TRUE(r.succeed) << r.errorText;
        EXPECT_EQ(r.body, c.echoed);
    }
    // Five rows lead to the other port. The "same" and "host" rows end at the first server and are
    // not counted here.
    EXPECT_EQ(otherRoutes.hits("/echo"), 5);
    EXPECT_FALSE(log.contains("secret-token"));
    other.stop();
}

TEST_F(Http, AFastRequestIsNotDelayedBySlowOnes) {
    // Both limits must outlast the 30 silent seconds of "/slow". With the fixture's 10 seconds the
    // slow requests could end early and spoil the check that they are still waiting.
    client->setTimeoutForTotal(60);
    client->setLowSpeedLimit(1, 60);
    std::vector<std::shared_ptr<Result>> slow;
    for (int i = 0; i < 6; ++i)
        slow.push_back(start(server->url("/slow")));
    const auto sent = std::chrono::steady_clock::now();
    auto fast = start(server->url("/ok"));
    // Steps frames for the fast request only; the slow ones need not finish.
    ASSERT_TRUE(pumpUntilDone({fast}));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    // Recorded in the test report but not checked, since the time depends on how busy the machine
    // is.
    RecordProperty("fast_request_seconds", std::to_string(waited));
    EXPECT_TRUE(fast->succeed) << fast->errorText;
    for (auto& s : slow)
        EXPECT_FALSE(s->done) << "the slow ones are still waiting for their server";
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // No frames are stepped in this loop, so the count can rise only if the network thread sends
    // requests without help from the main thread.
    while (routes.hits("/slow") < 6 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(routes.hits("/slow"), 6) << "every slow request is in flight, none queued behind another";
}

TEST_F(Http, RepliesThatAreNotHttpSayWhatIsWrongWithThem) {
    struct Case {
        const char* path;
        Error error;
        const char* text;
    };
    // No status line at all gives NotHttp, one that cannot be accepted gives BadStatus. In
    // "/code-1" the number after the version is 1, so 1 is the status and the 302 behind it is not
    // followed. "/huge-header-line" sends 10 MiB in one line, far over the limit of 102400 bytes.
    const Case cases[] = {
        {"/garbage", Error::NotHttp, "no HTTP status line"},
        {"/http09", Error::NotHttp, "no HTTP status line"},
        {"/code-99", Error::BadStatus, "status line"},
        {"/code-1000", Error::BadStatus, "status line"},
        {"/code-text", Error::BadStatus, "status line"},
        {"/version", Error::BadStatus, "status line"},
        {"/code-1", Error::BadStatus, "status code 1 is not valid"},
        {"/bad-encoding", Error::BadResponse, "not valid HTTP"},
        {"/huge-header-line", Error::TooLarge, "header line longer than 102400 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Result r = fetch(server->url(c.path));
        EXPECT_FALSE(r.succeed);
        EXPECT_EQ(r.error, c.error) << r.errorText;
        EXPECT_NE(r.errorText.find(c.text), std::string::npos) << r.errorText;
    }
    // Exactly one line per failed request. A cause logged twice, or not at all, changes the count.
    EXPECT_EQ(log.lines().size(), std::size(cases));
}

TEST_F(Http, AServerThatNeverAnswersEndsAtTheTotalTimeout) {
    client->setTimeoutForTotal(1.5);
    client->setLowSpeedLimit(1, 60); // so that only the total time-out can end it
    Result r = fetch(server->url("/silent"));
    EXPECT_FALSE(r.succeed);
    EXPECT_EQ(r.error, Error::Timeout) << r.errorText;
    // No status line ever came, so there is no code to report.
    EXPECT_EQ(r.code, -1);
}

TEST_F(Http, ATricklingServerEndsAtTheLowSpeedLimit) {
    // Long enough that the speed limit of the next line ends the transfer first.
    client->setTimeoutForTotal(20);
    // First the bytes per second, then for how many seconds the transfer may stay below them: 2 is
    // under 4, so it ends after about one second.
    client->setLowSpeedLimit(4, 1); // the server sends 2 bytes/s
    Result r = fetch(server->url("/trickle"));
    EXPECT_FALSE(r.succeed);
    EXPECT_EQ(r.error, Error::TooSlow) << r.errorText;
    // The header had arrived before the transfer was cut off, so its status is kept along with the
    // error.
    EXPECT_EQ(r.code, 200);
    EXPECT_TRUE(log.contains("too slow"));
}

TEST_F(Http, BodiesStopAtTheSizeCap) {
    // 262144 bytes: four chunks of 64 KiB reach the cap exactly and the fifth goes over it.
    client->setMaxResponseBytes(256 * 1024);
    Result endless = fetch(server->url("/endless"));
    EXPECT_FALSE(endless.succeed);
    EXPECT_EQ(endless.error, Error::TooLarge);
    // What was received up to the cut may be kept, but never more than the cap.
    EXPECT_LE(endless.body.size(), 256u * 1024u);
    EXPECT_EQ(endless.code, 200);

    Result announced = fetch(server->url("/announced-huge"));
    EXPECT_EQ(announced.error, Error::TooLarge) << "refused from its Content-Length";
    EXPECT_TRUE(announced.body.empty());
}

TEST_F(Http, ARequestsOwnCapOnlyLowersTheClientsCap) {
    struct Case {
        std::uint64_t clientCap;
        std::uint64_t requestCap; // 0: none
        bool succeed;
    };
    // "/ok" answers the 11 bytes "hello world".
    const Case cases[] = {
        {8u << 20, 0, true}, {8u << 20, 11, true}, {8u << 20, 10, false}, {10, 0, false}, {10, 1u << 30, false},
    };
    for (const Case& c : cases) {
        client->setMaxResponseBytes(c.clientCap);
        Result r = fetch(server->url("/ok"), Type::Get, {}, {}, c.requestCap);
        EXPECT_EQ(r.succeed, c.succeed) << c.clientCap << " / " << c.requestCap;
        EXPECT_EQ(r.error, c.succeed ? Error::None : Error::TooLarge) << c.clientCap << " / " << c.requestCap;
    }
    // The last row left the client's cap at 10, which would hide the request's own cap tested
    // next.
    client->setMaxResponseBytes(8u << 20);
    Result endless = fetch(server->url("/endless"), Type::Get, {}, {}, 100 * 1024);
    EXPECT_EQ(endless.error, Error::TooLarge);
    EXPECT_LE(endless.body.size(), 100u * 1024u);
    EXPECT_TRUE(log.contains("response larger than 102400 bytes")) << "the message names the cap that applied";
}

TEST_F(Http, TlsPeersMustBeTrusted) {
    test::TempDir tmp;
    test::TlsIdentity identity = test::TlsIdentity::createSelfSigned();
    ASSERT_FALSE(identity.certificatePem.empty());
    Routes tlsRoutes;
    // The https server redirects "/to-http" to the plain server of the fixture, so a downgrade
    // that was followed would be counted there.
    tlsRoutes.plainOkUrl = server->url("/ok");
    test::LocalHttpServer tls(
        [&](const test::LocalHttpServer::Request& r, test::LocalHttpServer::Connection& c) { tlsRoutes.handle(r, c); },
        identity);
    ASSERT_TRUE(tls.start());

    // No bundle names this certificate yet, so the handshake has to fail. That comes before any
    // HTTP, which is why there is no status and the server has counted no request.
    Result refused = fetch(tls.url("/ok"));
    EXPECT_FALSE(refused.succeed);
    EXPECT_EQ(refused.error, Error::Tls) << refused.errorText;
    EXPECT_EQ(refused.code, -1);
    EXPECT_EQ(tls.requestCount(), 0);
    EXPECT_GE(tls.failedHandshakes(), 1);

    // Trusting exactly this certificate makes the same server work: the refusal was about trust.
    const std::string caFile = tmp.file("ca.pem");
    // The unnamed stream is closed at the end of the statement, so the file is complete before the
    // client is told about it.
    std::ofstream(caFile) << identity.certificatePem;
    client->setCaBundlePath(caFile);
    Result trusted = fetch(tls.url("/ok"));
    EXPECT_TRUE(trusted.succeed) << trusted.errorText;
    EXPECT_EQ(trusted.body, "hello world");

    // A trusted https server still may not send the request on over plain http.
    Result downgraded = fetch(tls.url("/to-http"));
    EXPECT_FALSE(downgraded.succeed);
    EXPECT_EQ(downgraded.error, Error::RefusedProtocol);
    // These are the counters of the plain server, not of the TLS one, which has served "/ok"
    // itself by now.
    EXPECT_EQ(routes.hits("/ok"), 0);
    tls.stop();
}

TEST_F(Http, ShutdownCancelsTransfersInFlightWithoutCallingBack) {
    // Raised so that no transfer ends by a time-out while the test waits: only the shutdown may
    // end them.
    client->setTimeoutForTotal(60);
    client->setLowSpeedLimit(1, 60);
    auto inFlight = start(server->url("/silent"));
    auto queued = std::vector<std::shared_ptr<Result>>();
    for (int i = 0; i < 5; ++i)
        queued.push_back(start(server->url("/silent")));
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits until all six have reached the server. Otherwise the shutdown might meet requests that
    // were never sent, and the test would not cover transfers in flight.
    while (routes.hits("/silent") < 6 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(routes.hits("/silent"), 6) << "every request is in flight at once";
    queued.push_back(start(server->url("/ok"))); // sent, not yet taken by the network thread

    client->shutdown(); // returns only once the network thread is joined
    EXPECT_EQ(client->pendingCount(), 0u);
    // Runs some frames after the shutdown, so that a callback still waiting for the main thread
    // would be delivered and counted.
    step(5);
    EXPECT_EQ(inFlight->calls, 0);
    for (auto& q : queued)
        EXPECT_EQ(q->calls, 0);

    // The client starts again on the next send.
    Result again = fetch(server->url("/ok"));
    EXPECT_TRUE(again.succeed);
}

} // namespace
