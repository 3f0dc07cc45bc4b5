/*
 * Runs the row commands of the channel lists on the document image through datCh records. Each
 * command first narrows the given rows with inBlock, then either moves whole records by kind and
 * row or, for bank blocks, rewrites the Slot field of the channels that the bank link index names
 * for the bank. slotChannels rebuilds that index from the image each time it is called, so every
 * step of a bank command sees the slot numbers the previous step wrote. Delete and Insert ask
 * through Context::confirm before writing anything, and Cancel returns false with the image
 * untouched.
 */
#include "cells/ListOperations.h"

#include "cells/ImageMap.h"
#include "cells/LogicIds.h"
#include "cells/datCh.h"
#include "cells/indActiveCell.h"
#include "cells/indBankIndex.h"

#include <algorithm>
#include <numeric>

namespace listops {

namespace {

constexpr int kLastSlot = imagemap::kSlotsPerBank - 1;

// The rows of the block, each once, top to bottom.
std::vector<int32_t> inBlock(const Block& block, std::vector<int32_t> rows)
{
    // Drops rows outside first..last, sorts the rest ascending and removes duplicates; for
    // example, block 100..199 with rows {150, 120, 150, 230} gives {120, 150}.
    std::erase_if(rows, [&](int32_t r) { return r < block.first || r > block.last; });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool rowInUse(Context& c, int kind, int row)
{
    datCh record(c.image, c.destination);
    record.Load(kind, row);
    return record.InUse();
}

void copyRow(Context& c, int kind, int from, int to)
{
    datCh record(c.image, c.destination);
    record.Load(kind, from);
    record.Store(kind, to);
}

// The row takes its fields from the record at the same kind and row in the defaults image, and is
// then marked not in use whatever the default record says.
void clearRow(Context& c, int kind, int row)
{
    datCh source(c.defaults, c.destination);
    source.Load(kind, row);
    datCh record(c.image, c.destination);
    record.Load(kind, row);
    record.AssignFields(source);
    record.SetInUse(false);
    record.Store(kind, row);
}

// Both records are loaded before either is stored, so the second store still writes the original
// contents of row a.
void exchangeRows(Context& c, int kind, int a, int b)
{
    datCh first(c.image, c.destination);
    datCh second(c.image, c.destination);
    first.Load(kind, a);
    second.Load(kind, b);
    first.Store(kind, b);
    second.Store(kind, a);
}

// Bank slots: which channel each slot of the bank holds, as the index says now.
std::array<int, imagemap::kSlotsPerBank> slotChannels(Context& c, int bank)
{
    // setSlot changes only the channel records, so the index is rebuilt here; without this, a loop
    // that renumbers slots would read the owners from before its own earlier writes.
    RebuildBankIndex(c.image);
    std::array<int, imagemap::kSlotsPerBank> channels{};
    for (int slot = 0; slot <= kLastSlot; ++slot) {
        uint16_t entry = BankIndexEntry(c.image, bank, slot);
        // Entries at 1050 or above, such as the 0xFFFF that a new document holds, mean an empty
        // slot and become -1.
        channels[size_t(slot)] = entry < imagemap::kChannelCount ? int(entry) : -1;
    }
    return channels;
}

bool channelInUse(Context& c, int channel) { return channel >= 0 && rowInUse(c, datCh::KindChannel, channel); }

// Clearing a bank slot takes the linked memory channel itself out of use; -1, an empty slot, is
// ignored.
void clearChannel(Context& c, int channel)
{
    if (channel < 0)
        return;
    datCh record(c.image, c.destination);
    record.Load(datCh::KindChannel, channel);
    record.SetInUse(false);
    record.Store(datCh::KindChannel, channel);
}

void setSlot(Context& c, int channel, int slot)
{
    datCh record(c.image, c.destination);
    record.Load(datCh::KindChannel, channel);
    record.Slot = uint32_t(slot);
    record.Store(datCh::KindChannel, channel);
}

// With no confirm function set, every question counts as OK.
bool ask(Context& c, const char* key) { return !c.confirm || c.confirm(key); }

} // namespace

// Memory rows group by hundreds (row 347 gives 300..399), scan edges 1000..1049 form one block,
// and a bank block is slots 0..99 of the given bank.
std::optional<Block> BlockOf(int32_t category, int32_t row, int bank)
{
    using namespace logic;
    switch (category) {
    case CT_Conv:
        if (row >= 0 && row < imagemap::kMemoryChannelCount)
            return Block{datCh::KindChannel, row / 100 * 100, row / 100 * 100 + 99};
        if (row >= imagemap::kMemoryChannelCount && row < imagemap::kChannelCount)
            return Block{datCh::KindChannel, imagemap::kMemoryChannelCount, imagemap::kChannelCount - 1};
        return std::nullopt;
    case CT_TvCh: return Block{datCh::KindTv, 0, imagemap::kTvCount - 1};
    case CT_PreSetCh: return Block{datCh::KindPreset, 0, imagemap::kPresetCount - 1};
    case CT_BankCh:
        if (bank < 0 || bank >= imagemap::kBankCount)
            return std::nullopt;
        return Block{datCh::KindBankSlot, 0, kLastSlot, bank};
    default: return std::nullopt;
    }
}

// Returns true whenever a row fell inside the block, even when every selected bank slot was empty.
bool Clear(Context& c, const Block& block, std::vector<int32_t> rows)
{
    rows = inBlock(block, std::move(rows));
    if (block.kind == datCh::KindBankSlot) {
        const auto channels = slotChannels(c, block.bank);
        for (int32_t slot : rows)
            clearChannel(c, channels[size_t(slot)]);
    } else {
        for (int32_t row : rows)
            clearRow(c, block.kind, row);
    }
    return !rows.empty();
}

bool Delete(Context& c, const Block& block, std::vector<int32_t> rows)
{
    rows = inBlock(block, std::move(rows));
    if (rows.empty())
        return false;
    const bool bank = block.kind == datCh::KindBankSlot;
    bool anyInUse = false;
    if (bank) {
        const auto channels = slotChannels(c, block.bank);
        for (int32_t slot : rows)
            anyInUse = anyInUse || channelInUse(c, channels[size_t(slot)]);
    } else {
        for (int32_t row : rows)
            anyInUse = anyInUse || rowInUse(c, block.kind, row);
    }
    if (anyInUse && !ask(c, kDeleteQuestion))
        return false;
    // From the bottom up, so that the rows still to go keep their places.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        // Deleting rows 3 and 5 of 0..9: row 5 goes first, leaving 0,1,2,3,4,6,7,8,9,blank; then
        // row 3 gives 0,1,2,4,6,7,8,9,blank,blank.
        const int32_t r = *it;
        if (bank) {
            // Read again on every pass, because the previous pass moved channels to other slots.
            const auto channels = slotChannels(c, block.bank);
            clearChannel(c, channels[size_t(r)]);
            // Each used channel below the deleted slot moves up by one, so slot 99 ends up empty.
            for (int slot = r + 1; slot <= kLastSlot; ++slot)
                if (channelInUse(c, channels[size_t(slot)]))
                    setSlot(c, channels[size_t(slot)], slot - 1);
        } else {
            for (int i = r; i < block.last; ++i)
                copyRow(c, block.kind, i + 1, i);
            clearRow(c, block.kind, block.last);
        }
    }
    return true;
}

// The rows are positions in the result. Inserting at 3 and 5 of 0..9 gives
// 0,1,2,blank,3,blank,4,5,6,7.
bool Insert(Context& c, const Block& block, std::vector<int32_t> rows)
{
    rows = inBlock(block, std::move(rows));
    if (rows.empty())
        return false;
    const bool bank = block.kind == datCh::KindBankSlot;
    // As many rows as are inserted drop off the bottom of the block.
    const int firstLost = block.last - int(rows.size()) + 1;
    if (bank) {
        const auto channels = slotChannels(c, block.bank);
        bool occupied = false;
        for (int slot = firstLost; slot <= kLastSlot; ++slot)
            occupied = occupied || channels[size_t(slot)] >= 0;
        if (occupied) {
            if (!ask(c, kOverflowQuestion))
                return false;
            // Bank slots are renumbered rather than overwritten, so the channels that fall off
            // must be taken out of use here. In record blocks, the shifting copies overwrite those
            // rows anyway.
            for (int slot = firstLost; slot <= kLastSlot; ++slot)
                clearChannel(c, channels[size_t(slot)]);
        }
    } else {
        bool occupied = false;
        for (int row = firstLost; row <= block.last; ++row)
            occupied = occupied || rowInUse(c, block.kind, row);
        if (occupied && !ask(c, kOverflowQuestion))
            return false;
    }
    for (int32_t r : rows) {
        if (bank) {
            const auto channels = slotChannels(c, block.bank);
            // Works upward from slot 98 so that no channel is shifted twice; slot 99 was emptied
            // or was empty before.
            for (int slot = kLastSlot - 1; slot >= r; --slot)
                if (channelInUse(c, channels[size_t(slot)]))
                    setSlot(c, channels[size_t(slot)], slot + 1);
        } else {
            // Works from the bottom, so each row takes the one above it before that row is
            // overwritten; the old contents of the last row are lost.
            for (int i = block.last; i > r; --i)
                copyRow(c, block.kind, i - 1, i);
            clearRow(c, block.kind, r);
        }
    }
    return true;
}

bool Move(Context& c, const Block& block, std::vector<int32_t> rows, int delta)
{
    rows = inBlock(block, std::move(rows));
    // The move is refused when the topmost selected row would move up out of the block, or the
    // lowest would move down out of it.
    if (rows.empty() || (delta < 0 && rows.front() == block.first) || (delta > 0 && rows.back() == block.last))
        return false;
    // Moving rows 4 and 5 down in ascending order would swap 4 with 5 and then 5 with 6, carrying
    // the old row 4 to 6 and leaving row 5 at 4. Swapping 5 with 6 first keeps the pair together.
    if (delta > 0)
        std::reverse(rows.begin(), rows.end());
    for (int32_t r : rows) {
        const int32_t s = r + delta;
        // The two channels exchange slot numbers, and either side may be an empty slot.
        if (block.kind == datCh::KindBankSlot) {
            const auto channels = slotChannels(c, block.bank);
            if (channels[size_t(r)] >= 0)
                setSlot(c, channels[size_t(r)], s);
            if (channels[size_t(s)] >= 0)
                setSlot(c, channels[size_t(s)], r);
        } else {
            exchangeRows(c, block.kind, r, s);
        }
    }
    return true;
}

bool Paste(Context& c, const Block& block, std::vector<int32_t> rows, const std::optional<ClipboardRecord>& clipboard)
{
    rows = inBlock(block, std::move(rows));
    if (block.kind == datCh::KindBankSlot || rows.empty())
        return false;
    const int kind = block.kind;
    bool crossed = false;
    int wanted = kind;
    // A preset clipboard pasted into memory rows, or a memory clipboard pasted into preset rows,
    // counts as fitting and is marked as crossed.
    if (clipboard && ((clipboard->kind == datCh::KindPreset && kind == datCh::KindChannel) ||
                      (clipboard->kind == datCh::KindChannel && kind == datCh::KindPreset))) {
        wanted = clipboard->kind;
        crossed = true;
    }
    const bool fits = clipboard && clipboard->kind == wanted;
    // Every row is loaded and stored even when the clipboard does not fit; only a fitting
    // clipboard replaces the fields.
    for (int32_t row : rows) {
        datCh record(c.image, c.destination);
        record.Load(kind, row);
        if (fits) {
            UnpackRecord(clipboard->bytes.data(), record);
            // A crossed record has its skip cleared, its bank set to kNoBank and its slot set to
            // 0.
            if (crossed) {
                record.Skip = 0;
                record.Bank = datCh::kNoBank;
                record.Slot = 0;
            }
        }
        record.Store(kind, row);
    }
    return fits;
}

bool Sort(Context& c, const Block& block, std::vector<int32_t> rows, SortKey key)
{
    if (block.kind == datCh::KindBankSlot)
        return false;
    rows = inBlock(block, std::move(rows));
    // A selection of fewer than two rows is replaced by every row of the block.
    if (rows.size() < 2) {
        rows.resize(size_t(block.last - block.first + 1));
        std::iota(rows.begin(), rows.end(), block.first);
    }
    // All records are read before any is stored, because a store may land on a row not yet read.
    std::vector<datCh> records;
    records.reserve(rows.size());
    for (int32_t row : rows) {
        records.emplace_back(c.image, c.destination);
        records.back().Load(block.kind, row);
    }
    // A name as it sorts: a..z as capitals, and the codes that show as spaces as spaces.
    auto nameOf = [](const datCh& r) {
        std::string name(r.Name.begin(), r.Name.end());
        for (char& ch : name) {
            const uint8_t code = uint8_t(ch);
            // Lowercase letters become capitals and codes below 28 become spaces, so "abc" sorts
            // before "ABD".
            ch = code >= 'a' && code <= 'z' ? char(code - 'a' + 'A') : code < 28 ? ' ' : ch;
        }
        return name;
    };
    // 0 sorts by the key, 1 is a channel without a name (when sorting by name), 2 an empty row.
    auto group = [&](const datCh& r) {
        if (!r.InUse())
            return 2;
        return key == SortKey::Name && nameOf(r).find_first_not_of(' ') == std::string::npos ? 1 : 0;
    };
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // The sort is stable, so rows whose keys tie, and all rows in groups 1 and 2, keep their
    // current order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const datCh& ra = records[a];
        const datCh& rb = records[b];
        if (group(ra) != group(rb))
            return group(ra) < group(rb);
        if (group(ra) != 0)
            return false;
        if (key == SortKey::Frequency)
            return ra.Frequency < rb.Frequency;
        const std::string na = nameOf(ra), nb = nameOf(rb);
        // Characters are compared as unsigned bytes, so katakana codes from 161 up sort after
        // every ASCII code.
        return std::lexicographical_compare(na.begin(), na.end(), nb.begin(), nb.end(),
                                            [](char x, char y) { return uint8_t(x) < uint8_t(y); });
    });
    bool moved = false;
    for (size_t i = 0; i < order.size(); ++i)
        moved = moved || order[i] != i;
    if (!moved)
        return false;
    // The record at order[i] is written to rows[i], the i-th lowest selected row. Its bank and
    // slot are fields of the record, so they move with it.
    for (size_t i = 0; i < order.size(); ++i)
        records[order[i]].Store(block.kind, rows[i]);
    return true;
}

} // namespace listops
