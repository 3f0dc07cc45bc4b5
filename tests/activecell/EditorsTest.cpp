// The value editors on their own (what they take, how they normalise, what they refuse, which
// keys open what) and through the cell logic into the image.
#include "Fixture.h"

#include "tests/support/Texts.h"
#include "cells/BandIndex.h"
#include "cells/ImageMap.h"
#include "cells/LogicIds.h"
#include "cells/ValueEditors.h"
#include "cells/cmcStandaloneOps.h"
#include "cells/datCh.h"
#include "cells/indActiveCell.h"
#include "cells/indBankIndex.h"
#include "image/cmcEeprom.h"
#include "markup/clsSheetCellId.h"
#include "markup/cmcCellObj.h"
#include "markup/cmcFCache.h"
#include "base/cmcEvMan.h"

#include <gtest/gtest.h>

using namespace logic;

namespace {

// Tests the value editors on literal entries, then the cell logic on a built document image. The
// helpers typed and pressed make the two kinds of EditInput the editors receive: committed text,
// or a single key code. The first tests call the editors, such as EditNumber, EditFrequency,
// EditBits and EditSelection, and check the value, refusal, changed flag, result code, in-place
// editor text and selection, and any requested window. The CellEdits fixture wires indActiveCell
// to a standalone ops object, a cache over the scoped texts and an event manager. It then stores
// text or dispatches Display and Activation, and checks what reaches the image and what the cell
// shows. gtest builds a new fixture for each test, but the cases inside one test run in order on
// the same image, so later cases start from earlier edits.
EditInput typed(const std::string& text)
{
    EditInput input;
    input.commit = EditInput::Typed;
    input.text = text;
    return input;
}

// Only key is set, and commit keeps the EditInput default; the key tests below rely on that
// default meaning a press rather than committed text.
EditInput pressed(int32_t key)
{
    EditInput input;
    input.key = key;
    return input;
}

TEST(ValueEditors, TypedNumbersAreNormalisedOrRefused)
{
    // Read from the cases below: the first two fields bound the value. The third is added when
    // shown and taken off when typed (contrast 15 shows as 16). The fourth is a step the value is
    // rounded to (885 becomes 890). The last makes the text hexadecimal (7f is 127).
    const NumericEntry beep{0, 39};
    const NumericEntry contrast{0, 15, 1};
    const NumericEntry train{300, 3000, 0, 10};
    const NumericEntry address{1, 127, 0, 1, true};
    struct Case {
        const NumericEntry* entry;
        int64_t value;
        const char* text;
        int64_t expected;
        EditRefusal refusal;
    };
    // Out-of-range numbers are clamped, not refused: 40 becomes the maximum 39, -3 the minimum 0.
    // A 20-digit number, past the int64 range, still clamps to 39. Exponent notation counts as not
    // a number.
    const Case cases[] = {
        {&beep, 5, " 17 ", 17, EditRefusal::None},
        {&beep, 5, "40", 39, EditRefusal::None},
        {&beep, 5, "-3", 0, EditRefusal::None},
        {&beep, 5, "2.5", 3, EditRefusal::None}, // halves away from zero
        {&beep, 5, "abc", 5, EditRefusal::NotANumber},
        {&beep, 5, "1e3", 5, EditRefusal::NotANumber},
        {&beep, 5, "  ", 5, EditRefusal::Empty},
        {&beep, 5, "99999999999999999999", 39, EditRefusal::None},
        {&contrast, 0, "16", 15, EditRefusal::None}, // shown and typed as 1..16
        {&contrast, 0, "1", 0, EditRefusal::None},
        {&train, 885, "885", 890, EditRefusal::None},
        {&train, 885, "0", 300, EditRefusal::None},
        {&address, 1, "7f", 127, EditRefusal::None},
        {&address, 1, "80", 127, EditRefusal::None},
        {&address, 1, "7g", 1, EditRefusal::NotANumber},
    };
    for (const Case& c : cases) {
        EditOutcome out = EditNumber(*c.entry, c.value, typed(c.text));
        EXPECT_EQ(out.value, c.expected) << c.text;
        EXPECT_EQ(out.refusal, c.refusal) << c.text;
        // changed is expected exactly when the result differs from the old value, so text that
        // normalises back to the current value reports no change.
        EXPECT_EQ(out.changed, c.expected != c.value) << c.text;
    }
    // Display adds the offset back (15 shows as 16), and a hex entry shows 10 as the two
    // upper-case digits 0A.
    EXPECT_EQ(DisplayNumber(contrast, 15), "16");
    EXPECT_EQ(DisplayNumber(address, 10), "0A");
}

TEST(ValueEditors, FrequenciesAndChannelNumbers)
{
    const FrequencyEntry operating{150000, 3304999990u};
    // Text is read as MHz and rounded to whole Hz, with a half rounding up: 118.0083325 MHz is
    // 118008332.5 Hz and is kept as 118008333. Out-of-range text clamps instead of being refused.
    // 3304.9999999999 rounds to 3305000000 Hz, which is above the maximum, so it also clamps to
    // 3304999990.
    const std::pair<const char*, int64_t> frequencies[] = {
        {"145.1", 145100000},   {"4000", 3304999990}, {"0", 150000},          {" 0.15 ", 150000},
        {"118.0083325", 118008333}, {"118.0083335", 118008334}, {"-5", 150000}, {"3304.9999999999", 3304999990},
    };
    for (auto [text, hz] : frequencies)
        EXPECT_EQ(EditFrequency(operating, 145000000, false, typed(text)).value, hz) << text;
    // A comma is not taken as a decimal point, so the whole text is refused.
    EXPECT_EQ(EditFrequency(operating, 145000000, false, typed("1,5")).refusal, EditRefusal::NotANumber);
    // The same value typed on an empty channel still counts: it gets its first frequency.
    EXPECT_TRUE(EditFrequency(operating, 145000000, true, typed("145")).changed);
    // The third argument is false here, so retyping the current 145 MHz is no change.
    EXPECT_FALSE(EditFrequency(operating, 145000000, false, typed("145")).changed);

    // A number with an A or B suffix maps to 1000 + 2 × number, plus 1 for B: 5B is 1011, 0A is
    // 1000 and 24B is 1049, the highest. Anything beyond, such as 99A or a plain 2000, clamps to
    // 1049. Case, leading zeros and outer spaces do not matter.
    const std::pair<const char*, int64_t> channels[] = {{"5b", 1011}, {"05B", 1011}, {"12", 12},   {"0a", 1000},
                                                        {"24B", 1049}, {"99A", 1049}, {"2000", 1049}, {" 7 ", 7}};
    for (auto [text, value] : channels)
        EXPECT_EQ(ParseChannelNumber(text), value) << text;
    // Only A and B are suffixes, and the letter must come last, so these two parse to nothing.
    EXPECT_FALSE(ParseChannelNumber("5C"));
    EXPECT_FALSE(ParseChannelNumber("A5"));
}

TEST(ValueEditors, KeysStepOrOpenTheInPlaceEditor)
{
    const NumericEntry slot{0, 99};
    // Space and Backspace step and wrap around.
    EXPECT_EQ(EditNumber(slot, 99, pressed(' ')).value, 0);
    EXPECT_EQ(EditNumber(slot, 0, pressed(8)).value, 99);
    // Space from 0, which lies below the entry's minimum of 300, lands on 300.
    EXPECT_EQ(EditNumber({300, 3000, 0, 10}, 0, pressed(' ')).value, 300);

    struct Case {
        EditOutcome out;
        const char* text;
        int32_t start, length;
    };
    const FrequencyEntry operating{150000, 3304999990u};
    // Result 2 opens the in-place editor. A character key starts it with that character and the
    // caret after it (start 1, length 0). Enter, Space or Backspace on some editors pre-fill the
    // current value, fully selected. On a frequency, '.' pre-fills the MHz value with six decimals
    // and puts the caret just after the point: position 4 in 145.000000, 2 in 0.000000. An empty
    // channel gets empty text for Enter or Space, and text is trimmed of its trailing spaces.
    const Case cases[] = {
        {EditNumber(slot, 42, pressed('7')), "7", 1, 0},
        {EditNumber(slot, 42, pressed(13)), "42", 0, 2},
        {EditNumber({1, 127, 0, 1, true}, 10, pressed('c')), "c", 1, 0},
        {EditFrequency(operating, 145000000, false, pressed('.')), "145.000000", 4, 0},
        {EditFrequency(operating, 0, true, pressed('.')), "0.000000", 2, 0},
        {EditFrequency(operating, 150000, false, pressed(' ')), "0.150000", 0, 8},
        {EditFrequency(operating, 0, true, pressed(13)), "", 0, 0},
        {EditFrequency(operating, 145000000, false, pressed('4')), "4", 1, 0},
        {EditChannelNumber(1011, false, pressed(8)), "5B", 0, 2},
        {EditChannelNumber(0, true, pressed(' ')), "", 0, 0},
        {EditChannelNumber(12, false, pressed('b')), "b", 1, 0},
        {EditText("HI  ", pressed(' ')), "HI", 0, 2},
        {EditText("HI  ", pressed('x')), "x", 1, 0},
    };
    for (const Case& c : cases) {
        // Every case here must open the in-place editor, whatever the editor kind.
        EXPECT_EQ(c.out.result, 2) << c.text;
        EXPECT_EQ(c.out.editorText, c.text);
        EXPECT_EQ(c.out.selectionStart, c.start) << c.text;
        EXPECT_EQ(c.out.selectionLength, c.length) << c.text;
    }
    // Keys an editor does not know leave the cell alone.
    EXPECT_EQ(EditNumber(slot, 42, pressed('x')).result, 0);
    // Result 0 means the key was not handled, as a letter is meaningless in a frequency.
    EXPECT_EQ(EditFrequency(operating, 145000000, false, pressed('x')).result, 0);
}

TEST(ValueEditors, TextAndNameFields)
{
    // The stored text is cut to the old field's length, 16 bytes here, so the trailing code 1
    // never reaches the result.
    EditOutcome text = EditText("OLD COMMENT     ", typed("A much longer comment\x01"));
    EXPECT_EQ(text.bytes, "A much longer co");
    // With a 2-byte field, x and the tab give x and a space, and yz is cut off.
    EXPECT_EQ(EditText("AB", typed("x\tyz")).bytes, "x ");

    // Codes without a character of their own travel as %XX; "%" itself as "%%".
    const std::string name("\xF0" "AB%`\x1C" "  ", 8);
    EXPECT_EQ(EncodeNameText(name), "%F0AB%%%60%1C  ");
    // Decoding the encoded text gives back the same eight bytes.
    EXPECT_EQ(DecodeNameText(EncodeNameText(name), 8), name);
    // Malformed or unwanted escapes stay as literal text: %0A, %zz and the lone trailing % are
    // kept as they are, then padded with a space to length 8.
    EXPECT_EQ(DecodeNameText("%0A%zz%", 8), "%0A%zz% ");
    // Text longer than the length is cut to 8 bytes.
    EXPECT_EQ(DecodeNameText("TOO LONG FOR IT", 8), "TOO LONG");
    // On decoding, a raw code 1 becomes a space rather than ending the text, and the result is
    // padded to length 3.
    EXPECT_EQ(DecodeNameText(std::string("\x01" "A", 2), 3), " A ");
    // A code below 16 ends the text.
    EXPECT_EQ(EncodeNameText(std::string("AB\x05" "CD", 5)), "AB");

    // The Character Editor starts from the name, or from the character typed.
    EditOutcome enter = EditName("CALL    ", false, pressed(13));
    EXPECT_EQ(enter.window, EditorWindow::CharacterEditor);
    EXPECT_EQ(enter.windowText, "CALL");
    EXPECT_EQ(EditName("CALL    ", false, pressed('z')).windowText, "z");
    // With the second argument false, key 0xB1 opens nothing. With it true, the same key starts
    // the editor with that byte.
    EXPECT_EQ(EditName("CALL    ", false, pressed(0xB1)).window, EditorWindow::None);
    EXPECT_EQ(EditName("CALL    ", true, pressed(0xB1)).windowText, "\xB1");
    // Typed text is decoded the same way and padded to the 8-byte name, so %F1 becomes byte 0xF1.
    EditOutcome decoded = EditName("CALL    ", false, typed("%F1 SKY"));
    EXPECT_EQ(decoded.bytes, "\xF1 SKY   ");
    EXPECT_TRUE(decoded.changed);
}

TEST(ValueEditors, BitsFields)
{
    // Covers labels 1 to 10 as the letters A to J. The cases show they sit in bits 0 to 9 of the
    // value, so A and C together are 0b101.
    const BitsField aj{1, 10, BitLabels::Letters};
    const uint32_t ac = 0b101 | 1u << 12; // A, C and a bank outside the slice
    struct Case {
        int32_t key;
        uint32_t expected;
    };
    const Case cases[] = {
        {8, ac ^ 0x3FF},              // Backspace inverts the slice: B, D..J
        {'b', ac | 0b10},             // a letter toggles its bank
        {'C', ac & ~0b100u},
        {'1', ac & ~0b1u},            // so does its number
        {'0', ac | 1u << 9},          // 0 is the tenth
        {'K', ac},                    // outside the slice
        {' ', ac & ~0x3FFu},          // something set: all off
    };
    // Every key in the list, including K and Space, gives result 1: the value changes in place
    // without any editor.
    for (const Case& c : cases) {
        EditOutcome out = EditBits(aj, ac, pressed(c.key));
        EXPECT_EQ(uint32_t(out.value), c.expected) << c.key;
        EXPECT_EQ(out.result, 1);
    }
    // The formatter shows a set bit as its letter and a clear bit as an underscore.
    EXPECT_EQ(FormatBits(uint32_t(EditBits(aj, ac, pressed(8)).value), 1, 10, BitLabels::Letters), "_B_DEFGHIJ");
    // With no bit of the slice set, Space turns all ten on.
    EXPECT_EQ(uint32_t(EditBits(aj, 0, pressed(' ')).value), 0x3FFu);
    EXPECT_EQ(EditBits(aj, ac, pressed(13)).window, EditorWindow::BitsDialog);
    // A dialog answers with the value; text in the field's own form is taken too.
    EditInput dialog = typed(std::to_string(1u << 25 | 0b11));
    dialog.commit = EditInput::Dialog;
    EXPECT_EQ(uint32_t(EditBits(aj, ac, dialog).value), (ac & ~0x3FFu) | 0b11);
    // Text in the field's own ten-character form is read without regard to case.
    EXPECT_EQ(uint32_t(EditBits(aj, 0, typed("a_c_______")).value), 0b101u);
    // Shorter text is not in that form and is refused.
    EXPECT_EQ(EditBits(aj, 0, typed("A_C")).refusal, EditRefusal::NotANumber);
}

class Selections : public testing::Test {
protected:
    // The typing mode decides how typed text is matched against the options of the sheet.
    EditOutcome edit(const char* sheet, SelectionList::Typing typing, int32_t value, const EditInput& input)
    {
        return EditSelection(cache_, SelectionList{sheet, typing}, value, input);
    }
    std::string label(const char* sheet, int64_t value)
    {
        return DisplaySelection(cache_, SelectionList{sheet}, int32_t(value));
    }

