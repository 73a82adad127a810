// quillix-server: a development server for the common game server API (run reports and
// app-install reports), keeping installations, players and offers in SQLite. See README.md.
//
//   quillix-server [--host H] [--port N] [--db FILE] [--seed FILE] [--cert PEM --key PEM]
//                  [--fault err[=CODE]|empty|badjson|stall]
//
// Prints "quillix-server: listening on <base URL>" once it accepts connections (port 0 takes
// a free one), then serves until killed. Exit status 2 for a bad command line, 1 when it
// cannot start.
#include "server/Storage.h"
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <httplib.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sstream>
#include <string>
#include <thread>

using namespace qxserver;

namespace {

// Serves two form-encoded POST endpoints and answers in JSON, with the lasting data kept in a
// Storage. main reads the options, opens the store, applies the seed, sets up an HTTP or HTTPS
// server, registers the handlers, binds the port and then blocks in the listen loop. A run report
// goes through formFields to runAnswer, which records it and builds the reply from the player, the
// settings and the offers. Handlers can run on several threads at once: they share the store,
// which locks itself, and the options, which no longer change. The fault mode is checked first, so
// a faulted request leaves the store untouched.
constexpr const char* kApi = "/api/pelrik";
constexpr std::size_t kMaxBodyBytes = 64 * 1024;
// Applies to a value after decoding, in bytes, not characters.
constexpr std::size_t kMaxFieldBytes = 256;

// The defaults hold for options not given. An empty cert means plain HTTP, an empty fault means
// normal answers, and faultCode is used only by the "err" mode.
struct Options {
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string db = "quillix-server.db";
    std::string seed, cert, key, fault;
    int faultCode = 9001;
};

// Gives -1 for a character that is no hex digit, which lets formDecode tell a real escape from a
// bare percent sign.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes one key or value: "a%20b+c" becomes "a b c". A percent sign without two hex digits after
// it stays as text, so "100%" and "%zz" come out unchanged.
std::string formDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            // Both digits must lie inside the text: "%41" has size 3, so at i = 0 the test 2 < 3
            // holds, while "%4" fails it and is copied as it is.
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() + 0 && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            // For "%41" this is 4 * 16 + 1 = 65, the letter A.
            out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            // Skips the two digits; the loop's own step skips the percent sign.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The form fields of a body; each value cut to kMaxFieldBytes.
std::map<std::string, std::string> formFields(const std::string& body) {
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    // The last pair sets start to size + 1, which ends the loop. An empty body makes one pass over
    // an empty pair, which is dropped for want of "=".
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(start, end - start);
        // Only the first "=" splits, so "a=b=c" gives key "a" and value "b=c". Splitting comes
        // before decoding, so an escaped %26 or %3D in a value is not taken for a separator.
        const std::size_t eq = pair.find('=');
        if (eq != std::string::npos) {
            std::string value = formDecode(pair.substr(eq + 1));
            if (value.size() > kMaxFieldBytes) value.resize(kMaxFieldBytes);
            // When a key is repeated, the last value wins.
            fields[formDecode(pair.substr(0, eq))] = value;
        }
        start = end + 1;
    }
    return fields;
}

std::string field(const std::map<std::string, std::string>& fields, const char* key) {
    const auto it = fields.find(key);
    return it == fields.end() ? "" : it->second;
}

// Reads plain decimal digits only; an empty text, a sign, a space or more than 20 characters give
// 0. Callers that must tell a real "0" from bad text have to look at the text themselves, as
// --port does. Twenty digits are enough for the largest 64-bit value, and strtoull stops at that
// maximum if they exceed it.
std::uint64_t number(const std::string& text) {
    if (text.empty() || text.size() > 20) return 0;
    for (char c : text)
        if (c < '0' || c > '9') return 0;
    return std::strtoull(text.c_str(), nullptr, 10);
}

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Passes the length, so a NUL inside the text does not end the string early.
void writeString(Writer& w, const std::string& s) { w.String(s.data(), rapidjson::SizeType(s.size())); }

