#include "_common/infoFileCodec.h"
#include "_common/AESCipher.h"
#include "_common/JsonUtil.h"
#include "_common/saveQueue.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SaveGuard.h"
#include <rapidjson/writer.h>

namespace {
constexpr const char* kLog = "settings";
}

void infoFile::writeString(Writer& writer, std::string_view text) {
    rapidjson::StringBuffer literal;
    rapidjson::Writer<rapidjson::StringBuffer> plain(literal);
    plain.String(text.data(), rapidjson::SizeType(text.size()));
    std::string json(literal.GetString(), literal.GetSize());
    for (std::size_t at = json.find(": "); at != std::string::npos; at = json.find(": ", at + 7))
        json.replace(at + 1, 1, "\\u0020");
    writer.RawValue(json.data(), json.size(), rapidjson::kStringType);
}

std::string infoFile::encode(const std::function<void(Writer&)>& writeValue) {
    return encodeObject([&writeValue](Writer& writer) {
        writer.Key("D");
        writeValue(writer);
    });
}

std::string infoFile::encodeObject(const std::function<void(Writer&)>& writeMembers) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.SetIndent(' ', 0);
    writer.StartObject();
    writeMembers(writer);
    writer.EndObject();
    QX_ASSERT(writer.IsComplete(), "an info file's value was left incomplete");
    if (!writer.IsComplete()) return "";
    return AESEncryptWithDevice(zipJson(buffer, false)) + "\n";
}

bool infoFile::write(const std::string& path, const std::function<void(Writer&)>& writeValue) {
    return writeObject(path, [&writeValue](Writer& writer) {
        writer.Key("D");
        writeValue(writer);
    });
}

bool infoFile::writeObject(const std::string& path, const std::function<void(Writer&)>& writeMembers) {
    const std::string content = encodeObject(writeMembers);
    if (content.empty()) return false;
    return qx::FileUtils::getInstance()->writeStringToFile(content, path); // logs a failure
}

infoFile::ReadResult infoFile::read(const std::string& path) {
    saveQueue::drain(); // what is read is what was last saved
    ReadResult r;
    // No links: the writer would replace the link, not what it points to.
    qx::FileUtils::ReadResult file = qx::FileUtils::getInstance()->readFile(path, kMaxFileBytes, false);
    if (file.status == qx::FileUtils::ReadResult::Status::Absent) return r;
    r.status = ReadResult::Status::Damaged;
    if (!file) {
        r.problem = file.problem;
        return r;
    }
    if (file.data.empty()) {
        r.problem = "is empty";
        return r;
    }
    r.text = AESDecryptWithDevice(file.data);
    if (r.text.empty()) {
        r.problem = "does not decrypt (damaged, or written by another installation)";
        return r;
    }
    r.status = ReadResult::Status::Ok;
    return r;
}

std::string infoFile::readAtStart(const std::string& path) {
    ReadResult r = read(path);
    if (r.status == ReadResult::Status::Damaged) qx::SaveGuard::stopSaving(path, r.problem);
    return std::move(r.text);
}

bool infoFile::parse(const std::string& text, rapidjson::Document& doc, const char* fileName) {
    std::string why;
    if (parseJsonSafely(text, doc, &why)) return true;
    QX_LOG_ERROR(kLog, "%s is not valid JSON: %s", fileName, why.c_str());
    return false;
}
