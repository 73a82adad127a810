// Hostile publicinfo.dat files through publicInfo: raw bytes (first byte even) or text
// encrypted under the device key as a real file would be (first byte odd). Loading never
// rewrites the file; resetData with saveAfter writes the one form the file ever holds.
#include "_common/AESCipher.h"
#include "_common/infoFileCodec.h"
#include "game/flow/publicInfo.h"
#include "tests/fuzz/FuzzEnvironment.h"
#include <fstream>
#include <sstream>

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string path = publicInfo::getFilePath();
    const std::string bytes = data[0] % 2 ? AESEncryptWithDevice(rest) + "\n" : rest;
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes; }
    publicInfo info;
    info.load();
    FUZZ_CHECK(readFile(path) == bytes);

    const bool accepted = info.resetData(rest, true);
    if (rest.empty()) FUZZ_CHECK(accepted);
    if (readFile(path) != bytes) {
        // Rewritten: only ever the empty record, and only for a document that had one.
        FUZZ_CHECK(accepted);
        rapidjson::Document doc;
        FUZZ_CHECK(infoFile::parse(infoFile::read(path).text, doc, publicInfo::kFileName));
        FUZZ_CHECK(doc.IsObject() && doc.HasMember("D"));
        const rapidjson::Value& d = doc["D"];
        FUZZ_CHECK(d.IsObject() && d.MemberCount() == 0);
    }
    return 0;
}
