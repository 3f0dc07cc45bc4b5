#pragma once

#include <cstdint>
#include <string>

struct clsSheetCellId;

// A value editor's window that the cell logic asks the main window to open over the edited cell:
// the selection window of a selection sheet, the Character Editor or the bits dialog. The window
// hands its answer back to the cell logic of the edited cell as a dialog commit (origin 2) and
// has the sheets redrawn; it closes itself when the edited cell's sheet goes (event 1) or an edit
// is to be committed (event 21).
struct cmcEditorWindowRequest {
    enum class Kind { Selection, CharacterEditor, BitsDialog };

    Kind kind = Kind::Selection;
    // The edited cell's capsule; valid during the call only, so the window copies what it keeps.
    const clsSheetCellId* edited = nullptr;
    // The selection sheet, or the Character Editor's character table.
    std::string sheetKey;
    // The selection: the logic of its options and the current value, whose option is selected.
    int32_t optionLogic = 0;
    int32_t value = 0;
    // The Character Editor: the text it starts with, the field's length and the destination whose
    // glyphs it draws.
    std::string text;
    int32_t fieldLength = 0;
    int32_t destination = 16;
    // The bits dialog: the value and its bits first..last (1-based), labelled as the field is.
    uint32_t bits = 0;
    int32_t firstBit = 1;
    int32_t lastBit = 1;
    int32_t labelStyle = 0; // 1 hexadecimal, 2 digits, 3 letters, 4 bit numbers counting down
};
