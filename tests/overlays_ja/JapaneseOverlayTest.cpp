// The Japanese overlay is the English one in other words. Language 1 selects it for everything,
// so a key that went missing or moved, a binding, value or call text that drifted from its
// English line, a lost accelerator, a definition that stops the program or a message format
// that no longer fits its caller would only show for Japanese users; these checks catch them.
#include "markup/CellParser.h"
#include "markup/NameTables.h"
#include "markup/cmcCellObj.h"
#include "platform/TextCodec.h"
#include "tests/support/Texts.h"
#include "text/Overlay.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using testsupport::ScopedTexts;

bool isKeyLine(const std::string& line) { return line.size() > 1 && line[0] == '#'; }

bool endsWith(const std::string& s, const std::string& suffix)
{
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// One block in overlay order: its key and the lines up to the next key line. A block read to
// its end stops at a "#" line; a fixed-length block has none.
struct Block {
    std::string key;
    std::vector<std::string> content;
    bool terminated = false;
};

std::vector<Block> blocksOf(const Overlay& overlay)
{
    std::vector<Block> blocks;
    bool inContent = false;
    for (size_t i = 0; i < overlay.count; ++i) {
        std::string line = overlay.lines[i];
        if (isKeyLine(line)) {
            blocks.push_back({line.substr(1), {}, false});
            inContent = true;
            if (line == "#End_Of_Ovl")
                break;
        } else if (!blocks.empty() && inContent) {
            if (!line.empty() && line[0] == '#') {
                blocks.back().terminated = true;
                inContent = false;
            } else {
                blocks.back().content.push_back(line);
            }
        }
    }
    return blocks;
}

const std::vector<Block>& English()
{
    static const std::vector<Block> blocks = blocksOf(kOverlayEnglish);
    return blocks;
}

const std::vector<Block>& Japanese()
{
    static const std::vector<Block> blocks = blocksOf(kOverlayJapanese);
    return blocks;
}

const Block* find(const std::vector<Block>& blocks, const std::string& key)
{
    for (const Block& b : blocks)
        if (b.key == key)
            return &b;
    return nullptr;
}

enum class Kind { Text, Style, Rows, Body, Toolbar, Model };

// What a block holds, by its key, as the builders that read it know it.
Kind kindOf(const std::string& key)
{
    if (startsWith(key, "CellModel_"))
        return Kind::Model;
    if (endsWith(key, "_Style"))
        return Kind::Style;
    if (endsWith(key, "_Body"))
        return startsWith(key, "GI_ToolBar_") ? Kind::Toolbar : Kind::Body;
    if (endsWith(key, "_Cells") || endsWith(key, "_BasicCell") || key == "GI_WarningCheckList")
        return Kind::Rows;
    return Kind::Text;
}

// Everything a parsed cell carries except its display text and its font's character set,
// which are the overlay's language. The font is the one the cell draws with (its own, else
// inherited), since a Font item only changes some fields of it.
std::string signature(const cmcCellObj& cell)
{
    std::ostringstream s;
    s << "category=" << CategoryName(cell.category) << " logic=" << LogicName(cell.logic) << " argument=" << cell.argument
      << " logicText=" << (cell.logicText ? "'" + *cell.logicText + "'" : std::string("none"))
      << " image=" << cell.imageIndex << " layout=" << int(cell.layout) << " state=" << int(cell.state)
      << " more=" << int(cell.moreFlags) << " color=" << cell.color << " popup=" << EffectivePopupMenu(cell)
      << " ownFont=" << cell.font.has_value();
    if (const cmcFont* font = EffectiveFont(cell))
        s << " font=" << font->name << "," << font->color << "," << font->height << "," << font->size << ","
          << int(font->style) << "," << int(font->pitch);
    return s.str();
}

// The cell text of a menu, tree or popup line (after its indentation and '+'), or of a
// toolbar line; depth -1 when a nested line has no '+'.
std::pair<int, std::string> bodyText(const std::string& line, Kind kind)
{
    if (kind == Kind::Toolbar)
        return {0, line};
    size_t plus = line.find('+');
    if (plus == std::string::npos)
        return {-1, std::string()};
    return {int(plus), line.substr(plus + 1)};
}

// Builders recognise these by the whole caption: a separator, a toolbar row break.
bool isSeparator(const std::string& text) { return text == "-" || text == "/"; }

// One definition line, parsed as the program parses it.
struct Parsed {
    std::string source;
    int depth = 0;
    bool separator = false;
    std::vector<std::string> items;    // directive and style items
    std::vector<std::string> cells;    // signatures
    std::vector<std::string> captions; // display texts
};

enum class Trace { Off, On };

// Parses every definition block of blocks, in overlay order (text blocks give no lines). Model
// references are looked up in the global text store, which must serve the same overlay. With
// tracing on, each block is named on stderr before it is parsed.
std::vector<std::vector<Parsed>> parseDefinitions(const std::vector<Block>& blocks, Trace trace = Trace::Off)
{
    std::vector<std::vector<Parsed>> out;
    for (const Block& block : blocks) {
        Kind kind = kindOf(block.key);
        std::vector<Parsed> lines;
        if (kind == Kind::Text) {
            out.push_back(lines);
            continue;
        }
        if (trace == Trace::On)
            std::fprintf(stderr, "in %s\n", block.key.c_str());
        // Sheets and bodies start every cell from their basic cell; sheet rows see the variables.
        std::string base = block.key.substr(0, block.key.rfind('_'));
        auto basic = std::make_unique<cmcCellObj>();
        cmcVariables variables{};
        bool sheetRows = endsWith(block.key, "_Cells");
        if ((sheetRows || kind == Kind::Body || kind == Kind::Toolbar) && find(blocks, base + "_BasicCell"))
            SplitCell(find(blocks, base + "_BasicCell")->content.at(0), *basic, nullptr, nullptr);

        for (const std::string& line : block.content) {
            Parsed p;
            p.source = line;
            auto addCells = [&](std::string_view row, cmcVariables* vars, const cmcCellObj* parent) {
                std::optional<std::string_view> rest = row;
                while (rest) {
                    cmcCellObj cell;
                    rest = SplitCell(*rest, cell, vars, parent);
                    p.cells.push_back(signature(cell));
                    p.captions.push_back(cell.text.value_or(""));
                }
            };
            switch (kind) {
            case Kind::Style:
                for (const std::string& item : PlainItems(line)) {
                    if (startsWith(item, "TitleString"))
                        p.items.push_back("TitleString");
                    else if (startsWith(item, "TitleFont") && item.find('=') != std::string::npos) {
                        cmcFont font;
                        ParseFont(item.substr(item.find('=') + 1), font);
                        cmcCellObj holder;
                        holder.font = font;
                        p.items.push_back("TitleFont " + signature(holder));
                    } else {
                        p.items.push_back(item);
                    }
                }
                break;
            case Kind::Model: {
                cmcCellObj cell;
                cell.variables = &variables;
                ApplyAttributes(cell, line);
                cell.variables = nullptr;
                p.cells.push_back(signature(cell));
                break;
            }
            case Kind::Rows:
                if (sheetRows && IsDirectiveLine(line))
                    p.items = PlainItems(line);
                else if (sheetRows)
                    addCells(line, &variables, basic.get());
                else
                    addCells(line, nullptr, nullptr);
                break;
            case Kind::Body:
            case Kind::Toolbar: {
                auto [depth, text] = bodyText(line, kind);
                p.depth = depth;
                p.separator = isSeparator(text);
                // One cell per line: the text ends at the first separator.
                cmcCellObj cell;
                SplitCell(text, cell, nullptr, basic.get());
                p.cells.push_back(signature(cell));
                p.captions.push_back(cell.text.value_or(""));
                break;
            }
            case Kind::Text:
                break;
            }
            lines.push_back(std::move(p));
        }
        out.push_back(std::move(lines));
    }
    return out;
}

// The accelerator letters of a caption ("&F" in "ファイル(&F)"), lower-cased.
std::string accelerators(const std::string& caption)
{
    std::string keys;
    for (size_t i = 0; i + 1 < caption.size(); ++i)
        if (caption[i] == '&' && caption[i + 1] != '&')
            keys += char(std::tolower(static_cast<unsigned char>(caption[++i])));
    return keys;
}

// The printf conversions of a text, in order.
std::vector<std::string> conversions(const std::vector<std::string>& lines)
{
    static const std::regex conversion(R"(%[-+ #0]*[0-9]*(\.[0-9]+)?[a-zA-Z%])");
    std::vector<std::string> found;
    for (const std::string& line : lines)
        for (std::sregex_iterator m(line.begin(), line.end(), conversion), end; m != end; ++m)
            found.push_back(m->str());
    return found;
}

std::vector<std::string> splitBars(const std::string& text)
{
    std::vector<std::string> fields;
    for (size_t start = 0;;) {
        size_t bar = text.find('|', start);
        fields.push_back(text.substr(start, bar - start));
        if (bar == std::string::npos)
            return fields;
        start = bar + 1;
    }
}

} // namespace

