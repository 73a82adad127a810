#pragma once
// The form shared by the encrypted info files (privateinfo.dat, publicinfo.dat, appinfo.dat,
// mailinfo.dat): a JSON object ({"D": value} for most) on one line (pretty writer with zero
// indentation, then zipJson with compact false), encrypted with the device key (lowercase hex), then "\n". Files are
// replaced only through FileUtils::writeDataToFile (SafeFileWriter: temporary file, fsync, rename, folder fsync), so a
// failed or interrupted write leaves the previous file whole. Main thread.
#include <cstddef>
#include <functional>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <string>
#include <string_view>

namespace infoFile {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// Writes text as a string value that comes through zipJson unchanged: zipJson turns every
// ": " of the whole text into ":", so a ": " inside the value is written ":\u0020" (which
// reads back as ": "). Any other value is written exactly as Writer::String writes it.
void writeString(Writer& writer, std::string_view text);

// The file content of {"D": value}; writeValue writes value at the writer's position. ""
// when writeValue left the JSON incomplete (a programmer mistake; asserted).
std::string encode(const std::function<void(Writer&)>& writeValue);
// encode, then replaces the file at path. False on failure (one error line).
bool write(const std::string& path, const std::function<void(Writer&)>& writeValue);
// The same for an object whose members writeMembers writes (keys and values) instead of "D".
std::string encodeObject(const std::function<void(Writer&)>& writeMembers);
bool writeObject(const std::string& path, const std::function<void(Writer&)>& writeMembers);
// An info file never needs more than this.
constexpr std::size_t kMaxFileBytes = std::size_t(1) << 20;

// The decrypted text of the file at path, or why there is none. Absent: no file (a first
// start). Damaged: present but not readable as an info file — not a regular file (a link
// included), unreadable, empty (the writer never leaves one), larger than kMaxFileBytes, or
// not decrypting; problem continues the sentence "'<path>' …". Never logs. Waits for the
// writes saveQueue still holds first.
struct ReadResult {
    enum class Status { Ok, Absent, Damaged };
    Status status = Status::Absent;
    std::string text;
    std::string problem;
};
ReadResult read(const std::string& path);
// Reads the file for a start-up load: the text, or "" for an absent file; a damaged one
// stops saving (qx::SaveGuard names it) and gives "".
std::string readAtStart(const std::string& path);
// Parses text with the safe parser (no recursion, depth limit) into doc; false with one error
// line naming fileName.
bool parse(const std::string& text, rapidjson::Document& doc, const char* fileName);

} // namespace infoFile
