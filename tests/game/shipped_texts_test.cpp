// The shipped text tables and strings files, read as the program reads them: every key has a
// text in each of the game's ten languages, with the placeholders of its English text, and
// every key the code or the screens ask for is there.
#include "_common/LocalizeManager.h"
#include "_common/StrUtil.h"
#include "engine/platform/FileUtils.h"
#include "game/flow/gameCustomizeInfo.h"
#include "tests/support/TestSupport.h"
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

using Lang = PelrikLanguageType;

struct GameLanguage {
    // The iso code also ends the name of the language's strings file, so "en" leads to
    // Localized_en, and it is compared with what the manager reports for the language.
    Lang language;
    const char* iso;
};
// In the order of the tables' columns.
const GameLanguage kLanguages[] = {
    {Lang::English, "en"}, {Lang::Chinese, "zh"},  {Lang::Spanish, "es"}, {Lang::Portuguese, "pt"},
    {Lang::Russian, "ru"}, {Lang::German, "de"},   {Lang::French, "fr"},  {Lang::Italian, "it"},
    {Lang::Korean, "ko"},  {Lang::Japanese, "ja"},
};
// Keys must be unique across both tables together, not just within one, because the table test
// keeps a single set of seen keys.
const char* const kTables[] = {LocalizeManager::kCommonTableFile, "csv/Common.csv"};
// Compared with the first row character for character. Column 0 is the key, so the language at
// index l of kLanguages has column l + 1; a new language needs an entry in both places, at
// matching positions.
const char* const kHeader = "Key,English,Chinese,Spanish,Portuguese,Russian,German,French,Italian,Korean,Japanese";

// Keys that screens reach through tables of their own (button kinds, server codes) or that
// screens still to come name; the code's literal keys are found by scanning the sources.
const char* const kNamedKeys[] = {
    "BTN_TEXT_OK",
    "BTN_TEXT_YES",
    "BTN_TEXT_NO",
    "BTN_TEXT_LATER",
    "Auto",
    "TITLE_OPTION",
    "TITLE_BALLS",
    "TEXT_MUSIC",
    "TEXT_SOUND",
    "TEXT_LANGUAGE",
    "TEXT_ON",
    "TEXT_OFF",
    "BTN_GET_JEWEL",
    "BTN_RETRY",
    "One_more_chance",
    "Tap_to_continue",
    "TEXT_PLAY_AT_PP",
    "MSG_HELP_01",
    "MSG_HELP_02",
    "MSG_HELP_04",
    "MSG_HELP_05",
    "MSG_HELP_ARROW",
    "MSG_VIEW_ADS_FOR_BOMB_CHANCE",
    "MSG_GOTO_HOME",
    "MSG_GC_NEED_CONNECT",
    "MSG_NEED_NETWORK",
    "MSG_NOT_ENOUGH_JEWEL_FOR_SAVESTART1",
    "MSG_ADS_JEWEL_01",
    "MSG_ADS_JEWEL_02",
    "TEXT_PLAY",
    "TEXT_BEST",
    "TEXT_SPEED",
    "TEXT_BOMB_CHANCE",
    "TEXT_PERFECT",
    "TEXT_PERFECT2",
    "TEXT_SCORE_XN",
    "alarm_msg_update_min_ver",
    "alarm_msg_update_cur_ver",
    "alarm_msg_exit_game",
    "alert_msg_local_time_chenged",
    "alert_msg_needs_network",
    "alert_msg_nick_other_used",
    "coupon_already_used_numner",
    "coupon_cannot_user_nuber",
    "alert_msg_svr_err_Unknown",
    "Quillix",
    "Play Calderwisp game",
    "Immediately run the game",
};

// A file that is not found gives an empty text, the same as an empty file, so callers have to
// check for content before they index into it.
std::string readResource(const std::string& name) {
    qx::FileUtils* files = qx::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(name);
    return path.empty() ? std::string() : files->getStringFromFile(path);
}

