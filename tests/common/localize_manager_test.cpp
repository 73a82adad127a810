// LocalizeManager over small resource folders: which strings file and which table column a
// language reads, the rules of both readers, and per-language file names.
#include "_common/LocalizeManager.h"
#include "engine/platform/FileUtils.h"
#include "tests/common/RecordingHostBridge.h"
#include "tests/support/TestSupport.h"
#include <cstdio>
#include <fstream>
#include <functional>
#include <utility>
#include <vector>

namespace {

using Lang = PelrikLanguageType;
using Files = std::vector<std::pair<std::string, std::string>>;

class Localize : public ::testing::Test {
protected:
    void SetUp() override {
        qx::FileUtils* files = qx::FileUtils::getInstance();
        _oldRoot = files->getResourceRoot();
        _oldPaths = files->getSearchPaths();
        files->setResourceRoot(dir.path());
        files->setSearchPaths({});
        texts()->resetForTesting();
    }
    void TearDown() override {
        texts()->resetForTesting();
        qx::FileUtils::getInstance()->setResourceRoot(_oldRoot);
        qx::FileUtils::getInstance()->setSearchPaths(_oldPaths);
    }
    static LocalizeManager* texts() { return LocalizeManager::getInstance(); }
    void write(const Files& files) {
        for (const auto& [name, content] : files) {
            std::ofstream(dir.file(name), std::ios::binary) << content;
        }
    }
    void deviceLanguage(const std::string& code) { host->answers["getDeviceLanguageCode"] = code; }

