/*
 * Turns a value into the single encrypted line of an info file and back. encode wraps what the
 * callback writes as the "D" member and encrypts it, and write stores the result; readText
 * decrypts a file's content and parse makes a document of it.
 */
#include "game/flow/infoFileCodec.h"
#include "_common/AESCipher.h"
#include "_common/JsonUtil.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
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
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.SetIndent(' ', 0);
    writer.StartObject();
    writer.Key("D");
    writeValue(writer);
    writer.EndObject();
    QX_ASSERT(writer.IsComplete(), "an info file's value was left incomplete");
    // An incomplete value gives "", which write takes as failure before it touches the file.
    if (!writer.IsComplete()) return "";
    return AESEncryptWithDevice(zipJson(buffer, false)) + "\n";
}

bool infoFile::write(const std::string& path, const std::function<void(Writer&)>& writeValue) {
    const std::string content = encode(writeValue);
    if (content.empty()) return false;
    return qx::FileUtils::getInstance()->writeStringToFile(content, path); // logs a failure
}

// Absent, empty and undecryptable files all come back as "", so the caller cannot tell them apart.
std::string infoFile::readText(const std::string& path, const char* fileName) {
    qx::FileUtils* files = qx::FileUtils::getInstance();
    if (!files->isFileExist(path)) return "";
    const std::vector<unsigned char> data = files->getDataFromFile(path); // logs a failed read
    if (data.empty()) return "";
    std::string text = AESDecryptWithDevice(data);
    if (text.empty()) QX_LOG_ERROR(kLog, "%s does not decrypt (damaged, or written on another installation)", fileName);
    return text;
}

bool infoFile::parse(const std::string& text, rapidjson::Document& doc, const char* fileName) {
    std::string why;
    if (parseJsonSafely(text, doc, &why)) return true;
    QX_LOG_ERROR(kLog, "%s is not valid JSON: %s", fileName, why.c_str());
    return false;
}