// "a\nb\n" gives the two lines "a" and "b". Just one trailing empty piece is dropped: a blank line
// elsewhere stays in the list and fails the callers' format checks.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out = StrUtil::componentsSeparatedByString(text, "\n");
    if (!out.empty() && out.back().empty()) out.pop_back(); // the file's last line end
    return out;
}

// The conversions of a text ("%d", "%lld", "%s"), in order; "%%" is none.
std::vector<std::string> placeholders(const std::string& text) {
    // "%%" stands first so that an escaped percent sign is consumed whole: in "%%d" the match is
    // "%%", and the rest, "d", is no conversion. Space is among the flags, so "50% discount"
    // yields "% d".
    static const std::regex conversion("%%|%[-+ #0-9.]*(hh|h|ll|l)?[diuxXsfc]");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), conversion); it != std::sregex_iterator(); ++it)
        if (it->str() != "%%") out.push_back(it->str());
    // The order is kept and callers compare whole lists, so a translation that swaps "%d" and "%s"
    // counts as different from the English text.
    return out;
}

// Every literal key the code hands to getString. Settings keys (dotted, read through
// AppSettings::getString) are not texts.
std::set<std::string> keysInSources() {
    // Group 1 is the key without its quotes. The backslash before the last quote keeps the raw
    // string from ending early at the bracket and quote; the regex reads it as a plain quote. A
    // key held in a variable does not match, which is why kNamedKeys exists.
    static const std::regex call(R"(getString\(\s*"([^"]+)\")");
    std::set<std::string> keys;
    // The sources are read from disk while the test runs. A folder that does not exist makes the
    // iterator throw, instead of quietly giving fewer keys.
    for (const char* folder : {"_common", "game", "platform"}) {
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(std::string(QX_SOURCE_DIR) + "/" + folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string source = text.str();
            // The whole file is searched as one string, so a call broken after its bracket is
            // still found. The regex iterators point into source, which therefore has to be a
            // named string that outlives the loop.
            for (auto it = std::sregex_iterator(source.begin(), source.end(), call); it != std::sregex_iterator(); ++it)
                if ((*it)[1].str().find('.') == std::string::npos) keys.insert((*it)[1].str());
        }
    }
    return keys;
}

class ShippedTexts : public qx::test::EngineTest {
protected:
    void TearDown() override {
        // The manager is one shared instance, so the language and tables left by select would
        // otherwise carry over into later tests.
        LocalizeManager::getInstance()->resetForTesting();
        EngineTest::TearDown();
    }
    // The texts of one language as the game reads them (its start-up hook adds its table).
    static LocalizeManager* select(Lang language) {
        // Every call returns the same instance: a pointer kept from an earlier call reads the
        // newly selected language afterwards.
        LocalizeManager* texts = LocalizeManager::getInstance();
        texts->resetForTesting();
        gameCustomizeInfo().init();
        texts->setSelectLanguage(language);
        return texts;
    }
};

TEST_F(ShippedTexts, EveryRowOfTheTablesHasTenTextsThatTheProgramReadsAsWritten) {
    std::set<std::string> seen;
    for (const char* table : kTables) {
        SCOPED_TRACE(table);
        const std::vector<std::string> rows = lines(readResource(table));
        // ASSERT, because rows[0] is read next; more than one row means the header and at least
        // one key.
        ASSERT_GT(rows.size(), 1u) << "missing or empty";
        EXPECT_EQ(rows[0], kHeader);
        for (std::size_t r = 1; r < rows.size(); ++r) {
            // The split is at every comma, so a text with a comma of its own gives 12 fields
            // instead of 11 and stops the test. Row r is line r + 1 of the file, as the header is
            // row 0.
            std::vector<std::string> fields = StrUtil::getTokens(rows[r], ",");
            ASSERT_EQ(fields.size(), std::size(kLanguages) + 1) << "line " << r + 1 << ": " << rows[r];
            for (std::string& f : fields)
                f = StrUtil::Trim(f);
            const std::string& key = fields[0];
            EXPECT_TRUE(seen.insert(key).second) << key << " is defined twice";
            const std::vector<std::string> english = placeholders(fields[1]);
            for (std::size_t l = 0; l < std::size(kLanguages); ++l) {
                const std::string& text = fields[l + 1];
                EXPECT_FALSE(text.empty()) << key << " has no " << kLanguages[l].iso << " text";
                EXPECT_TRUE(StrUtil::isValidUTF8(text)) << key << " " << kLanguages[l].iso;
                EXPECT_EQ(text.find('"'), std::string::npos) << key << ": a quotation mark would cut the field";
                EXPECT_EQ(placeholders(text), english) << key << " " << kLanguages[l].iso;
                // The table writes a line break as a backslash and an n; the program must return a
                // real one, so the expected text is converted first.
                EXPECT_EQ(select(kLanguages[l].language)->getString(key), StrUtil::ReplaceString(text, "\\n", "\n"))
                    << key << " " << kLanguages[l].iso;
            }
        }
    }
}

TEST_F(ShippedTexts, EachLanguageHasAStringsFileWithTheKeysOfTheEnglishOne) {
    auto entries = [](const std::string& iso) {
        std::map<std::string, std::string> out;
        for (const std::string& line : lines(readResource("Localized_" + iso))) {
            if (line.find("/*") != std::string::npos) continue;
            const std::size_t eq = line.find(" = ");
            EXPECT_TRUE(line.size() > 4 && line.front() == '"' && line.ends_with("\";") && eq != std::string::npos)
                << iso << ": " << line;
            // EXPECT does not end the loop, so a malformed line is left out here, before substr
            // could start beyond its end.
            if (eq == std::string::npos || line.size() < eq + 5) continue;
            // For "OK" = "Yes"; the length is 13 and eq is 4: the key is 2 characters from 1, the
            // text 3 characters from 8. A key listed twice keeps its last text.
            out[line.substr(1, eq - 2)] = line.substr(eq + 4, line.size() - eq - 6);
        }
        return out;
    };
    const std::map<std::string, std::string> english = entries("en");
    ASSERT_FALSE(english.empty());
    for (const GameLanguage& l : kLanguages) {
        SCOPED_TRACE(l.iso);
        const std::map<std::string, std::string> own = entries(l.iso);
        LocalizeManager* texts = select(l.language);
        EXPECT_EQ(texts->getLanguageIso(l.language), l.iso) << "the game enables it";
        // Equal counts, together with every English key being found below, mean that the two key
        // sets are the same.
        ASSERT_EQ(own.size(), english.size());
        for (const auto& [key, text] : english) {
            ASSERT_TRUE(own.count(key)) << key;
            EXPECT_FALSE(own.at(key).empty()) << key;
            EXPECT_EQ(placeholders(own.at(key)), placeholders(text)) << key;
            EXPECT_EQ(texts->getString(key), own.at(key)) << key;
        }
    }
}

TEST_F(ShippedTexts, EveryKeyTheCodeAndTheScreensAskForHasATextInEveryLanguage) {
    std::set<std::string> keys = keysInSources();
    // Has to come before the named keys are added: TEXT_PLAY is among them too, and would then
    // hide a scan that found nothing.
    EXPECT_TRUE(keys.count("TEXT_PLAY")) << "the scan finds the main menu's key";
    keys.insert(std::begin(kNamedKeys), std::end(kNamedKeys));
    for (const GameLanguage& l : kLanguages) {
        // Selecting in the outer loop sets the manager up once per language, not once per key.
        LocalizeManager* texts = select(l.language);
        for (const std::string& key : keys) {
            EXPECT_TRUE(texts->hasString(key)) << key << " in " << l.iso;
            EXPECT_FALSE(texts->getString(key).empty()) << key << " in " << l.iso;
        }
    }
}

} // namespace
