#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class cmcEeprom;

// The row commands of the channel lists: clear, delete, insert, move up or down and paste, on
// one row or on several rows at once (a multi-row selection is one command). Memory, scan
// edge, TV and preset rows move whole records inside their block of rows; bank rows move
// nothing but renumber the bank slots kept in the linked memory channels. No command crosses
// the border of a block; rows outside the block are left out. Deleting rows in use and
// inserting over rows in use at the bottom of the block ask first (OK or Cancel); on Cancel
// nothing changes. The caller rebuilds the bank link index afterwards (event 39).
namespace listops {

// The rows a command works on: records of one kind, first..last (kind 2: the slots of a bank).
struct Block {
    int kind = 0;
    int first = 0;
    int last = 0;
    int bank = -1; // bank rows
};

// The block a row of a category belongs to (memory hundreds, scan edges, TV, preset; bank
// slots with the bank of the sheet); nothing for rows no command moves.
[[nodiscard]] std::optional<Block> BlockOf(int32_t category, int32_t row, int bank);

struct Context {
    cmcEeprom& image;
    cmcEeprom& defaults; // a cleared row takes this image's record of its place
    int destination = 16;
    // Asks the question of a text key (OK or Cancel); true for OK.
    std::function<bool(const std::string& key)> confirm;
};

// One channel record as the clipboard holds it (108 bytes) with the kind it was copied as.
struct ClipboardRecord {
    int kind = 0;
    std::array<uint8_t, 108> bytes{};
};

// Each returns true when the document was changed.
bool Clear(Context& context, const Block& block, std::vector<int32_t> rows);
bool Delete(Context& context, const Block& block, std::vector<int32_t> rows);
bool Insert(Context& context, const Block& block, std::vector<int32_t> rows);
// delta -1 (up) or +1 (down); nothing when a row would leave the block.
bool Move(Context& context, const Block& block, std::vector<int32_t> rows, int delta);
// Memory and preset records cross into each other's rows without skip and bank; a clipboard of
// another kind leaves the rows as they are. Bank rows take no paste.
bool Paste(Context& context, const Block& block, std::vector<int32_t> rows,
           const std::optional<ClipboardRecord>& clipboard);

// Orders the rows by frequency or by name (without regard to the case of a..z), channels without
// a name after the named ones, empty rows last; rows that tie keep their order. With fewer than
// two rows given, the whole block is sorted. Each channel takes its bank and slot along. Bank
// rows are not sorted; true when any row moved.
enum class SortKey { Frequency, Name };
bool Sort(Context& context, const Block& block, std::vector<int32_t> rows, SortKey key);

// The question keys.
inline constexpr const char* kDeleteQuestion = "GI_AppMess_Conv_Delete";
inline constexpr const char* kOverflowQuestion = "GI_AppMess_Conv_Overflow";

} // namespace listops
