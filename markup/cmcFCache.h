#pragma once

#include "markup/cmcHash.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cmcGTex;

// Answers two questions about a selection sheet without building it: the text the sheet shows
// for value n of logic L, and which value comes before or after n. Each (sheet, logic) pair is
// parsed from the sheet's "_Cells" block once, on first use, and kept until the cache goes.
// A missing sheet key is the text store's fatal error; nothing else can fail.
class cmcFCache {
public:
    struct Record {
        int32_t line = 0;
        int32_t cell = 0;
        int32_t argument = 0;
        int32_t text = 0; // index into Entry::texts
    };

    struct Entry {
        int32_t lastLine = 0;   // the '#' line that ends the block
        int32_t widestLine = 0; // most cells on one line
        std::vector<Record> byValue;    // by argument, ascending, stable
        std::vector<Record> byPosition; // column by column, top to bottom
        std::vector<std::string> texts; // logic text when the cell has one, else display text
    };

    struct StepResult {
        bool found = false; // the given value is one of the choices
        int32_t value = 0;
    };

    // Reads from store, or from the global text store when it is null.
    explicit cmcFCache(cmcGTex* store = nullptr);
    ~cmcFCache();
    cmcFCache(const cmcFCache&) = delete;
    cmcFCache& operator=(const cmcFCache&) = delete;

    // The text of the cell with that logic and argument; "error" when there is none.
    [[nodiscard]] std::string TextOf(const std::string& sheetKey, int32_t logic, int32_t value);
    // The argument delta places after value in position order, wrapping around. A value that
    // is not a choice gives the first choice (found false); no choices at all give value back.
    [[nodiscard]] StepResult Step(const std::string& sheetKey, int32_t logic, int32_t value, int32_t delta);
    // The whole entry, for callers that match typed text against the choices.
    [[nodiscard]] const Entry& Choices(const std::string& sheetKey, int32_t logic);

    // How many entries were parsed so far.
    [[nodiscard]] int BuildCount() const { return builds_; }

private:
    Entry& entryFor(const std::string& sheetKey, int32_t logic);
    std::unique_ptr<Entry> build(const std::string& sheetKey, int32_t logic);

    cmcGTex* store_;
    cmcHash2<Entry> index_{1031};
    std::vector<std::unique_ptr<Entry>> entries_;
    int builds_ = 0;
};

// The program's cache, over the global text store.
cmcFCache& FCache();
