#pragma once
// Base of the objects that load and save themselves as one encrypted JSON file: the hex form
// of the device-key ciphertext of the pretty-written JSON object (4-space indent), then "\n".
// Such a file reads only on the installation that wrote it (CipherKeys.h).
//
// Subclasses write their members in writeMembers and read them from the document that load
// returns, with the getters of JsonUtil.h. Paths are full paths (PathManager's folders).
// Main thread.
#include <cstddef>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <string>

class JsonFileSerialize {
public:
    using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

    JsonFileSerialize() = default;
    virtual ~JsonFileSerialize() = default;
    JsonFileSerialize(const JsonFileSerialize&) = delete;
    JsonFileSerialize& operator=(const JsonFileSerialize&) = delete;

    // Resets the document to null, then, when the file at path exists and is not empty,
    // decrypts it with the device key and parses it (parseJsonSafely: hostile files are safe).
    // Returns the document, valid until the next load: null for a missing or empty file; one
    // that does not parse (or decrypts under another key), or that is not a regular file (a
    // link included), unreadable or larger than kMaxFileBytes, carries a parse error (and one
    // error line is logged). The caller checks IsObject() before reading members, and
    // HasParseError() before it replaces a file it could not read.
    static constexpr std::size_t kMaxFileBytes = std::size_t(4) << 20;
    virtual rapidjson::Document& load(const std::string& path);

    // Writes { writeMembers(arg) } to path through qx::SafeFileWriter: the old file stays
    // whole until the new one is complete on disk. False (one error line) when the file
    // could not be written or writeMembers left the JSON incomplete.
    virtual bool save(const std::string& path, int arg);

    rapidjson::Document& document() { return _doc; }

protected:
    // Writes the object's members (key, value pairs) into the open object.
    virtual void writeMembers(int arg, Writer& writer) = 0;

    rapidjson::Document _doc;
};