TEST(JapaneseOverlay, HoldsTheEnglishKeysInTheSameOrderAndTheSameBlockShapes)
{
    std::vector<std::string> english, japanese;
    for (const Block& b : English())
        english.push_back(b.key);
    for (const Block& b : Japanese())
        japanese.push_back(b.key);
    ASSERT_EQ(japanese, english);
    EXPECT_EQ(japanese.front(), "GI_Sys_AppTitle");
    EXPECT_EQ(japanese.back(), "End_Of_Ovl");

    // Callers read a fixed block by line number and a terminated one up to its "#": prose may
    // take more or fewer lines only where the reader stops at the "#".
    for (size_t i = 0; i < English().size(); ++i) {
        const Block& en = English()[i];
        const Block& ja = Japanese()[i];
        EXPECT_EQ(ja.terminated, en.terminated) << en.key;
        if (!en.terminated || kindOf(en.key) != Kind::Text) {
            EXPECT_EQ(ja.content.size(), en.content.size()) << en.key;
        }
    }
}

TEST(JapaneseOverlay, EveryDefinitionParsesWithoutStoppingTheProgram)
{
    // A defect stops the program; the child names the block it was in when that happens. The
    // Japanese text encoding is on, so trail bytes are never taken for markup.
    auto parseAll = [] {
        ScopedTexts texts(ScopedTexts::Language::Japanese);
        (void)parseDefinitions(Japanese(), Trace::On);
        std::exit(0);
    };
    EXPECT_EXIT(parseAll(), ::testing::ExitedWithCode(0), "");
}

