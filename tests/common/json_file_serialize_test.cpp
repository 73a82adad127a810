/*
 * Exercises saving a JSON object as an encrypted file and loading it back, together with the
 * failures on both paths. A small subclass supplies the members, and the fixture installs a fixed
 * UID before each test. The tests save a record or write raw text to one temporary path, load that
 * path into the record's own document and inspect the result. Captured log lines are counted as
 * well, because a failed load or save must be reported once while a missing or empty file stays
 * silent.
 */
#include "_common/JsonFileSerialize.h"
#include "_common/JsonUtil.h"
#include "engine/platform/SafeFileWriter.h"
#include "tests/common/CipherTestEnvironment.h"
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class Record : public JsonFileSerialize {
public:
    std::string name = "first";
    std::uint32_t count = 3;
    // When set, writeMembers leaves a nested object open, so the text it yields cannot be complete
    // JSON.
    bool unbalanced = false;

protected:
    // Writes members only; the surrounding braces come from the base. The arg value is the second
    // argument of save, so save(path, 7) ends with "arg": 7.
    void writeMembers(int arg, Writer& writer) override {
        writer.Key("name");
        writer.String(name.c_str());
        writer.Key("count");
        writer.Uint(count);
        writer.Key("arg");
        writer.Int(arg);
        if (unbalanced) {
            writer.Key("open");
            writer.StartObject();
        }
    }
};

// Gives an empty string when the file cannot be opened, which is why callers check for emptiness
// before using back().
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class EncryptedFile : public CipherTestEnvironment {
protected:
    void SetUp() override {
        CipherTestEnvironment::SetUp();
        installUID(kFixedUID);
    }
    // The hook belongs to the writer class, not to an instance, so it would outlive the test and
    // disturb later saves if it stayed installed.
    void TearDown() override {
        qx::SafeFileWriter::setFaultHookForTesting(nullptr);
        CipherTestEnvironment::TearDown();
    }
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // the next load reads it.
    void writeRaw(const std::string& content) { std::ofstream(path, std::ios::binary | std::ios::trunc) << content; }

    const std::string path = tmp.file("record.dat");
    Record record;
};

TEST_F(EncryptedFile, SavesPrettyJsonUnderTheDeviceKeyAndLoadsItBack) {
    record.name = "Ann \"the\" player";
    // Above the signed 32-bit maximum of 2147483647, so the round trip also shows that the count
    // is written and read as unsigned.
    record.count = 4000000000u;
    ASSERT_TRUE(record.save(path, 7));
    const std::string content = readFile(path);
    ASSERT_FALSE(content.empty());
    EXPECT_EQ(content.back(), '\n');
    const std::string hex = content.substr(0, content.size() - 1);
    // One AES block is 16 bytes, or 32 hex digits. The trailing newline is not part of the hex, so
    // it is cut off first.
    EXPECT_EQ(hex.size() % 32, 0u);
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(AESDecryptWithDevice(content),
              "{\n    \"name\": \"Ann \\\"the\\\" player\",\n    \"count\": 4000000000,\n    \"arg\": 7\n}");

    Record other;
    rapidjson::Document& doc = other.load(path);
    ASSERT_TRUE(doc.IsObject());
    EXPECT_EQ(getJsonStringValue(doc, "name"), "Ann \"the\" player");
    EXPECT_EQ(getJsonUint32Value(doc, "count"), 4000000000u);
    EXPECT_EQ(getJsonInt32Value(doc, "arg"), 7);
    EXPECT_EQ(&doc, &other.document());
}

TEST_F(EncryptedFile, AMissingOrEmptyFileLoadsAsNullWithoutError) {
    qx::test::LogCapture log;
    EXPECT_TRUE(record.load(path).IsNull());
    EXPECT_FALSE(record.document().HasParseError());
    writeRaw("");
    EXPECT_TRUE(record.load(path).IsNull());
    EXPECT_FALSE(record.document().HasParseError());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(EncryptedFile, AnUnreadableFileCarriesTheParseErrorAndIsLoggedOnce) {
    // The third text decrypts properly and fails only in the parser. The last one is balanced
    // JSON, refused for its depth alone.
    const std::string cases[] = {
        "this is not hex\n",
        AESEncrypt(R"({"name": "x"})", "another key") + "\n",      // another installation
        AESEncryptWithDevice(R"({"name": "x", "count": )") + "\n", // cut short
        AESEncryptWithDevice(std::string(100000, '[') + std::string(100000, ']')) + "\n",
    };
    for (const std::string& content : cases) {
        writeRaw(content);
        qx::test::LogCapture log;
        rapidjson::Document& doc = record.load(path);
        EXPECT_TRUE(doc.HasParseError());
        EXPECT_FALSE(doc.IsObject());
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(path));
    }
}

TEST_F(EncryptedFile, EachLoadStartsFromNothing) {
    ASSERT_TRUE(record.save(path, 1));
    ASSERT_TRUE(record.load(path).IsObject());
    writeRaw("garbage");
    {
        qx::test::LogCapture log;
        EXPECT_TRUE(record.load(path).HasParseError());
    }
    std::filesystem::remove(path);
    EXPECT_TRUE(record.load(path).IsNull());
    EXPECT_FALSE(record.document().HasParseError());
}

TEST_F(EncryptedFile, AFailedSaveIsReportedAndKeepsTheOldFile) {
    ASSERT_TRUE(record.save(path, 1));
    record.name = "second";
    // Requests over 40 bytes get Fault{0, 40}, without an error code, and smaller ones get ENOSPC.
    // Other steps get an empty Fault.
    qx::SafeFileWriter::setFaultHookForTesting([](qx::SafeFileWriter::Step step, std::size_t bytes) {
        if (step != qx::SafeFileWriter::Step::Write) return qx::SafeFileWriter::Fault{};
        return bytes > 40 ? qx::SafeFileWriter::Fault{0, 40} : qx::SafeFileWriter::Fault{ENOSPC};
    });
    qx::test::LogCapture log;
    EXPECT_FALSE(record.save(path, 2));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(getJsonStringValue(record.load(path), "name"), "first");
    EXPECT_FALSE(record.save(tmp.file("no/folder/record.dat"), 2));
}

TEST_F(EncryptedFile, MembersThatLeaveTheObjectOpenAreNotWritten) {
    ASSERT_TRUE(record.save(path, 1));
    record.unbalanced = true;
    qx::test::LogCapture log;
    EXPECT_FALSE(record.save(path, 2));
    EXPECT_EQ(log.lines().size(), 1u);
    // An arg of 1 belongs to the first save; 2 would mean the unfinished object had replaced it.
    EXPECT_EQ(getJsonInt32Value(record.load(path), "arg"), 1);
}

} // namespace
