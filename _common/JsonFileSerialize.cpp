/*
 * Moves one JSON object between a subclass and an encrypted file. Loading takes the bytes through
 * decryption and the guarded parser into _doc, while saving collects the output of writeMembers in
 * a buffer, encrypts it and writes it out.
 */
#include "_common/JsonFileSerialize.h"
#include "_common/AESCipher.h"
#include "_common/JsonUtil.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

rapidjson::Document& JsonFileSerialize::load(const std::string& path) {
    // A fresh document: also drops the memory pool and the parse error of earlier loads.
    rapidjson::Document().Swap(_doc);
    const qx::FileUtils::ReadResult file = qx::FileUtils::getInstance()->readFile(path, kMaxFileBytes, false);
    if (file.status == qx::FileUtils::ReadResult::Status::Absent) return _doc;
    if (!file) {
        QX_LOG_ERROR("files", "'%s' %s", path.c_str(), file.problem.c_str());
        // Parsing an empty text always fails, which leaves a parse error in _doc and so sets this
        // case apart from an absent file.
        _doc.Parse("");
        return _doc;
    }
    const std::vector<unsigned char>& bytes = file.data;
    if (bytes.empty()) return _doc;
    std::string why;
    if (!parseJsonSafely(AESDecryptWithDevice(bytes), _doc, &why))
        QX_LOG_ERROR("files", "'%s' is not a readable data file (%s)", path.c_str(), why.c_str());
    return _doc;
}

bool JsonFileSerialize::save(const std::string& path, int arg) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.SetIndent(' ', 4);
    writer.StartObject();
    writeMembers(arg, writer);
    writer.EndObject();
    // If writeMembers leaves a nested object open, the EndObject above closes that one and the
    // root stays open; returning here leaves the existing file alone.
    if (!writer.IsComplete()) {
        QX_LOG_ERROR("files", "'%s' not written: the object's members did not make a complete JSON object",
                     path.c_str());
        return false;
    }
    const std::string text = AESEncryptWithDevice(std::string_view(buffer.GetString(), buffer.GetSize())) + "\n";
    return qx::FileUtils::getInstance()->writeStringToFile(text, path); // logs on failure
}
