/*
 * Splits built-in overlay lines into keyed blocks and parses their rows into cell objects for the
 * overlay tests. Blocks reads the lines once, in order, keeping each key and the lines that follow
 * its first appearance. ParseSheet and ParseBody each first parse the sheet's or body's
 * "_BasicCell" text from GText. They then parse every line of the "_Cells" or "_Body" block with
 * that basic cell as parent. A sheet's rows share one variables object, while body items get none.
 */
#include "tests/overlays/OverlaySupport.h"

#include "text/cmcGTex.h"

namespace overlaytest {

namespace {
// A lone "#" is not a key. It is stored as an ordinary line, and Lines later stops there.
bool isKeyLine(const std::string& line) { return line.size() > 1 && line[0] == '#'; }
} // namespace

Blocks::Blocks(const Overlay& overlay)
{
    std::vector<std::string>* current = nullptr;
    for (size_t i = 0; i < overlay.count; ++i) {
        std::string line = overlay.lines[i];
        if (isKeyLine(line)) {
            std::string key = line.substr(1);
            keys_.push_back(key);
            auto [it, added] = blocks_.emplace(key, std::vector<std::string>{});
            // For a repeated key, emplace fails and current becomes null, so that later block's
            // lines are dropped while the key is still listed again in keys_.
            current = added ? &it->second : nullptr;
            // The end marker gets an empty block, and nothing after it is read.
            if (key == "End_Of_Ovl")
                break;
            continue;
        }
        // Lines before the first key belong to no block and are dropped.
        if (current)
            current->push_back(line);
    }
}

std::vector<std::string> Blocks::Lines(const std::string& key) const
{
    std::vector<std::string> lines;
    auto it = blocks_.find(key);
    if (it == blocks_.end())
        return lines;
    for (const std::string& line : it->second) {
        // This stops at the stored lone "#" line. For example, "x", "#", "y" gives only "x".
        if (!line.empty() && line[0] == '#')
            break;
        lines.push_back(line);
    }
    return lines;
}

std::vector<cmcCellObj> SplitRow(std::string_view row, cmcVariables* variables, const cmcCellObj* parent)
{
    std::vector<cmcCellObj> cells;
    std::optional<std::string_view> rest = row;
    // SplitCell returns the rest of the row or an empty optional. The loop runs at least once, so
    // an empty row still yields one cell.
    while (rest) {
        cells.emplace_back();
        rest = SplitCell(*rest, cells.back(), variables, parent);
    }
    return cells;
}

ParsedSheet ParseSheet(const Blocks& overlay, const std::string& sheetKey)
{
    ParsedSheet sheet;
    SplitCell(GText(sheetKey + "_BasicCell", 0), *sheet.basic, nullptr, nullptr);
    // The variables start zeroed and are shared by all rows of the sheet in order.
    cmcVariables variables{};
    for (const std::string& line : overlay.Lines(sheetKey + "_Cells")) {
        SheetLine parsed;
        parsed.source = line;
        if (IsDirectiveLine(line)) {
            parsed.directive = true;
            parsed.items = PlainItems(line);
        } else {
            parsed.cells = SplitRow(line, &variables, sheet.basic.get());
        }
        sheet.lines.push_back(std::move(parsed));
    }
    return sheet;
}

std::vector<BodyItem> ParseBody(const Blocks& overlay, const std::string& name, bool nested,
                                std::unique_ptr<cmcCellObj>& basic)
{
    basic = std::make_unique<cmcCellObj>();
    SplitCell(GText(name + "_BasicCell", 0), *basic, nullptr, nullptr);
    std::vector<BodyItem> items;
    for (const std::string& line : overlay.Lines(name + "_Body")) {
        BodyItem item;
        std::string_view text = line;
        if (nested) {
            size_t plus = line.find('+');
            // The depth is the index of the '+', so "  +Item" gives depth 2 and the text "Item". A
            // line with no '+' gets depth -1 and an empty text.
            item.depth = plus == std::string::npos ? -1 : int(plus);
            text = plus == std::string::npos ? std::string_view{} : text.substr(plus + 1);
        }
        // One cell per line: the text ends at the first separator.
        SplitCell(text, item.cell, nullptr, basic.get());
        items.push_back(std::move(item));
    }
    return items;
}

std::string TextOf(const cmcCellObj& cell) { return cell.text.value_or(std::string{}); }

} // namespace overlaytest
