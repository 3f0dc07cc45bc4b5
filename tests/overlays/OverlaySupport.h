#pragma once

#include "markup/CellParser.h"
#include "markup/cmcCellObj.h"
#include "text/Overlay.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace overlaytest {

// An overlay split into its blocks, read straight from the built-in lines: keys in overlay
// order and, for each key, its first block (as the text store finds it).
class Blocks {
public:
    explicit Blocks(const Overlay& overlay);

    [[nodiscard]] const std::vector<std::string>& Keys() const { return keys_; }
    [[nodiscard]] bool Has(const std::string& key) const { return blocks_.count(key) != 0; }
    // The block's lines up to its end, without the "#" line that ends a block read to its end.
    [[nodiscard]] std::vector<std::string> Lines(const std::string& key) const;

private:
    std::vector<std::string> keys_;
    std::map<std::string, std::vector<std::string>> blocks_;
};

// The cells of one row, parsed as a sheet or builder parses them.
std::vector<cmcCellObj> SplitRow(std::string_view row, cmcVariables* variables, const cmcCellObj* parent);

// One definition line of a sheet: a row of cells, or a directive line with its items.
struct SheetLine {
    std::string source;
    bool directive = false;
    std::vector<std::string> items;
    std::vector<cmcCellObj> cells;
};

// A sheet's basic cell and every line of its "_Cells" block parsed once, in order, with the
// sheet's variables (loops are not expanded, directives do not skip).
struct ParsedSheet {
    std::unique_ptr<cmcCellObj> basic = std::make_unique<cmcCellObj>();
    std::vector<SheetLine> lines;
};
ParsedSheet ParseSheet(const Blocks& overlay, const std::string& sheetKey);

// One item of a tree, menu, popup or toolbar body.
struct BodyItem {
    int depth = 0;
    cmcCellObj cell;
};
// Parses "<name>_Body" over "<name>_BasicCell"; nested bodies take the depth from the blanks
// before '+', toolbars (nested = false) have none.
std::vector<BodyItem> ParseBody(const Blocks& overlay, const std::string& name, bool nested,
                                std::unique_ptr<cmcCellObj>& basic);

// Display text, or "" when the cell has none.
std::string TextOf(const cmcCellObj& cell);

} // namespace overlaytest
