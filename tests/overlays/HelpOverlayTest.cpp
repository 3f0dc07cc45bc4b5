// Help reaches a page in two steps: cell-logic identifier to topic (per language and sheet kind),
// topic to context number, number to page file. A gap anywhere shows an empty help window.
#include "tests/overlays/OverlaySupport.h"

#include "markup/NameTables.h"
#include "tests/support/Texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

using namespace overlaytest;
namespace fs = std::filesystem;

namespace {

// Parsed once, on the first call, and the same blocks are then reused by every later call and
// every test.
const Blocks& English()
{
    static const Blocks blocks(kOverlayEnglish);
    return blocks;
}

// Parsed once, on the first call, and shared like the English blocks.
const Blocks& Help()
{
    static const Blocks blocks(kOverlayHelp);
    return blocks;
}

// First field to second field of a TAB-separated block; the context block keeps the last line.
std::map<std::string, std::string> tabTable(const std::string& key, bool lastWins)
{
    std::map<std::string, std::string> table;
    for (const std::string& line : Help().Lines(key)) {
        size_t tab = line.find('\t');
        // Lines without a TAB are skipped, so they never become keys. Only the first TAB splits a
        // line, so a value may itself contain tabs.
        if (tab == std::string::npos)
            continue;
        std::string first = line.substr(0, tab);
        // Take the lines "A\t1" then "A\t2". With lastWins false, A maps to "1". With lastWins
        // true, A maps to "2".
        if (lastWins || !table.count(first))
            table[first] = line.substr(tab + 1);
    }
    return table;
}

// The topic block the help command reads for a sheet.
std::string topicSuffix(const std::string& sheetKey)
{
    // Only these two sheets read their own topic block. For example, ENG with GI_Sheet_TVCH reads
    // GI_AppItem_Topic_ID_ENG_TvCh, and every other sheet reads GI_AppItem_Topic_ID_ENG.
    if (sheetKey == "GI_Sheet_Auto_MemoryCH")
        return "_AmwCh";
    if (sheetKey == "GI_Sheet_TVCH")
        return "_TvCh";
    return "";
}

// The sheets a user can open: every tree call, and the clone information window.
std::set<std::string> userSheets()
{
    // The clone information sheet is added by hand alongside the tree calls.
    std::set<std::string> keys{"GI_Sheet_CloneInfo"};
    std::unique_ptr<cmcCellObj> basic;
    // A tree item without logic text is parsed from an empty string. The set keeps a sheet called
    // from several items only once.
    for (const BodyItem& node : ParseBody(English(), "GI_Tree_Main", true, basic))
        keys.insert(ParseSheetCall(node.cell.logicText.value_or("")).key);
    return keys;
}

std::string readFile(const fs::path& path)
{
    // Binary mode returns the bytes as stored, so the later substring searches see the file's
    // exact contents.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const fs::path kHelpDir = PELRUN_HELP_DIR;

class HelpOverlay : public ::testing::Test {
protected:
    testsupport::ScopedTexts texts_;
};

} // namespace

TEST_F(HelpOverlay, EveryBoundCellOnEverySheetHasAPageInBothLanguages)
{
    for (const char* lang : {"ENG", "JPN"}) {
        std::map<std::string, std::string> contexts = tabTable(std::string("GI_AppItem_Context_ID_") + lang, true);
        // ENG pages live in the "en" folder and JPN pages in "ja".
        fs::path folder = kHelpDir / (std::string(lang) == "ENG" ? "en" : "ja");
        for (const std::string& sheetKey : userSheets()) {
            std::string block = std::string("GI_AppItem_Topic_ID_") + lang + topicSuffix(sheetKey);
            ASSERT_TRUE(Help().Has(block)) << block;
            std::map<std::string, std::string> topics = tabTable(block, false);
            for (const SheetLine& line : ParseSheet(English(), sheetKey).lines)
                for (const cmcCellObj& cell : line.cells) {
                    // Cells without logic have no help, so they are not checked.
                    if (!cell.HasLogic())
                        continue;
                    std::string logic = LogicName(cell.logic);
                    SCOPED_TRACE(std::string(lang) + " " + sheetKey + " " + logic);
                    // ASSERT ends the whole test at the first gap, and the trace names the
                    // language, sheet and logic where it happened.
                    ASSERT_TRUE(topics.count(logic)) << "no topic";
                    ASSERT_TRUE(contexts.count(topics[logic])) << "no context for " << topics[logic];
                    // A topic whose context is "12" leads to en/12.html or ja/12.html. A context
                    // that is not a number makes stoi throw, and that fails the test.
                    int number = std::stoi(contexts[topics[logic]]);
                    EXPECT_GT(number, 0);
                    EXPECT_TRUE(fs::exists(folder / (std::to_string(number) + ".html")));
                }
        }
    }
}

TEST_F(HelpOverlay, TopicsNameOnlyKnownCellsAndContextsOnlyExistingPages)
{
    for (const char* lang : {"ENG", "JPN"}) {
        std::map<std::string, std::string> contexts = tabTable(std::string("GI_AppItem_Context_ID_") + lang, true);
        // These are exactly the three suffixes that topicSuffix can return.
        for (const char* suffix : {"", "_AmwCh", "_TvCh"}) {
            std::string block = std::string("GI_AppItem_Topic_ID_") + lang + suffix;
            for (const auto& [logic, topic] : tabTable(block, false)) {
                // LookupLogic returning kLogicCount means the name is not a known cell logic.
                EXPECT_NE(LookupLogic(logic), kLogicCount) << block;
                EXPECT_TRUE(contexts.count(topic)) << block << ": " << topic;
            }
        }
        // Every context number must have a page in both folders, not only its own language's
        // folder.
        for (const auto& [topic, number] : contexts)
            for (const char* folder : {"en", "ja"})
                EXPECT_TRUE(fs::exists(kHelpDir / folder / (number + ".html"))) << lang << " " << topic;
    }
    // Both languages use the same topics and numbers, so a page exists once per language.
    EXPECT_EQ(tabTable("GI_AppItem_Context_ID_ENG", true), tabTable("GI_AppItem_Context_ID_JPN", true));
}

TEST_F(HelpOverlay, PagesExistInBothLanguagesAndLinkOnlyToExistingPages)
{
    std::set<std::string> names[2];
    const char* folders[2] = {"en", "ja"};
    // Captures each href value. Each value is resolved as a file name inside the linking page's
    // own folder.
    const std::regex link(R"re(href="([^"]*)")re");
    for (int i = 0; i < 2; ++i) {
        for (const auto& entry : fs::directory_iterator(kHelpDir / folders[i])) {
            std::string name = entry.path().filename().string();
            // Names must be a positive number without leading zeros, so "12.html" passes and
            // "012.html" fails. This matches the names built with to_string above.
            EXPECT_TRUE(std::regex_match(name, std::regex(R"([1-9][0-9]*\.html)"))) << folders[i] << "/" << name;
            names[i].insert(name);
            std::string page = readFile(entry.path());
            EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos) << name;
            EXPECT_NE(page.find("</html>"), std::string::npos) << name;
            for (std::sregex_iterator m(page.begin(), page.end(), link), end; m != end; ++m)
                EXPECT_TRUE(fs::exists(kHelpDir / folders[i] / (*m)[1].str()))
                    << folders[i] << "/" << name << " links to " << (*m)[1].str();
        }
    }
    // Both folders must hold the same set of page names.
    EXPECT_EQ(names[0], names[1]);
    EXPECT_TRUE(names[0].count("1.html")) << "the contents page";
}