TEST(JapaneseOverlay, DefinitionsDifferFromTheEnglishOnlyInTheirWords)
{
    std::vector<std::vector<Parsed>> english, japanese;
    {
        ScopedTexts texts(ScopedTexts::Language::English);
        english = parseDefinitions(English());
    }
    {
        ScopedTexts texts(ScopedTexts::Language::Japanese);
        japanese = parseDefinitions(Japanese());
    }
    ASSERT_EQ(english.size(), English().size());
    ASSERT_EQ(japanese.size(), english.size());
    for (size_t b = 0; b < english.size(); ++b) {
        const std::string& key = English()[b].key;
        ASSERT_EQ(japanese[b].size(), english[b].size()) << key;
        for (size_t l = 0; l < english[b].size(); ++l) {
            const Parsed& en = english[b][l];
            const Parsed& ja = japanese[b][l];
            SCOPED_TRACE(key + " line " + std::to_string(l) + ": " + en.source);
            EXPECT_EQ(ja.depth, en.depth);
            EXPECT_EQ(ja.separator, en.separator);
            EXPECT_EQ(ja.items, en.items);
            ASSERT_EQ(ja.cells.size(), en.cells.size());
            for (size_t c = 0; c < en.cells.size(); ++c)
                EXPECT_EQ(ja.cells[c], en.cells[c]) << "cell " << c;
            // A caption or sizing sample may change its words but not vanish or appear.
            for (size_t c = 0; c < en.captions.size(); ++c)
                EXPECT_EQ(ja.captions[c].empty(), en.captions[c].empty()) << "cell " << c;
            Kind kind = kindOf(key);
            if ((kind == Kind::Body || kind == Kind::Toolbar) && !en.captions.empty()) {
                EXPECT_EQ(accelerators(ja.captions[0]), accelerators(en.captions[0]));
            }
        }
    }
}