    // texts_ must be declared before cache_, because cache_ is built from texts_.Store() and
    // members are built in declaration order.
    testsupport::ScopedTexts texts_;
    cmcFCache cache_{&texts_.Store()};
};

TEST_F(Selections, TypedTextChoosesTheNearestOrTheFirstMatchingOption)
{
    using T = SelectionList::Typing;
    struct Case {
        const char* sheet;
        T typing;
        const char* text;
        const char* chosen; // null: unchanged and refused
    };
    // NumericNearest takes the option closest in value: 90 is as near to 88.5 as to 91.5, and the
    // earlier one wins. 99999 goes to the top option, and 23 matches 023. Prefix trims the text
    // and ignores case, taking the first label that starts with it.
    const Case cases[] = {
        {"GI_Sheet_Sel_Mch_TFreq", T::NumericNearest, "88", "88.5"},
        {"GI_Sheet_Sel_Mch_TFreq", T::NumericNearest, "73", "71.9"},
        {"GI_Sheet_Sel_Mch_TFreq", T::NumericNearest, "90", "88.5"}, // as near as 91.5, and earlier
        {"GI_Sheet_Sel_Mch_TFreq", T::NumericNearest, "99999", "254.1"},
        {"GI_Sheet_Sel_Mch_DTCS", T::NumericNearest, "23", "023"},
        {"GI_Sheet_Sel_Mch_Mode_Exp", T::Prefix, "us", "USB"},
        {"GI_Sheet_Sel_Mch_Mode_Exp", T::Prefix, " w ", "WFM"},
        {"GI_Sheet_Sel_Mch_Mode_Exp", T::Prefix, "x", nullptr},
        {"GI_Sheet_Sel_Mch_TS_Pitch_Exp", T::Prefix, "6", "6.25k"},
        {"GI_Sheet_Sel_Mch_Bank_Group", T::Prefix, "c", "C"},
        // Without typing (text imported as it is) only a whole label counts.
        {"GI_Sheet_Sel_Mch_DTCS_Polarity", T::None, "reverse", "Reverse"},
        {"GI_Sheet_Sel_Mch_DTCS_Polarity", T::None, "Rev", nullptr},
    };
    for (const Case& c : cases) {
        EditOutcome out = edit(c.sheet, c.typing, 0, typed(c.text));
        // A null chosen means the value must stay as it was and the text be refused as no such
        // choice.
        if (c.chosen) {
            EXPECT_EQ(label(c.sheet, out.value), c.chosen) << c.text;
            EXPECT_EQ(out.refusal, EditRefusal::None) << c.text;
        } else {
            EXPECT_FALSE(out.changed) << c.text;
            EXPECT_EQ(out.refusal, EditRefusal::NoSuchChoice) << c.text;
        }
    }
}

TEST_F(Selections, SpaceAndBackspaceStepColumnByColumnAndWrap)
{
    const char* modes = "GI_Sheet_Sel_Mch_Mode_Exp";
    EXPECT_EQ(label(modes, edit(modes, SelectionList::Typing::None, 5, pressed(' ')).value), "FM");
    EXPECT_EQ(label(modes, edit(modes, SelectionList::Typing::None, 0, pressed(8)).value), "CW");
    EXPECT_EQ(label(modes, edit(modes, SelectionList::Typing::None, 2, pressed(' ')).value), "LSB");
    // A value that is no option goes to the first or the last one.
    EXPECT_EQ(label(modes, edit(modes, SelectionList::Typing::None, 77, pressed(' ')).value), "FM");
    EXPECT_EQ(label(modes, edit(modes, SelectionList::Typing::None, 77, pressed(8)).value), "CW");
    // The tone table is five columns of ten: after 91.5 (end of the first column) comes 94.8,
    // which stands beside 67.0 in the first row.
    const char* tones = "GI_Sheet_Sel_Mch_TFreq";
    EXPECT_EQ(label(tones, edit(tones, SelectionList::Typing::None, 9, pressed(' ')).value), "94.8");
    EXPECT_EQ(label(tones, edit(tones, SelectionList::Typing::None, 10, pressed(8)).value), "91.5");

    // Enter asks for the selection window; typing opens the in-place editor only where the
    // selection takes typed text.
    EXPECT_EQ(edit(modes, SelectionList::Typing::Prefix, 0, pressed(13)).window, EditorWindow::Selection);
    EXPECT_EQ(edit(modes, SelectionList::Typing::Prefix, 0, pressed('u')).editorText, "u");
    EXPECT_EQ(edit(modes, SelectionList::Typing::Prefix, 0, pressed(' ')).result, 1);
    // A letter on a numeric-nearest list opens nothing, and neither does a digit on a list that
    // takes no typing.
    EXPECT_EQ(edit(tones, SelectionList::Typing::NumericNearest, 0, pressed('u')).result, 0);
    EXPECT_EQ(edit("GI_Sheet_Sel_Mch_Dup", SelectionList::Typing::None, 0, pressed('1')).result, 0);

    // A dialog commit carries the picked value in choice, and that becomes the value as it is.
    EditInput choice;
    choice.commit = EditInput::Dialog;
    choice.choice = 4;
    EXPECT_EQ(edit(modes, SelectionList::Typing::Prefix, 0, choice).value, 4);
}

// The cell logic over the varied document: edits reach the image and come back normalised.
class CellEdits : public testing::Test {
protected:
    CellEdits()
    {
        // The fixture's events_ is handed to SetEvMan before the document is built, and reset to
        // null in the destructor, so no pointer to the member outlives the fixture.
        SetEvMan(&events_);
        activecelltest::MakeVariedDocument(image_);
        indActiveCell::Services services;
        services.ops = &ops_;
        // The lambda returns state_ by value on each call, so a change to state_ during a test is
        // seen on the next call.
        services.destination = [this] { return state_; };
        services.cache = &cache_;
        logic_ = std::make_unique<indActiveCell>(services);
    }
    ~CellEdits() override { SetEvMan(nullptr); }

