#pragma once

#include "markup/cmcCellObj.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The cell markup parser. Every visible structure of the program is text in the text store;
// this turns one row of it into cells. Scanning is byte-wise over the overlay's bytes; while
// the Japanese overlay is in use, the trail byte of a double-byte character is never taken as a
// syntax character (platform::isLeadByte decides).
//
// The definitions are built into the program, so every error found here is a defect of a
// definition: the program stops (platform::fatal, exit status 3) with one of the messages
// "Cannot use the specified category.\n'<name>'", "Cannot use the specified cell.\n'<name>'",
// "Ch No. Error", "Illegal Ch No.", or the text store's own message for a missing model.
// Unknown items and names that are not in their tables are ignored.

enum class SplitMode { Parse, CountOnly };

// Takes the first cell off row (cells are separated by '|', not by "\|"), resets cell from
// parent and, in Parse mode, parses it with variables available (null: none). Returns the rest
// of the row after the separator, or nothing when this was the last cell: a row of n separators
// has n + 1 cells, an empty row one empty cell.
std::optional<std::string_view> SplitCell(std::string_view row, cmcCellObj& cell, cmcVariables* variables,
                                          const cmcCellObj* parent, SplitMode mode = SplitMode::Parse);

// The number of cells of a row.
[[nodiscard]] int CountCells(std::string_view row);

// The flag-and-item scan over attribute text (the inside of "{...}", or a model body).
void ApplyAttributes(cmcCellObj& cell, std::string_view attributes);
// One parenthesised item, without its parentheses.
void ApplyItem(cmcCellObj& cell, std::string_view item);

// Up to seven comma-separated fields: character set, face, colour, height, size, style, pitch.
// Empty fields and unknown names leave their property as it is.
void ParseFont(std::string_view fields, cmcFont& font);

// "[kind]key,parameters": kind and parameters may be absent (then empty).
struct SheetCall {
    std::string kind;
    std::string key;
    std::string parameters;

    bool operator==(const SheetCall&) const = default;
};
[[nodiscard]] SheetCall ParseSheetCall(std::string_view text);

// Directive lines of a sheet's cell block begin with ':'; they are not rows.
[[nodiscard]] bool IsDirectiveLine(std::string_view line);
// The parenthesised items of a directive or style line, in order; no escapes, no flags. An
// item left open at the end is dropped.
[[nodiscard]] std::vector<std::string> PlainItems(std::string_view line);
// "LoopFrom <n>": the repeat count, at least 1; nothing for any other item.
[[nodiscard]] std::optional<int32_t> LoopFromCount(std::string_view item);
[[nodiscard]] bool IsLoopTo(std::string_view item);