TEST(JapaneseOverlay, MessagesKeepTheirFormatsAndDataKeepsItsValues)
{
    for (size_t b = 0; b < English().size(); ++b)
        if (kindOf(English()[b].key) == Kind::Text) {
            EXPECT_EQ(conversions(Japanese()[b].content), conversions(English()[b].content)) << English()[b].key;
        }

    // Read by code rather than shown: numbers, file names, the tone list.
    for (const char* key : {"GI_Sys_MyHelpFile", "GI_App_InitialFile", "GI_Sys_TreeChangeDelay",
                            "GI_Sys_Printer_FontPoints", "GI_Sys_Printer_Margins", "GI_Sys_Printer_FrameFont",
                            "GI_AppItem_TFreq", "GI_AppInd_Rec_Opt_Alignment"})
        EXPECT_EQ(find(Japanese(), key)->content, find(English(), key)->content) << key;

    // File-dialog filters: the same extension and patterns; only the descriptions are Japanese.
    // A '|' that is really a trail byte would shift every field after it.
    for (const char* key : {"GI_Sys_Dialog_FOpen", "GI_Sys_Dialog_FOpen_SoundData", "GI_Sys_Dialog_FPdf", "GI_Sys_Dialog_FCsv"}) {
        const std::vector<std::string>& en = find(English(), key)->content;
        const std::vector<std::string>& ja = find(Japanese(), key)->content;
        ASSERT_EQ(ja.size(), 2u) << key;
        EXPECT_EQ(ja[0], en[0]) << key;
        std::vector<std::string> enFields = splitBars(en[1]), jaFields = splitBars(ja[1]);
        ASSERT_EQ(jaFields.size(), enFields.size()) << key;
        for (size_t f = 1; f < enFields.size(); f += 2)
            EXPECT_EQ(jaFields[f], enFields[f]) << key;
    }
}

TEST(JapaneseOverlay, CliServesTheJapaneseTextsAsUtf8)
{
    // Each sample has a byte that is easy to get wrong: "ソ" ends in '\\', "～" is the code page's
    // own mapping of 0x8160.
    const std::vector<std::tuple<std::string, std::string, std::string, std::string>> cases{
        {"GI_App_InitialSetup_Form_Caption", "0", "1", "初期設定"},
        {"GI_App_InitialSetup_Form_Caption", "0", "0", "Initial Setup"},
        {"GI_Mess_CloneErr_Head", "2", "1", "COM%d にアクセスできません。"},
        {"GI_Mess_CloneErr_Check", "4", "1", " ・受信機に合ったクローンソフトウェアを使っていること"},
        {"GI_AppInd_Opt_ComSel_Notice", "0", "1", "COM ポートの番号を指定してください。(1～256)"},
    };
    for (const auto& [key, line, language, expected] : cases) {
        QProcess cli;
        cli.start(qEnvironmentVariable("PELRUN_BIN") + "/pelrun-cli",
                  {"text", QString::fromStdString(key), QString::fromStdString(line), "--language",
                   QString::fromStdString(language)});
        ASSERT_TRUE(cli.waitForFinished(60000)) << key;
        EXPECT_EQ(cli.exitCode(), 0) << key << ": " << cli.readAllStandardError().toStdString();
        EXPECT_EQ(cli.readAllStandardOutput().toStdString(), expected + "\n") << key << " " << line;
    }
}