// Records the run first, then builds the reply around the player that recordRun settled on, which
// need not be the one named in UTID. Missing fields count as an empty string or 0. The store locks
// for each call, not for the whole reply.
std::string runAnswer(Storage& store, const std::map<std::string, std::string>& f) {
    RunReport report;
    report.uuid = field(f, "UUID");
    report.os = field(f, "OS");
    report.version = field(f, "VER");
    report.model = field(f, "MDL");
    report.country = field(f, "CC");
    report.language = field(f, "LN");
    report.timeZone = field(f, "TZ");
    report.userId = number(field(f, "UTID"));
    const UserRecord user = store.recordRun(report);
    // Clamped rather than just cast: 4294967296 would otherwise wrap to 0 and bring back offers
    // from the start of the list. Without MNID it is 0, which asks for offers with ids from 1 up.
    const std::uint32_t afterId = std::uint32_t(std::min<std::uint64_t>(number(field(f, "MNID")), UINT32_MAX));

    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    w.Key("RT");
    w.String("OK");
    w.Key("DT");
    w.StartObject();
    w.Key("gmt");
    w.Uint64(std::uint64_t(std::time(nullptr)));
    w.Key("aif");
    w.StartObject();
    for (const auto& [key, value] : store.appSettings()) {
        w.Key(key.c_str());
        // Settings are stored as text, but these keys go out as JSON numbers: c_s "600" is sent as
        // 600, while ado "1234" stays a string because it is not listed.
        const bool numeric = key == "c_s" || key == "c_m" || key == "c_f" || key == "adc" || key == "add" ||
                             key == "ascc" || key == "aort";
        // At most nine digits, so the largest value, 999999999, fits a 32-bit unsigned. Anything
        // else, such as an empty value or "1.5", is sent as a string.
        if (numeric && !value.empty() && value.size() < 10 &&
            value.find_first_not_of("0123456789") == std::string::npos)
            w.Uint(unsigned(std::strtoul(value.c_str(), nullptr, 10)));
        else
            writeString(w, value);
    }
    w.EndObject();
    w.Key("uif");
    w.StartObject();
    w.Key("utid");
    w.Uint64(user.userId);
    w.Key("cc");
    // A player stored without a country gets the one just reported, in the reply only.
    writeString(w, user.country.empty() ? report.country : user.country);
    w.Key("mnid");
    // The highest id in the store, whether or not the list below holds any offers.
    w.Uint(store.maxOfferId());
    w.Key("sgt");
    w.Double(user.saveTime);
    w.Key("scr");
    w.Uint64(user.score);
    w.Key("nick");
    writeString(w, user.nickName);
    w.Key("public");
    writeString(w, user.publicCopy);
    w.Key("private");
    writeString(w, user.privateCopy);
    w.EndObject();
    w.Key("ntc");
    w.StartArray();
    for (const Offer& o : store.offersAfter(afterId)) {
        w.StartObject();
        w.Key("nid");
        w.Uint(o.id);
        w.Key("msg");
        writeString(w, o.message);
        w.Key("url");
        writeString(w, o.imageUrl);
        w.Key("aids");
        writeString(w, o.appIds);
        w.Key("rtyp");
        w.Int64(o.rewardType);
        w.Key("rprc");
        w.Uint(o.rewardAmount);
        w.Key("sday");
        w.Uint(o.days);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Gives a member as text, whether the JSON holds a string or an integer, so 600 and "600" in a
// seed mean the same. IsUint64 covers integers from 0 up and IsInt64 adds the negative ones. A
// missing member, fraction, boolean, null or nested value gives an empty string.
std::string str(const rapidjson::Value& o, const char* key) {
    const auto it = o.FindMember(key);
    if (it == o.MemberEnd()) return "";
    if (it->value.IsString()) return it->value.GetString();
    if (it->value.IsUint64()) return std::to_string(it->value.GetUint64());
    if (it->value.IsInt64()) return std::to_string(it->value.GetInt64());
    return "";
}

// Reads JSON numbers only: 1.5 gives 1.5, but the string "1.5" gives 0, as does a missing member.
double dbl(const rapidjson::Value& o, const char* key) {
    const auto it = o.FindMember(key);
    return it != o.MemberEnd() && it->value.IsNumber() ? it->value.GetDouble() : 0;
}

// {"aif": {key: value}, "offers": [{"nid","msg","url","aids","rtyp","rprc","sday"}],
//  "users": [{"utid","cc","nick","scr","sgt","private","public"}]}
bool applySeed(Storage& store, const std::string& path, std::string& why) {
    // Fails only when the file cannot be read or is not a JSON object; sections that are missing
    // or of the wrong type are skipped. Rows are written by key or id, so starting again with the
    // same seed overwrites them rather than adding copies.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot read the seed file '" + path + "'";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    // The iterative parser keeps its state on the heap, so deep nesting does not use up the call
    // stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.str().c_str());
    if (doc.HasParseError() || !doc.IsObject()) {
        why = "the seed file '" + path + "' is not a JSON object";
        return false;
    }
    const rapidjson::Document& d = doc;
    // HasMember comes first because operator[] asserts that the member exists.
    if (d.HasMember("aif") && d["aif"].IsObject())
        for (auto m = d["aif"].MemberBegin(); m != d["aif"].MemberEnd(); ++m)
            store.setAppSetting(m->name.GetString(), str(d["aif"], m->name.GetString()));
    if (d.HasMember("offers") && d["offers"].IsArray())
        for (const auto& o : d["offers"].GetArray()) {
            // FindMember, used by str and dbl, needs an object, so other array elements are passed
            // over.
            if (!o.IsObject()) continue;
            Offer offer;
            offer.id = std::uint32_t(number(str(o, "nid")));
            offer.message = str(o, "msg");
            offer.imageUrl = str(o, "url");
            offer.appIds = str(o, "aids");
            offer.rewardType = std::int64_t(number(str(o, "rtyp")));
            offer.rewardAmount = std::uint32_t(number(str(o, "rprc")));
            offer.days = std::uint32_t(number(str(o, "sday")));
            store.putOffer(offer);
        }
    if (d.HasMember("users") && d["users"].IsArray())
        for (const auto& o : d["users"].GetArray()) {
            if (!o.IsObject()) continue;
            UserRecord user;
            user.userId = number(str(o, "utid"));
            user.country = str(o, "cc");
            user.nickName = str(o, "nick");
            user.score = number(str(o, "scr"));
            user.saveTime = dbl(o, "sgt");
            user.privateCopy = str(o, "private");
            user.publicCopy = str(o, "public");
            store.putUser(user);
        }
    return true;
}

// Returns the exit status, so that main can report the problem and leave in one statement.
int usage(const std::string& problem) {
    std::fprintf(stderr,
                 "quillix-server: %s\nusage: quillix-server [--host H] [--port N] [--db FILE] [--seed FILE]"
                 " [--cert PEM --key PEM] [--fault err[=CODE]|empty|badjson|stall]\n",
                 problem.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as the option's value and moves i past it. At the end of the
        // list it gives false, so the option falls through all the tests to the "unknown or
        // incomplete" message.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--host" && value(o.host)) continue;
        if (a == "--db" && value(o.db)) continue;
        if (a == "--seed" && value(o.seed)) continue;
        if (a == "--cert" && value(o.cert)) continue;
        if (a == "--key" && value(o.key)) continue;
        if (a == "--port" && value(v)) {
            const std::uint64_t n = number(v);
            // number() gives 0 for bad text as well, so 0 is accepted only when written exactly
            // "0"; "abc" and "00" are refused.
            if ((n == 0 && v != "0") || n > 65535) return usage("--port: '" + v + "' is not a port number");
            o.port = int(n);
            continue;
        }
        if (a == "--fault" && value(v)) {
            // "err=42" splits into mode "err" and code 42. Without "=", substr takes the whole
            // text and faultCode keeps its default.
            const std::size_t eq = v.find('=');
            o.fault = v.substr(0, eq);
            if (eq != std::string::npos) o.faultCode = std::atoi(v.c_str() + eq + 1);
            if (o.fault != "err" && o.fault != "empty" && o.fault != "badjson" && o.fault != "stall")
                return usage("--fault: unknown mode '" + v + "'");
            continue;
        }
        return usage("unknown or incomplete option '" + a + "'");
    }
    // Refuses one without the other, so the test on cert alone is enough to choose between HTTP
    // and HTTPS below.
    if (o.cert.empty() != o.key.empty()) return usage("--cert and --key go together");

    std::string why;
    std::unique_ptr<Storage> store = openSqliteStorage(o.db, why);
    if (!store) {
        std::fprintf(stderr, "quillix-server: cannot open the database '%s': %s\n", o.db.c_str(), why.c_str());
        return 1;
    }
    if (!o.seed.empty() && !applySeed(*store, o.seed, why)) {
        std::fprintf(stderr, "quillix-server: %s\n", why.c_str());
        return 1;
    }

    std::unique_ptr<httplib::Server> server;
    if (o.cert.empty())
        server = std::make_unique<httplib::Server>();
    else
        server = std::make_unique<httplib::SSLServer>(o.cert.c_str(), o.key.c_str());
    // The plain server is valid as built; this catches a certificate or key that the TLS server
    // could not load.
    if (!server->is_valid()) {
        std::fprintf(stderr, "quillix-server: cannot use the certificate '%s' and key '%s'\n", o.cert.c_str(),
                     o.key.c_str());
        return 1;
    }
    server->set_payload_max_length(kMaxBodyBytes);
    server->set_read_timeout(10, 0);
    server->set_write_timeout(10, 0);

    const Options& opts = o;
    // Gives true when it has dealt with the request, and the handler must then return without
    // touching the store or the response. It refers to the options in main, which outlive the
    // server.
    auto faulted = [&opts](httplib::Response& res) {
        if (opts.fault.empty()) return false;
        if (opts.fault == "err") {
            res.set_content("{\"RT\":\"ERR\",\"code\":" + std::to_string(opts.faultCode) + "}", "application/json");
        } else if (opts.fault == "empty") {
            res.set_content("", "application/json");
        } else if (opts.fault == "badjson") {
            res.set_content("{\"RT\":\"OK\",\"DT\":{\"gmt\":", "application/json");
        } else {
            // Never answers; the client's time limits end the request.
            std::this_thread::sleep_for(std::chrono::hours(1));
        }
        return true;
    };
    // The handlers keep this reference. The store is declared before the server and is therefore
    // destroyed after it.
    Storage& db = *store;
    server->Post(std::string(kApi) + "/run/", [&db, faulted](const httplib::Request& req, httplib::Response& res) {
        if (faulted(res)) return;
        res.set_content(runAnswer(db, formFields(req.body)), "application/json");
    });
    server->Post(std::string(kApi) + "/app_install/",
                 [&db, faulted](const httplib::Request& req, httplib::Response& res) {
                     if (faulted(res)) return;
                     const auto f = formFields(req.body);
                     const std::string appId = field(f, "AID");
                     // An empty AID would otherwise be counted as an app of its own; a missing OS
                     // is accepted and counted under an empty name.
                     if (appId.empty()) {
                         res.set_content("{\"RT\":\"ERR\",\"code\":1}", "application/json");
                         return;
                     }
                     db.recordInstall(appId, field(f, "OS"));
                     res.set_content("{\"RT\":\"OK\"}", "application/json");
                 });

    int port = o.port;
    // Binding is kept apart from listening, so that the port chosen by the system is known before
    // the URL is printed. Both ways of failing end as a port of 0 or less.
    if (port == 0) {
        port = server->bind_to_any_port(o.host.c_str());
    } else if (!server->bind_to_port(o.host.c_str(), port)) {
        port = -1;
    }
    if (port <= 0) {
        std::fprintf(stderr, "quillix-server: cannot listen on %s:%d\n", o.host.c_str(), o.port);
        return 1;
    }
    std::printf("quillix-server: listening on %s://%s:%d%s\n", o.cert.empty() ? "http" : "https", o.host.c_str(), port,
                kApi);
    // When stdout is a pipe it is buffered in blocks; without the flush, a program waiting for
    // this line would not see it while the server runs.
    std::fflush(stdout);
    // Blocks for as long as the server runs.
    return server->listen_after_bind() ? 0 : 1;
}