    cmcCellObj cell(int32_t category, int32_t logicId, int32_t argument)
    {
        cmcCellObj c;
        c.category = category;
        c.logic = logicId;
        c.argument = argument;
        return c;
    }
    std::string shown(int32_t category, int32_t logicId, int32_t argument, const std::string& parameters = {})
    {
        cmcCellObj c = cell(category, logicId, argument);
        clsSheetCellId id;
        id.cell = &c;
        id.parameterText = parameters;
        // Display fills outputText, which is what the cell would show with these parameters.
        logic_->Dispatch(id, cmcCellHandler::Display);
        return id.outputText;
    }
    clsSheetCellId press(int32_t category, int32_t logicId, int32_t argument, int32_t key,
                         const std::string& parameters = {})
    {
        // The cell is kept in the member pressed_ because id.cell points to it while Dispatch
        // runs. result_ keeps the return code for the tests to check.
        pressed_ = cell(category, logicId, argument);
        clsSheetCellId id;
        id.cell = &pressed_;
        id.parameterText = parameters;
        id.command = key;
        result_ = logic_->Dispatch(id, cmcCellHandler::Activation);
        // id.cell is cleared before returning, so callers read only what Dispatch filled in, such
        // as reselectLogic, and not the cell.
        id.cell = nullptr;
        return id;
    }
    datCh channel(int index)
    {
        // Each call loads a new record from the image, so it reflects every store made so far.
        datCh r(image_, state_.destination);
        r.Load(datCh::KindChannel, index);
        return r;
    }

