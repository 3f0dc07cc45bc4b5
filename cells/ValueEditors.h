#pragma once

#include "cells/CellFormat.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class cmcFCache;

// The value editors behind the editable cells. Each one turns what the user did to a cell (a
// key, the text of the in-place editor, the answer of a dialog) into a new value, or into a
// request: open the in-place editor with a text, or open one of the editor windows. They are
// pure functions of their inputs; the active cell shows the value, stores a changed one and
// opens what was asked for. A text that cannot be taken leaves the value as it was and says why.

// Why a text was not taken. The numbers are the lines of "GI_AppMess_Edit_Refused" plus one.
enum class EditRefusal : int32_t {
    None = 0,
    Empty = 1,        // nothing was typed
    NotANumber = 2,   // the field takes a number
    NoSuchChoice = 3, // no option of the selection matches
    NotEditable = 4,  // the cell takes no values
    NoChannel = 5,    // the row holds no channel to change
    Conflict = 6,     // the bank slot is claimed by more than one channel
};

// What the user did, as the cell's capsule brings it.
struct EditInput {
    enum Commit { NoCommit = 0, Typed = 1, Dialog = 2 };

    int32_t key = 0; // 0 none, 13 Enter, 8 Backspace, or a character code
    Commit commit = NoCommit;
    std::string text; // with a commit: the text of the in-place editor or of the dialog
    // With a dialog commit from a selection sheet: the value of the option chosen there.
    std::optional<int32_t> choice;

    [[nodiscard]] bool Any() const { return key != 0 || commit != NoCommit; }
};

enum class EditorWindow { None, Selection, CharacterEditor, BitsDialog };

// What the editor made of the input. result is the cell handler's answer: 1 the key was taken
// (or a window opens), 2 open the in-place editor with editorText and the caret selection.
struct EditOutcome {
    bool changed = false;
    int64_t value = 0;   // numeric editors, selections and bits: the new value
    std::string bytes;   // text and name fields: the new field, exactly its length
    int result = 0;
    std::string editorText;
    int32_t selectionStart = 0;
    int32_t selectionLength = 0;
    EditorWindow window = EditorWindow::None;
    std::string windowText; // the text a Character Editor starts with
    EditRefusal refusal = EditRefusal::None;
};

// Numeric entry: shown as value + base (decimal, or two upper-case hexadecimal digits); a typed
// number is brought to the nearest multiple of step (halves away from zero) and held within
// minimum..maximum; Space and Backspace step and wrap around.
struct NumericEntry {
    int64_t minimum = 0;
    int64_t maximum = 0;
    int64_t base = 0;
    int64_t step = 1;
    bool hexadecimal = false;
};
[[nodiscard]] std::string DisplayNumber(const NumericEntry& entry, int64_t value);
[[nodiscard]] EditOutcome EditNumber(const NumericEntry& entry, int64_t value, const EditInput& input);

// Frequency entry: megahertz with six decimals, read exactly and rounded to the hertz (halves
// away from zero), held within the limits. An empty field opens the in-place editor empty.
struct FrequencyEntry {
    uint32_t minimumHz = 0;
    uint32_t maximumHz = 0;
};
[[nodiscard]] EditOutcome EditFrequency(const FrequencyEntry& entry, uint32_t hz, bool empty, const EditInput& input);
// Megahertz as typed ("145.1", "-3", " 0.15 ") to hertz, or nothing for anything else.
[[nodiscard]] std::optional<int64_t> ParseMegahertz(std::string_view text);

// Channel-number entry (bank Select CH): 0..1049, the scan edges by their names ("5B", "24A").
[[nodiscard]] EditOutcome EditChannelNumber(int64_t value, bool empty, const EditInput& input);
[[nodiscard]] std::optional<int64_t> ParseChannelNumber(std::string_view text);

// Text entry over a field of fixed length: printable characters, padded with spaces.
[[nodiscard]] EditOutcome EditText(std::string_view field, const EditInput& input);

// Name entry: the Character Editor edits the name as text in which "%XX" stands for a code
// that has no character of its own. The field is cut to its length and padded with spaces.
[[nodiscard]] EditOutcome EditName(std::string_view field, bool japanese, const EditInput& input);
[[nodiscard]] std::string EncodeNameText(std::string_view field);
[[nodiscard]] std::string DecodeNameText(std::string_view text, size_t length);
// How many codes a Character Editor text stands for.
[[nodiscard]] size_t NameTextLength(std::string_view text);

// Bits field: bits first..last (1-based) of a value, toggled by their labels.
struct BitsField {
    int first = 1;
    int last = 1;
    BitLabels labels = BitLabels::Digits;
};
[[nodiscard]] EditOutcome EditBits(const BitsField& field, uint32_t value, const EditInput& input);

// Selection list: the options of a selection sheet, by the cells of one logic in it.
struct SelectionList {
    enum class Typing { None, NumericNearest, Prefix };

    std::string sheet;
    Typing typing = Typing::None;
};
// The logic whose cells are the options of a sheet: Flex0, or CL_FlexMarking when the sheet has
// no Flex0 cells.
[[nodiscard]] int32_t OptionLogicOf(cmcFCache& cache, const std::string& sheet);
[[nodiscard]] std::string DisplaySelection(cmcFCache& cache, const SelectionList& list, int32_t value);
[[nodiscard]] EditOutcome EditSelection(cmcFCache& cache, const SelectionList& list, int32_t value,
                                        const EditInput& input);

// Leading and trailing blanks removed.
[[nodiscard]] std::string_view TrimBlanks(std::string_view text);
