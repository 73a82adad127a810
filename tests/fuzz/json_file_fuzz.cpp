// Hostile data files through JsonFileSerialize::load: raw bytes (first byte even), or JSON
// text encrypted under the device key as a real file would be (first byte odd). A document
// that loads is saved again from its members and must load back the same.
#include "_common/JsonFileSerialize.h"
#include "_common/JsonUtil.h"
#include "tests/fuzz/FuzzEnvironment.h"
#include <fstream>

namespace {

// Saves the members of another document.
class Copy : public JsonFileSerialize {
public:
    const rapidjson::Value* source = nullptr;

protected:
    void writeMembers(int, Writer& writer) override {
        for (auto it = source->MemberBegin(); it != source->MemberEnd(); ++it) {
            writer.Key(it->name.GetString(), it->name.GetStringLength());
            it->value.Accept(writer);
        }
    }
};

class Reader : public JsonFileSerialize {
protected:
    void writeMembers(int, Writer&) override {}
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string path = fuzz::scratchFolder() + "/input.dat";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (data[0] % 2)
            out << AESEncryptWithDevice(rest) << '\n';
        else
            out << rest;
    }
    Reader reader;
    rapidjson::Document& doc = reader.load(path);
    if (!doc.IsObject()) return 0;
    const rapidjson::Value& root = doc;
    for (auto it = root.MemberBegin(); it != root.MemberEnd(); ++it) {
        (void)getJsonStringValue(root, it->name.GetString());
        (void)getJsonInt64Value(root, it->name.GetString());
        (void)getJsonDoubleValue(root, it->name.GetString());
    }
    Copy copy;
    copy.source = &doc;
    const std::string savedPath = fuzz::scratchFolder() + "/saved.dat";
    FUZZ_CHECK(copy.save(savedPath, 0));
    Reader again;
    FUZZ_CHECK(again.load(savedPath).IsObject());
    FUZZ_CHECK(fuzz::sameJson(again.document(), doc));
    return 0;
}
