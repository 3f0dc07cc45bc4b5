#pragma once

#include "markup/cmcCanvas.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class cmcCellObj;

// The request and answer record a sheet hands to the cell logic for one cell: what is asked
// (display, activation with a command, menu value or edited text) and what comes back (the
// text to show, marks, in-place editing, reselection, a repeated command). A plain value; the
// pointers are borrowed from the sheet for the duration of one call.
struct clsSheetCellId {
    enum Flag : uint8_t { CurrentCell = 0x01, Printing = 0x02, WarningMark = 0x04, ErrorMark = 0x08 };
    enum MarkPosition : uint8_t { MarkAuto = 0, MarkLeft = 1, MarkRightOfText = 3 };
    enum Origin : uint8_t { OriginNone = 0, OriginEdit = 1, OriginChoice = 2 };

    const clsSheetCellId* caller = nullptr;
    void* owner = nullptr;
    void* ownerAgain = nullptr;
    cmcCellObj* cell = nullptr;
    cmcCanvas* canvas = nullptr;
    const cmcImageList* markImages = nullptr;
    cmcRect cellRect;
    int32_t selectionStart = 0;
    int32_t selectionLength = 0;
    int32_t command = 0;
    int32_t menuValue = 0;
    std::string inputText;
    std::string outputText;
    std::string callText;
    std::string parameterText;
    uint8_t flags = 0;
    uint8_t markPosition = MarkAuto;
    uint8_t origin = OriginNone;
    int32_t reselect = 0;
    int32_t reselectCategory = 0;
    int32_t reselectLogic = 0;
    int32_t reselectArgument = 0;
    int32_t repeatCommand = 0;
    int32_t spare[4] = {0, 0, 0, 0};
    // While drawing: the sheet's text colour for the cell; the logic may change it (light grey
    // for a field that does not apply, olive for a read-only one).
    uint32_t textColour = 0x80000008;
    // Set by the logic: 2 a tuning-step cell, 3 an option that would cause an error; not drawn.
    uint8_t colourCode = 0;
    // Redraws the sheet's cells that match the given cell by the mask bits (see cuiSheet).
    std::function<void(const clsSheetCellId&, int32_t mask)> redraw;
    // Reopens the in-place editor on the sheet's current cell.
    std::function<void()> reopenEditor;
    // The sheet's own number (its owner id in events such as event 1).
    int32_t sheetId = 0;
    // With a multi-row selection: the arguments of the selected rows, top to bottom; row
    // commands act on all of them. Empty for the cell's own row alone.
    std::vector<int32_t> selectedArguments;
    // Set by the logic when an edited text was not taken (an EditRefusal number); 0 otherwise.
    int32_t refusal = 0;

    void Reset() { *this = clsSheetCellId{}; }
    [[nodiscard]] bool Has(Flag flag) const { return (flags & flag) != 0; }
    void Set(Flag flag, bool on) { flags = uint8_t(on ? flags | flag : flags & ~flag); }
};
