// Hostile JSON text through the safe parser, every member getter over every member of every
// object and array, the text helpers, and a write-and-parse-again round trip.
#include "_common/JsonUtil.h"
#include "_common/NumberText.h"
#include "tests/fuzz/FuzzEnvironment.h"
#include <cmath>
#include <rapidjson/writer.h>
#include <vector>

namespace {

void readEveryWay(const rapidjson::Value& object, const char* name) {
    (void)getJsonStringValue(object, name, "d");
    (void)getJsonInt32Value(object, name, -1);
    (void)getJsonInt64Value(object, name, -1);
    (void)getJsonUint32Value(object, name, 1);
    (void)getJsonUint64Value(object, name, 1);
    FUZZ_CHECK(std::isfinite(getJsonDoubleValue(object, name, 0.5)));
    (void)getJsonBoolValue(object, name, true);
    (void)getJsonBool2Value(object, name, false);
}

std::string toText(const rapidjson::Value& v) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    v.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    rapidjson::Document doc;
    if (parseJsonSafely(text, doc)) {
        // Iterative walk: the depth is bounded, but the walk should not depend on it.
        std::vector<const rapidjson::Value*> pending{&doc};
        while (!pending.empty()) {
            const rapidjson::Value* v = pending.back();
            pending.pop_back();
            readEveryWay(*v, "a"); // on any kind, object or not
            if (v->IsObject()) {
                for (auto it = v->MemberBegin(); it != v->MemberEnd(); ++it) {
                    readEveryWay(*v, it->name.GetString());
                    pending.push_back(&it->value);
                }
            } else if (v->IsArray()) {
                for (auto it = v->Begin(); it != v->End(); ++it)
                    pending.push_back(&*it);
            }
        }
        // What was read writes back to text that reads the same.
        rapidjson::Document again;
        FUZZ_CHECK(parseJsonSafely(toText(doc), again));
        FUZZ_CHECK(fuzz::sameJson(doc, again));
    } else {
        FUZZ_CHECK(doc.HasParseError());
    }
    (void)zipJson(text, false);
    (void)unzipJson(zipJson(text, true));
    (void)NumberText::leadingInt64(text);
    (void)NumberText::leadingUint64(text);
    FUZZ_CHECK(std::isfinite(NumberText::leadingDouble(text)));
    return 0;
}