    testsupport::ScopedTexts texts_;
    cmcEvMan events_;
    cmcEeprom image_;
    // Built from image_ and events_, so it must be declared after both.
    indBankIndex bankIndex_{image_, events_};
    cmcStandaloneOps ops_{image_};
    cmcFCache cache_{&texts_.Store()};
    DestinationState state_{1, false, false};
    // Created in the constructor body, once the services it needs exist.
    std::unique_ptr<indActiveCell> logic_;
    cmcCellObj pressed_;
    int result_ = 0;
};

TEST_F(CellEdits, TypedTextsGoThroughTheCellLogicIntoTheImage)
{
    struct Case {
        int32_t category, logic, argument;
        const char* parameters;
        const char* text;
        const char* shown; // what the cell shows afterwards
        EditRefusal refusal;
    };
    // Each case stores text, then reads the cell back; cases on the same cell build on each other,
    // so the second TSQL case starts from 88.5. A refused store leaves the old display, so channel
    // 4 still shows 1 MHz and mode AM stays. Offset 200 clamps to 159.999990, air 1234 steps to
    // 1230, and bank channel 150 clamps to 99.
    const Case cases[] = {
        {CT_Conv, CL_Mch_Freq, 0, "", "145.1", "145.100000", EditRefusal::None},
        {CT_Conv, CL_Mch_Freq, 1, "", "4000", "3304.999990", EditRefusal::None},
        {CT_Conv, CL_Mch_Freq, 3, "", "446.006254", "446.006250", EditRefusal::None}, // nearest 10 Hz
        {CT_Conv, CL_Mch_Freq, 4, "", "fast", "  1.000000", EditRefusal::NotANumber},
        {CT_Conv, CL_Mch_Offset_Freq, 2, "", "200", "159.999990", EditRefusal::None},
        {CT_Conv, CL_Mch_TSQL_Freq, 2, "", "88", "88.5", EditRefusal::None},
        {CT_Conv, CL_Mch_TSQL_Freq, 2, "", "73", "71.9", EditRefusal::None},
        {CT_Conv, CL_Mch_TSQL_Freq, 2, "", "90", "88.5", EditRefusal::None},
        {CT_Conv, CL_Mch_Mode, 0, "", "us", "USB", EditRefusal::None},
        {CT_Conv, CL_Mch_Mode, 1, "", "x", "AM", EditRefusal::NoSuchChoice},
        {CT_Conv, CL_Mch_Decode, 0, "", "dt", "DTCS", EditRefusal::None},
        {CT_Conv, CL_Mch_Air_Freq, 0, "", "1234", "1230", EditRefusal::None},
        {CT_Conv, CL_Mch_Bank_ChNo, 8, "", "150", "99", EditRefusal::None},
        {CT_Conv, CL_Mch_Dup, 0, "", "+dup", "+DUP", EditRefusal::None},
        {CT_Conv, CL_Mch_Scan_Skip, 0, "", "pskip", "PSkip", EditRefusal::None},
        {CT_BankCh, CL_Mch_Select_ChNo, 50, "3", "5b", " 5B", EditRefusal::None},
        {CT_BankCh, CL_Mch_Select_ChNo, 51, "3", "12", "12", EditRefusal::None},
        {CT_BankCh, CL_Mch_Select_ChNo, 0, "3", "20", "", EditRefusal::Conflict}, // slot 0 is claimed twice
        {CT_TvCh, CL_Mch_Name, 0, "", "b7x", "B7", EditRefusal::None},
        {CT_TvCh, CL_Mch_Freq, 0, "", "3304.99999", "3304.975000", EditRefusal::None},
        {CT_Conv, CL_Mch_Dup, 60, "", "+DUP", "", EditRefusal::NoChannel},
        {CT_AmwCh, CL_Mch_Freq, 0, "", "145", "154.570000", EditRefusal::NotEditable},
        {CT_Null, CL_Common_Beep_Level, 0, "", "40", "39", EditRefusal::None},
        {CT_Null, CL_Common_Contrast, 0, "", "16", "16", EditRefusal::None},
        {CT_Null, CL_Common_RC_Address, 0, "", "7f", "7F", EditRefusal::None},
        {CT_Null, CL_Common_Beep, 0, "", "off", "OFF", EditRefusal::None},
        {CT_Null, CL_Common_CLONE_COMMENT, 0, "", "Field day 2024 at the club", "Field day 2024 a",
         EditRefusal::None},
        {CT_Null, CL_Common_Bank_AJ, 0, "", "A_C_______", "A_C_______", EditRefusal::None},
        {CT_Null, CL_Misc_ChNo_0Base, 3, "", "7", "3", EditRefusal::NotEditable},
    };
    for (const Case& c : cases) {
        EditRefusal refusal = logic_->StoreText(cell(c.category, c.logic, c.argument), c.parameters, c.text);
        EXPECT_EQ(refusal, c.refusal) << c.logic << " " << c.text;
        EXPECT_EQ(shown(c.category, c.logic, c.argument, c.parameters), c.shown) << c.logic << " " << c.text;
    }
    // The 5b stored into Select CH above put channel 1011 into slot 50.
    EXPECT_EQ(channel(1011).Bank, 0u);
    EXPECT_EQ(channel(1011).Slot, 50u);
    // The stored byte is one below the shown value, because contrast is shown and typed as 1..16.
    EXPECT_EQ(image_.GetByte(imagemap::kCommonSettings + 262), 15); // contrast 16 is kept as 15
    EXPECT_EQ(EditRefusalText(EditRefusal::NoSuchChoice), "There is no such choice.");
}

TEST_F(CellEdits, AFirstFrequencyBringsTheBandDefaultsAndBankSlotsLinkChannels)
{
    // An empty bank slot takes a channel by its number; the channel is in use from then on,
    // still without a frequency, and a digit anywhere in the row lands in Select CH.
    clsSheetCellId id = press(CT_BankCh, CL_Mch_Dup, 40, '4', "5");
    // A digit typed on another column of an empty bank row opens the editor, but moves the cell to
    // Select CH.
    EXPECT_EQ(result_, cmcCellHandler::OpenEditor);
    EXPECT_EQ(id.reselectLogic, CL_Mch_Select_ChNo);
    EXPECT_EQ(logic_->StoreText(cell(CT_BankCh, CL_Mch_Select_ChNo, 40), "5", "400"), EditRefusal::None);
    datCh linked = channel(400);
    EXPECT_TRUE(linked.InUse());
    EXPECT_EQ(linked.Frequency, datCh::kNoFrequencyYet);
    EXPECT_EQ(linked.Bank, 2u);
    EXPECT_EQ(linked.Slot, 40u);
    // The bank index records the link as well, giving channel 400 for slot 40 of that bank.
    EXPECT_EQ(BankIndexEntry(image_, 2, 40), 400);

    // Its first frequency brings the band's defaults; the bank stays.
    EXPECT_EQ(logic_->StoreText(cell(CT_BankCh, CL_Mch_Freq, 40), "5", "145.005"), EditRefusal::None);
    datCh tuned = channel(400);
    // The band-default record is chosen by the new frequency's band, and its fields are compared
    // below.
    datCh band(image_, state_.destination);
    band.Load(datCh::KindBandDefault, BandIndex(145005000, state_.destination));
    EXPECT_EQ(tuned.Frequency, 145005000u);
    EXPECT_EQ(tuned.FmStep, band.FmStep);
    EXPECT_EQ(tuned.Mode, band.Mode);
    EXPECT_EQ(tuned.Bank, 2u);
    EXPECT_EQ(tuned.Slot, 40u);

    // Another channel in the same slot pushes the first out of the bank.
    EXPECT_EQ(logic_->StoreText(cell(CT_BankCh, CL_Mch_Select_ChNo, 40), "5", "1"), EditRefusal::None);
    // The displaced channel loses its bank, and the index entry now names channel 1.
    EXPECT_EQ(channel(400).Bank, datCh::kNoBank);
    EXPECT_EQ(channel(1).Bank, 2u);
    EXPECT_EQ(BankIndexEntry(image_, 2, 40), 1);
}

TEST_F(CellEdits, KeysStepValuesAndAskForTheEditorWindows)
{
    // Backspace on bank link A-J with A and C set.
    const uint8_t ac = 0b101;
    // With A and C set, Backspace inverts the ten bits, giving the display below.
    image_.SetByte(imagemap::kBankLinkBits, ac);
    press(CT_Null, CL_Common_Bank_AJ, 0, 8);
    EXPECT_EQ(shown(CT_Null, CL_Common_Bank_AJ, 0), "_B_DEFGHIJ");

    // Space on the last option comes back to the first.
    press(CT_Conv, CL_Mch_DTCS_Polarity, 3, ' ');
    EXPECT_EQ(channel(3).Polarity, 0u);
    // Setting the byte at offset 245 to 0 makes Backspace on the beep level wrap from 0 to the
    // top, 39.
    image_.SetByte(imagemap::kCommonSettings + 245, 0);
    press(CT_Null, CL_Common_Beep_Level, 0, 8);
    EXPECT_EQ(shown(CT_Null, CL_Common_Beep_Level, 0), "39");

    // Enter opens the window of the field's editor over the cell.
    press(CT_Conv, CL_Mch_Mode, 0, 13);
    press(CT_Conv, CL_Mch_Name, 9, 13);
    press(CT_Null, CL_Common_Bank_KT, 0, 13);
    press(CT_Null, CL_Bank_Name, 0, 'Q');
    // Each press above recorded one window request, in order; a letter on a bank name also opens
    // the Character Editor, starting with that letter.
    ASSERT_EQ(ops_.windows.size(), 4u);
    EXPECT_EQ(ops_.windows[0].kind, cmcEditorWindowRequest::Kind::Selection);
    EXPECT_EQ(ops_.windows[0].sheetKey, "GI_Sheet_Sel_Mch_Mode_Exp");
    EXPECT_EQ(ops_.windows[1].kind, cmcEditorWindowRequest::Kind::CharacterEditor);
    // The channel's name is sent in its escaped form, and fieldLength tells the window how many
    // bytes the name holds.
    EXPECT_EQ(ops_.windows[1].text, "%F0 AIR%1C");
    EXPECT_EQ(ops_.windows[1].sheetKey, "GI_Sheet_Sel_Text");
    EXPECT_EQ(ops_.windows[1].fieldLength, 8);
    EXPECT_EQ(ops_.windows[2].kind, cmcEditorWindowRequest::Kind::BitsDialog);
    // Bank link K to T covers labels 11 to 20.
    EXPECT_EQ(ops_.windows[2].firstBit, 11);
    EXPECT_EQ(ops_.windows[2].lastBit, 20);
    EXPECT_EQ(ops_.windows[3].text, "Q");

    // The Character Editor answers with a dialog commit; the name rule still applies.
    cmcCellObj name = cell(CT_Conv, CL_Mch_Name, 9);
    clsSheetCellId answer;
    answer.cell = &name;
    // OriginChoice with inputText is how the window's answer comes back through Activation.
    answer.origin = clsSheetCellId::OriginChoice;
    answer.inputText = "%F1%F2`SKY";
    logic_->Dispatch(answer, cmcCellHandler::Activation);
    // %F2 and the backtick come out as spaces, and the name is padded to 8 bytes.
    const std::array<uint8_t, 8> expected{0xF1, ' ', ' ', 'S', 'K', 'Y', ' ', ' '};
    EXPECT_EQ(channel(9).Name, expected);

    // A bank name changed here renames its tree node.
    std::vector<std::string> captions;
    auto listen = [](void* context, const cmcEvent& event) {
        // Only events with id 43 are captured, as value2 followed by the event text.
        if (event.id == 43)
            static_cast<std::vector<std::string>*>(context)->push_back(std::to_string(event.value2) + event.Text());
    };
    events_.Register(listen, &captions);
    EXPECT_EQ(logic_->StoreText(cell(CT_Null, CL_Bank_Name, 1), "", "HF BANDS"), EditRefusal::None);
    // Events are queued, so captions stays empty until RunQueue delivers them.
    events_.RunQueue();
    // Unregistering before the test body ends means events_ holds no pointer to the local vector
    // after it is gone.
    events_.Unregister(listen, &captions);
    EXPECT_EQ(captions, std::vector<std::string>{"4B: HF BANDS"});
}

} // namespace