    qx::test::TempDir dir;
    ScopedRecordingHost host;

private:
    std::string _oldRoot;
    std::vector<std::string> _oldPaths;
};

// The table files read here: the common table is absent, so each case adds its own.
const std::string kStringsEn = "\"S\" = \"strings en\";\n";
const std::string kStringsZh = "\"S\" = \"strings zh\";\n";
const std::string kTable = "Key,English,Chinese,Korean\n"
                           "T,table en,table zh,table ko\n";

struct Case {
    const char* what;
    Files files;
    const char* device;          // the device language code
    Lang selected;               // Auto follows the device
    std::function<void()> setUp; // enabled flags, further tables
    std::vector<std::pair<const char*, const char*>> shown;
};

TEST_F(Localize, TheLanguageDecidesTheStringsFileAndTheColumn) {
    const Case cases[] = {
        {"Dutch device: English strings and column",
         {{"Localized_en", kStringsEn}, {"Localized_zh", kStringsZh}, {"t.csv", kTable}},
         "nl",
         Lang::Auto,
         nullptr,
         {{"S", "strings en"}, {"T", "table en"}}},
        {"Chinese device, Chinese not enabled: English strings, Chinese column",
         {{"Localized_en", kStringsEn}, {"Localized_zh", kStringsZh}, {"t.csv", kTable}},
         "zh",
         Lang::Auto,
         nullptr,
         {{"S", "strings en"}, {"T", "table zh"}}},
        {"Chinese enabled: its own strings file",
         {{"Localized_en", kStringsEn}, {"Localized_zh", kStringsZh}, {"t.csv", kTable}},
         "ZH",
         Lang::Auto,
         [] { texts()->setEnableLanguage(Lang::Chinese, true); },
         {{"S", "strings zh"}, {"T", "table zh"}}},
        {"a selection wins over the device",
         {{"Localized_en", kStringsEn}, {"t.csv", kTable}},
         "zh",
         Lang::Korean,
         nullptr,
         {{"S", "strings en"}, {"T", "table ko"}}},
        {"a language without a column reads English",
         {{"t.csv", kTable}},
         "pl",
         Lang::Auto,
         [] { texts()->setEnableLanguage(Lang::Polish, true); },
         {{"T", "table en"}}},
        {"no strings file at all: the tables alone",
         {{"t.csv", kTable}},
         "ko",
         Lang::Auto,
         nullptr,
         {{"S", "S"}, {"T", "table ko"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        texts()->resetForTesting();
        for (const char* name : {"Localized_en", "Localized_zh", "t.csv"})
            std::remove(dir.file(name).c_str());
        write(c.files);
        deviceLanguage(c.device);
        if (c.setUp) c.setUp();
        texts()->addCsvFileName("t.csv");
        texts()->setSelectLanguage(c.selected);
        for (const auto& [key, text] : c.shown)
            EXPECT_EQ(texts()->getString(key), text) << key;
    }
}

// Korean is selected in every case: the rules of the table reader.
TEST_F(Localize, TableFilesFollowTheirRules) {
    const struct {
        const char* what;
        std::string table;
        std::vector<std::pair<const char*, const char*>> shown;
    } cases[] = {
        {"the header scan stops at the language: no English column after it",
         "Key,Note,Korean,English\nA,n,가,A en\nC,note\nD,n,,D en\nE,n,마\n",
         {{"A", "가"}, {"C", "C"}, {"D", "D"}, {"E", "마"}}},
        {"English before the language column is the fallback for a short row",
         "Key,English,Note,Korean\nA,A en,n,가\nC,C en\nD,D en,n,\n",
         {{"A", "가"}, {"C", "C en"}, {"D", "D"}}},
        {"quoted fields keep their commas; backslash-n breaks the line; fields are trimmed",
         "Key,Korean\nQ,\"하나, 둘\"\nN,  위\\n아래 \nR,\"끝\"\"\n",
         {{"Q", "하나, 둘"}, {"N", "위\n아래"}, {"R", "끝"}}},
        {"an empty line ends the file", "Key,Korean\nA,가\n\nB,나\n", {{"A", "가"}, {"B", "B"}}},
        {"a line of one field ends it too", "Key,Korean\nA,가\njunk\nB,나\n", {{"A", "가"}, {"B", "B"}}},
        {"Windows line ends", "Key,Korean\r\nA,가\r\nB,나\r\n", {{"A", "가"}, {"B", "나"}}},
        {"a header without the language or English gives nothing", "Key,French\nA,le\n", {{"A", "A"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        texts()->resetForTesting();
        write({{"t.csv", c.table}});
        texts()->addCsvFileName("t.csv");
        texts()->setSelectLanguage(Lang::Korean);
        for (const auto& [key, text] : c.shown)
            EXPECT_EQ(texts()->getString(key), text) << key;
    }
}

TEST_F(Localize, LaterFilesOverrideEarlierOnesButAnEmptyFieldKeepsTheEarlierText) {
    write({{"Localized_en", "\"A\" = \"strings\";\n\"B\" = \"strings\";\n\"E\" = \"\";\n"},
           {"one.csv", "Key,Korean\nA,첫째\nC,첫째\n"},
           {"two.csv", "Key,English,Korean\nC,two en,\nD,two en,둘째\n"}});
    texts()->addCsvFileName("one.csv");
    texts()->addCsvFileName("two.csv");
    texts()->setSelectLanguage(Lang::Korean);
    EXPECT_EQ(texts()->getString("A"), "첫째") << "a table overrides the strings file";
    EXPECT_EQ(texts()->getString("B"), "strings");
    EXPECT_EQ(texts()->getString("C"), "첫째") << "no fallback to English, the earlier text stays";
    EXPECT_EQ(texts()->getString("D"), "둘째");
    EXPECT_TRUE(texts()->hasString("E")) << "the strings file stores empty values";
    EXPECT_EQ(texts()->getString("E"), "");
}

TEST_F(Localize, StringsFileLinesFollowTheirRules) {
    write({{"Localized_en", "/* A comment \"X\" = \"no\"; */\n"
                            "\"URL\" = \"https://x.example/a\";\n"
                            "\"Plain\" = \"Hello\";\n"
                            "\t\"Spaced\"   =   \"Hi there\";;\n"
                            "\"Broken\" = \"one\\ntwo\";\n"
                            "\"NoEquals\" \"x\";\n"
                            "\"Win\" = \"crlf\";\r\n"
                            "\"Tail\" = \"a;\";\n"}});
    texts()->setSelectLanguage(Lang::English);
    const std::pair<const char*, const char*> shown[] = {
        {"X", "X"},
        {"URL", "URL"},
        {"Plain", "Hello"},
        {"Spaced", "Hi there"},
        {"Broken", "one\ntwo"},
        {"NoEquals", "NoEquals"},
        {"Win", "crlf"},
        {"Tail", "a;"},
    };
    for (const auto& [key, text] : shown)
        EXPECT_EQ(texts()->getString(key), text) << key;
}

TEST_F(Localize, TheTableIsReadLazilyAndAKeyWithoutEntryStaysValidAcrossReloads) {
    write({{"Localized_en", "\"A\" = \"first\";\n"}});
    const std::string& missing = texts()->getString("NO_SUCH_KEY");
    EXPECT_EQ(missing, "NO_SUCH_KEY");
    EXPECT_EQ(texts()->getString("A"), "first") << "the first look-up read the files";
    write({{"Localized_en", "\"A\" = \"second\";\n"}, {"late.csv", "Key,English\nB,late\n"}});
    texts()->addCsvFileName("late.csv");
    EXPECT_EQ(texts()->getString("A"), "first") << "nothing is read again until a reload";
    EXPECT_EQ(texts()->getString("B"), "B");
    texts()->setSelectAutoLanguage();
    EXPECT_EQ(texts()->getString("A"), "second");
    EXPECT_EQ(texts()->getString("B"), "late");
    EXPECT_EQ(missing, "NO_SUCH_KEY") << "still valid after two reloads";
}

TEST_F(Localize, LanguageCodesAndIsoCodes) {
    const std::pair<const char*, Lang> codes[] = {
        {"en", Lang::English}, {"zh", Lang::Chinese},    {"nl", Lang::Dutch}, {"NB", Lang::Norwegian},
        {"no", Lang::English}, {"pt", Lang::Portuguese}, {"th", Lang::Thai},  {"zh-CN", Lang::English},
        {"", Lang::English},   {"xx", Lang::English},
    };
    for (const auto& [code, language] : codes)
        EXPECT_EQ(LocalizeManager::getCurrentLanguage(code), language) << code;
    deviceLanguage("ja");
    EXPECT_EQ(LocalizeManager::getCurrentLanguage(), Lang::Japanese);

    const std::pair<Lang, const char*> isoAtStart[] = {
        {Lang::English, "en"}, {Lang::Korean, "ko"}, {Lang::Japanese, "ja"}, {Lang::Chinese, "en"},
        {Lang::Dutch, "en"},   {Lang::Auto, "en"},   {Lang(42), "en"},
    };
    for (const auto& [language, iso] : isoAtStart)
        EXPECT_EQ(texts()->getLanguageIso(language), iso) << int(language);
    texts()->setEnableLanguage(Lang::Norwegian, true);
    texts()->setEnableLanguage(Lang::Dutch, true);
    texts()->setEnableLanguage(Lang::Korean, false);
    EXPECT_EQ(texts()->getLanguageIso(Lang::Norwegian), "no");
    EXPECT_EQ(texts()->getLanguageIso(Lang::Dutch), "en") << "no code of its own";
    EXPECT_EQ(texts()->getLanguageIso(Lang::Korean), "en");
    texts()->setEnableLanguage(Lang(42), true);
    EXPECT_FALSE(texts()->isEnabledLanguage(Lang(42)));
}

TEST_F(Localize, PerLanguageFileNamesNeverForSounds) {
    for (const char* name : {"title.png", "title_ko.png", "title_fr.png", "fx.wav", "fx_ko.wav", "bgm.MP3",
                             "bgm_ko.MP3", "Icon.PNG", "Icon_ko.PNG", "noext_ko"})
        write({{name, "x"}});
    const struct {
        Lang language;
        bool enableFrench;
        const char* name;
        const char* shown;
    } cases[] = {
        {Lang::Korean, false, "title.png", "title_ko.png"},
        {Lang::Korean, false, "Icon.PNG", "Icon_ko.PNG"},
        {Lang::Korean, false, "fx.wav", "fx.wav"},
        {Lang::Korean, false, "bgm.MP3", "bgm.MP3"},
        {Lang::Korean, false, "noext", "noext"},
        {Lang::Korean, false, "other.png", "other.png"},
        {Lang::French, false, "title.png", "title.png"},
        {Lang::French, true, "title.png", "title_fr.png"},
        {Lang::English, false, "title.png", "title.png"},
        {Lang::French, true, "fx.wav", "fx.wav"},
    };
    for (const auto& c : cases) {
        texts()->resetForTesting();
        texts()->setEnableLanguage(Lang::French, c.enableFrench);
        texts()->setSelectLanguage(c.language);
        EXPECT_EQ(texts()->getLocalizeFileName(c.name), c.shown) << c.name << " in " << int(c.language);
    }
    deviceLanguage("ko");
    texts()->setSelectAutoLanguage();
    EXPECT_EQ(texts()->getLocalizeFileName("title.png"), "title_ko.png") << "automatic follows the device";
}

TEST_F(Localize, NumbersFillOnlyTheFirstIntegerConversion) {
    const std::pair<const char*, const char*> cases[] = {
        {"Score x%lld", "Score x7"},
        {"%d%%", "7%"},
        {"%s %d", "%s 7"},
        {"%d and %d", "7 and %d"},
        {"none", "none"},
        {"50%", "50%"},
        {"%hd", "7"},
        {"", ""},
    };
    for (const auto& [pattern, shown] : cases)
        EXPECT_EQ(LocalizeManager::formatNumber(pattern, 7), shown) << pattern;
    EXPECT_EQ(LocalizeManager::formatNumber("%lld", -9000000000LL), "-9000000000");
}

} // namespace
