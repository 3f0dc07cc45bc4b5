/*
 * Parses a selection sheet's "_Cells" block on demand and answers text and stepping questions from
 * the cached records. entryFor finds or builds the entry for a sheet and logic pair. build reads
 * the block line by line until a '#' line and keeps the cells whose logic matches. It then orders
 * one copy of the records by argument for TextOf's binary search and another by position for
 * Step's wrap-around stepping.
 */
#include "markup/cmcFCache.h"

#include "markup/CellParser.h"
#include "text/cmcGTex.h"

#include <algorithm>

cmcFCache::cmcFCache(cmcGTex* store) : store_(store) {}

cmcFCache::~cmcFCache() = default;

cmcFCache::Entry& cmcFCache::entryFor(const std::string& sheetKey, int32_t logic)
{
    // The index is keyed by sheet key plus logic, so each pair is parsed at most once.
    std::string key = sheetKey + "#" + std::to_string(logic);
    if (Entry* const* found = index_.Find(key))
        return **found;
    // entries_ owns each entry while index_ keeps raw pointers. The entries stay put as the vector
    // grows because each one sits behind a unique_ptr.
    entries_.push_back(build(sheetKey, logic));
    index_.Insert(key, entries_.back().get());
    return *entries_.back();
}

std::unique_ptr<cmcFCache::Entry> cmcFCache::build(const std::string& sheetKey, int32_t logic)
{
    ++builds_;
    cmcGTex& store = store_ ? *store_ : GTex();
    std::string block = sheetKey + "_Cells";
    auto entry = std::make_unique<Entry>();
    cmcVariables variables{};
    cmcCellObj cell;
    for (int32_t line = 0;; ++line) {
        std::string row = store.GetText(block, line);
        // Only a line starting with '#' ends the block.
        if (!row.empty() && row[0] == '#') {
            entry->lastLine = line;
            break;
        }
        int32_t index = 0;
        std::optional<std::string_view> rest = row;
        // Runs until SplitCell reports no rest; index ends as the line's cell count, which feeds
        // widestLine.
        for (; rest; ++index) {
            rest = SplitCell(*rest, cell, &variables, nullptr);
            if (cell.logic != logic)
                continue;
            // A present logic text wins even when it is empty.
            const std::optional<std::string>& text = cell.logicText ? cell.logicText : cell.text;
            entry->texts.push_back(text.value_or(""));
            entry->byValue.push_back(Record{line, index, cell.argument, int32_t(entry->texts.size() - 1)});
        }
        entry->widestLine = std::max(entry->widestLine, index);
    }

    // Stable, so records with equal arguments keep file order.
    std::stable_sort(entry->byValue.begin(), entry->byValue.end(),
                     [](const Record& a, const Record& b) { return a.argument < b.argument; });
    entry->byPosition = entry->byValue;
    int64_t lines = entry->lastLine;
    std::sort(entry->byPosition.begin(), entry->byPosition.end(), [lines](const Record& a, const Record& b) {
        return a.cell * lines + a.line < b.cell * lines + b.line;
    });
    return entry;
}

std::string cmcFCache::TextOf(const std::string& sheetKey, int32_t logic, int32_t value)
{
    const Entry& entry = entryFor(sheetKey, logic);
    const std::vector<Record>& records = entry.byValue;
    if (records.empty() || value < records.front().argument || value > records.back().argument)
        return "error";
    int low = 0;
    int high = int(records.size()) - 1;
    while (low <= high) {
        int middle = (low + high) / 2;
        const Record& r = records[size_t(middle)];
        if (r.argument == value)
            return entry.texts[size_t(r.text)];
        if (value > r.argument)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return "error";
}

cmcFCache::StepResult cmcFCache::Step(const std::string& sheetKey, int32_t logic, int32_t value, int32_t delta)
{
    const std::vector<Record>& records = entryFor(sheetKey, logic).byPosition;
    if (records.empty())
        return {false, value};
    // The first record with that argument in position order.
    auto match = std::find_if(records.begin(), records.end(), [value](const Record& r) { return r.argument == value; });
    if (match == records.end())
        return {false, records.front().argument};
    int64_t count = int64_t(records.size());
    int64_t index = (match - records.begin()) + int64_t(delta);
    // Only one step past either end wraps. With 3 choices at index 2 and delta +1 the index is 3,
    // which gives 0; at index 0 with delta -1 it gives 2.
    if (index >= count)
        index = 0;
    else if (index < 0)
        index = count - 1;
    return {true, records[size_t(index)].argument};
}

const cmcFCache::Entry& cmcFCache::Choices(const std::string& sheetKey, int32_t logic)
{
    return entryFor(sheetKey, logic);
}

cmcFCache& FCache()
{
    static cmcFCache cache;
    return cache;
}
