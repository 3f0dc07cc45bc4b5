/*
 * Carries out every call a sheet cell makes, for painting and for input alike. Dispatch resolves
 * the row behind the cell into a freshly loaded datCh, turns popup items into keys, and runs row
 * commands through listops. Otherwise it routes the cell's logic number to the channel field,
 * common setting, menu, popup or display code. Edits go through the Edit* helpers: take() copies
 * their outcome into the per-call Call state and opens editor windows through the main ops. A
 * changed channel field is committed to the image at once. After any call that acted, the redraw
 * callback runs and the main ops check for modifications and schedule warning marks.
 */
#include "cells/indActiveCell.h"

#include "cells/AutoWriteOrder.h"
#include "cells/BandIndex.h"
#include "cells/CellFormat.h"
#include "cells/CommonSettings.h"
#include "cells/DestinationChecks.h"
#include "cells/ImageMap.h"
#include "cells/ListOperations.h"
#include "cells/LogicIds.h"
#include "cells/NamePainter.h"
#include "cells/NameRules.h"
#include "cells/VoiceTrack.h"
#include "cells/cmcMainOps.h"
#include "cells/indBankIndex.h"
#include "cells/indDestination.h"
#include "image/cmcEeprom.h"
#include "markup/NameTables.h"
#include "markup/clsSheetCellId.h"
#include "markup/cmcCellObj.h"
#include "markup/cmcFCache.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"
#include "base/cmcEvMan.h"
#include "base/indEnviron.h"
#include "text/cmcGTex.h"

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace logic;

namespace {

// Menu item state through the cell's user flags.
constexpr int kTicked = 0;
constexpr int kHidden = 1;
constexpr int kDisabled = 2;
constexpr int kTextReplaced = 3;

// Event numbers sent through EvMan: the clone info request, the current-cell query and the bank
// caption update.
constexpr uint8_t kEvCloneInfo = 28;
constexpr uint8_t kEvCurrentCell = 12;
constexpr uint8_t kEvBankCaption = 43;
// Bank captions go to tree item 3 + bank, so bank 2 updates item 5.
constexpr int kFirstBankItem = 3; // tree item of bank A

// Frequency entry bounds in Hz. The top is the largest value HasValidFrequency accepts, one below
// kFirstInvalidFrequency.
constexpr uint32_t kLowestFrequency = 150000;
constexpr uint32_t kHighestFrequency = 3304999990u;
constexpr NumericEntry kTrainTone{300, 3000, 0, 10};
constexpr NumericEntry kBankSlot{0, 99};
constexpr NumericEntry kBeepLevel{0, 39};
constexpr NumericEntry kContrast{0, 15, 1};
constexpr NumericEntry kRemoteAddress{1, 127, 0, 1, true};
constexpr size_t kCommentLength = 16;

// This range test relies on the channel categories being numbered contiguously from CT_Conv to
// CT_PreSetCh.
bool isChannelCategory(int32_t category) { return category >= CT_Conv && category <= CT_PreSetCh; }

// The first number of a parameter text ("3" of "3,..."), or -1.
int firstNumber(const std::string& parameters)
{
    if (parameters.empty())
        return -1;
    char* end = nullptr;
    // Example: "5,..." gives 5. A text that does not start with a number gives -1, because strtol
    // then consumes nothing and end stays at the start.
    long n = std::strtol(parameters.c_str(), &end, 10);
    return end == parameters.c_str() ? -1 : int(n);
}

struct CommonCell {
    int32_t logic;
    const char* sheet; // selection sheet, or null for the other editors
};

// The selection sheet of each selection-type common setting.
constexpr CommonCell kCommonSheets[] = {
    {CL_Common_REC_Quality, "GI_Sheet_Sel_REC_Quality"},
    {CL_Common_REC_Remote, "GI_Sheet_Sel_REC_Remote"},
    {CL_Common_REC_PlaySpeed, "GI_Sheet_Sel_REC_PlaySpeed"},
    {CL_Common_Beep, "GI_Sheet_Sel_Common_Beep"},
    {CL_Common_Backlight, "GI_Sheet_Sel_Common_Backlight"},
    {CL_Common_DisplayType, "GI_Sheet_Sel_Common_DisplayType"},
    {CL_Common_DialFunc, "GI_Sheet_Sel_Common_DialFunc"},
    {CL_Common_Power_Save, "GI_Sheet_Sel_Common_Power_Save"},
    {CL_Common_Noise_Blanker, "GI_Sheet_Sel_Common_Noise_Blanker"},
    {CL_Common_ANL, "GI_Sheet_Sel_Common_ANL"},
    {CL_Common_Language, "GI_Sheet_Sel_Common_Language"},
    {CL_Common_DE_Emphasis, "GI_Sheet_Sel_Common_DE_Emphasis"},
    {CL_Common_AM_Antenna, "GI_Sheet_Sel_Common_AM_Antenna"},
    {CL_Common_FM_Antenna, "GI_Sheet_Sel_Common_FM_Antenna"},
    {CL_Common_RC_BaudRate, "GI_Sheet_Sel_Common_RC_BaudRate"},
    {CL_Common_RC_Tran, "GI_Sheet_Sel_Common_RC_Tran"},
    {CL_Common_Set_Expand, "GI_Sheet_Sel_Common_Set_Expand"},
    {CL_Common_Key_Lock, "GI_Sheet_Sel_Common_Key_Lock"},
    {CL_Common_Dial_Speed, "GI_Sheet_Sel_Common_Dial_Speed"},
    {CL_Common_Monitor, "GI_Sheet_Sel_Common_Monitor"},
    {CL_Common_Auto_Power_OFF, "GI_Sheet_Sel_Common_Auto_Power_OFF"},
    {CL_Common_Scan_Pause, "GI_Sheet_Sel_Common_Scan_Pause"},
    {CL_Common_Scan_Resume, "GI_Sheet_Sel_Common_Scan_Resume"},
    {CL_Common_Scan_Stop_Beep, "GI_Sheet_Sel_Common_Scan_Stop_Beep"},
    {CL_Common_Scope_AF_Output, "GI_Sheet_Sel_Common_Scope_AF_Output"},
    {CL_Common_Wx_Alert_DA, "GI_Sheet_Sel_Common_Wx_Alert"},
    {CL_Common_Wx_Alert_DB, "GI_Sheet_Sel_Common_Wx_Alert"},
    {CL_Common_Wx_Alert_S, "GI_Sheet_Sel_Common_Wx_Alert"},
    {CL_Common_Skip_Scan, "GI_Sheet_Sel_Common_Skip_Scan"},
    {CL_Common_Attenuator, "GI_Sheet_Sel_Common_Attenuator"},
};

// Menu logic numbers map one to one onto controller commands. A logic with no command gives
// nothing, and menuItem then treats the item as available.
std::optional<cmcMainOps::Command> commandOf(int32_t logic)
{
    using C = cmcMainOps::Command;
    switch (logic) {
    case CL_Menu_File_New: return C::FileNew;
    case CL_Menu_File_Open: return C::FileOpen;
    case CL_Menu_File_Save: return C::FileSave;
    case CL_Menu_File_SaveAs: return C::FileSaveAs;
    case CL_Menu_File_Open_SoundData: return C::FileOpenSoundData;
    case CL_Menu_File_Save_SoundData: return C::FileSaveSoundData;
    case CL_Menu_File_Print_Current: return C::FilePrintCurrent;
    case CL_Menu_File_Print_All: return C::FilePrintAll;
    case CL_Menu_File_Recent: return C::FileRecent;
    case CL_Menu_File_Exit: return C::FileExit;
    case CL_Menu_View_FontSize: return C::ViewFontSize;
    case CL_Menu_View_ToolBar: return C::ViewToolBar;
    case CL_Menu_Port_Com: return C::PortCom;
    case CL_Menu_Port_Usb: return C::PortUsb;
    case CL_Menu_Com_Speed: return C::ComSpeed;
    case CL_Menu_Clone_Read: return C::CloneRead;
    case CL_Menu_Clone_Write: return C::CloneWrite;
    case CL_Menu_Clone_Read_SoundData: return C::CloneReadSoundData;
    case CL_Menu_Clone_Write_SoundData: return C::CloneWriteSoundData;
    case CL_Menu_Clone_Info: return C::CloneInfo;
    case CL_Menu_Clone_Adj: return C::CloneAdj;
    case CL_Menu_TV: return C::PresetTv;
    case CL_Help_About: return C::HelpAbout;
    case CL_Help_Contents: return C::HelpContents;
    case CL_Menu_Edit_Undo: return C::EditUndo;
    case CL_Menu_Edit_Redo: return C::EditRedo;
    case CL_Menu_Option_Backup: return C::OptionBackup;
    case CL_Menu_Option_Verify: return C::OptionVerify;
    default: return std::nullopt;
    }
}

void putLe32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

uint32_t getLe32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// The fields of a record from flags onwards, in their declaration order.
std::array<uint32_t*, 16> numbersOf(datCh& r)
{
    // PackRecord and UnpackRecord both walk this list, so its order is the clipboard layout from
    // byte 8: sixteen 4-byte words, followed by the name and the train tone.
    return {&r.Flags,     &r.Frequency, &r.Duplex, &r.Offset,    &r.ToneMode, &r.Bank,   &r.Slot,          &r.Skip,
            &r.Mode,      &r.ToneIndex, &r.DtcsIndex, &r.Polarity, &r.FmStep, &r.SsbStep, &r.FrequencyGrid, &r.OffsetGrid};
}

} // namespace

// The row a call works on: its record, resolved from the category and argument.
struct indActiveCell::Row {
    int kind = 0;       // the kind of the category (2 for bank rows)
    int recordKind = 0; // what was loaded: 0 none, else the datCh kind
    // Owned by the row and built fresh for each call; it is dropped when the call ends.
    std::unique_ptr<datCh> record;
    int bank = -1;                     // bank rows: the sheet's bank
    uint16_t entry = bankindex::kEmpty; // bank rows: the slot's link entry

    // True for every category that maps to a kind, including bank and auto-write rows whose slot
    // or record is empty.
    [[nodiscard]] bool isChannel() const { return kind != 0; }
    // A row with no record counts as blank.
    [[nodiscard]] bool blank() const { return !record || !record->InUse(); }
};

struct indActiveCell::Call {
    Call(clsSheetCellId& callId, const cmcCellObj& callCell) : id(callId), cell(callCell) {}

    // The call refers to the caller's cell id and cell, and lives only for one Dispatch.
    clsSheetCellId& id;
    const cmcCellObj& cell;
    int32_t category = 0;
    int32_t argument = 0;
    int32_t key = 0;
    int32_t popup = 0;
    bool commit = false;
    Row row;
    DestinationState destination;
    // Steps add ChangeRow, ChangeAll or ChangeSwapped bits to this value, and the redraw callback
    // receives the result.
    int32_t changes = ChangeAlways;
    bool warning = false;
    bool error = false;
    // Stays Nothing unless a handler consumes the key, opens an editor or takes an edit outcome.
    int result = Nothing;
    EditInput input;
    bool openEditor = false;
    std::string editorText;
    int32_t selectionStart = 0;
    int32_t selectionLength = 0;
    EditRefusal refusal = EditRefusal::None;
};

indActiveCell::indActiveCell(Services services) : services_(std::move(services)) {}

// An injected controller wins; otherwise the globally installed one is used, and MainOps reports
// through platform::fatal when none is installed.
cmcMainOps& indActiveCell::ops() const { return services_.ops ? *services_.ops : MainOps(); }

cmcFCache& indActiveCell::cache() const { return services_.cache ? *services_.cache : FCache(); }

// An injected destination function wins, then the program settings; with neither, the
// DestinationState defaults are returned.
DestinationState indActiveCell::Destination() const
{
    if (services_.destination)
        return services_.destination();
    DestinationState state;
    if (services_.settings) {
        state.destination = services_.settings->Destination;
        state.rxExpansion = services_.settings->RxExpansion != 0;
        state.fccInhibit = services_.settings->FccInhibit != 0;
    }
    return state;
}

int indActiveCell::KindOfCategory(int32_t category)
{
    switch (category) {
    case CT_Null:
    case CT_PopupMenu:
    case NoCategory: return datCh::KindNone;
    case CT_Conv: return datCh::KindChannel;
    case CT_BankCh: return datCh::KindBankSlot;
    case CT_AmwCh: return datCh::KindAutoWrite;
    case CT_TvCh: return datCh::KindTv;
    case CT_PreSetCh: return datCh::KindPreset;
    default:
        // An unknown category shows a stop message and is then treated as having no kind, so no
        // row is resolved.
        platform::showMessage("Unknown Cell Category.", GText("GI_Sys_AppTitle"), platform::Icon::Stop);
        return datCh::KindNone;
    }
}

indActiveCell::Row indActiveCell::resolve(int32_t category, int32_t argument, const std::string& parameters)
{
    Row row;
    // Non-channel categories get no record at all, and isChannel() stays false for them.
    row.kind = KindOfCategory(category);
    if (row.kind == datCh::KindNone)
        return row;
    cmcEeprom& image = ops().CurrentImage();
    row.record = std::make_unique<datCh>(image, Destination().destination);
    datCh& record = *row.record;
    int kind = row.kind;
    int index = argument;
    if (kind == datCh::KindBankSlot) {
        // Example: a parameter text starting with "5" gives bank 2.
        row.bank = firstNumber(parameters) - 3;
        // The slot's link entry names the memory channel in it. Entries at or past kChannelCount
        // (empty or conflict) leave nothing to load.
        row.entry = BankIndexEntry(image, row.bank, argument);
        kind = datCh::KindChannel;
        index = row.entry;
        if (row.entry >= imagemap::kChannelCount)
            kind = datCh::KindNone;
    } else if (kind == datCh::KindAutoWrite) {
        // Auto-write rows are ordered through AutoWriteRecordOfRow; a negative record number means
        // the row is empty.
        index = AutoWriteRecordOfRow(image, argument);
        if (index < 0)
            kind = datCh::KindNone;
    }
    // An empty row still gets a record, so later code can read it, but the record is marked not in
    // use and recordKind stays 0.
    if (kind == datCh::KindNone) {
        record.Clear();
        record.SetInUse(false);
        return row;
    }
    // recordKind is set only after a real load; RowCopy and editChannelField both check it.
    record.Load(kind, index);
    row.recordKind = kind;
    return row;
}

int indActiveCell::Dispatch(clsSheetCellId& id, int mode)
{
    if (!id.cell)
        return Nothing;
    const cmcCellObj& cell = *id.cell;
    Call call{id, cell};
    call.category = cell.category;
    call.argument = cell.argument;
    // A double click acts as Enter.
    call.key = id.command == KeyDoubleClick ? KeyEnter : id.command;
    call.popup = id.menuValue;
    // Any origin other than OriginNone carries a text or a choice to commit.
    call.commit = id.origin != clsSheetCellId::OriginNone;
    call.destination = Destination();
    call.input.key = call.key;
    call.input.commit = id.origin == clsSheetCellId::OriginEdit     ? EditInput::Typed
                        : id.origin == clsSheetCellId::OriginChoice ? EditInput::Dialog
                                                                    : EditInput::NoCommit;
    call.input.text = id.inputText;
    // A choice in a selection sheet arrives with the chosen option as caller.
    if (id.origin == clsSheetCellId::OriginChoice && id.caller && id.caller->cell &&
        (id.caller->cell->logic == Flex0 || id.caller->cell->logic == CL_FlexMarking))
        call.input.choice = id.caller->cell->argument;

    // A popup item stands for the cell it was opened on.
    std::string parameters = id.parameterText;
    int32_t rowCategory = call.category, rowArgument = call.argument;
    if (call.category == CT_PopupMenu && id.caller && id.caller->cell) {
        rowCategory = id.caller->cell->category;
        rowArgument = id.caller->cell->argument;
        parameters = id.caller->parameterText;
    }
    // Cells without logic (CL_Null, or the past-the-end kLogicCount) resolve no row, so neither
    // row commands nor channel fields run for them.
    if (cell.logic != CL_Null && cell.logic != kLogicCount)
        call.row = resolve(rowCategory, rowArgument, parameters);

    // Outputs are reset before any handler runs. A handler that writes nothing therefore leaves an
    // empty text, no marks, no reselection and no refusal.
    id.outputText.clear();
    id.Set(clsSheetCellId::WarningMark, false);
    id.Set(clsSheetCellId::ErrorMark, false);
    id.colourCode = ColourNone;
    id.reselect = 0;
    id.reselectCategory = call.category;
    id.reselectLogic = cell.logic;
    id.reselectArgument = call.argument;
    id.refusal = 0;

    // Popup commands arrive as keys; Clear stays a command of its own.
    switch (call.popup) {
    // Each popup item becomes the key the row would get from the keyboard, so the row commands
    // below treat both paths alike. popup is cleared so that only Clear and the sorts stay popup
    // commands.
    case CL_PMenu_Edit: call.key = KeyEnter, call.popup = 0; break;
    case CL_PMenu_Copy: call.key = RowCopy, call.popup = 0; break;
    case CL_PMenu_Paste: call.key = RowPaste, call.popup = 0; break;
    case CL_PMenu_CarryUp: call.key = RowUp, call.popup = 0; break;
    case CL_PMenu_CarryDown: call.key = RowDown, call.popup = 0; break;
    case CL_PMenu_Delete: call.key = KeyDelete, call.popup = 0; break;
    case CL_PMenu_Insert: call.key = KeyInsert, call.popup = 0; break;
    case CL_PMenu_Help:
        // Help opens only in Activation mode.
        if (mode == Activation)
            ops().ShowHelp(cell);
        call.popup = 0;
        break;
    case CL_Menu_Edit_Undo:
    case CL_Menu_Edit_Redo: {
        // Undo and Redo of a sheet's popup act on the document, not on the cell.
        const auto command = call.popup == CL_Menu_Edit_Undo ? cmcMainOps::Command::EditUndo
                                                             : cmcMainOps::Command::EditRedo;
        if (ops().IsAvailable(command))
            ops().Run(command, 0);
        // Undo and Redo return here, skipping the redraw callback and the after-edit checks
        // further down.
        id.outputText.clear();
        return Consumed;
    }
    default: break;
    }
    call.input.key = call.key;
    const bool clear = call.popup == CL_PMenu_Clear;
    const bool sort = call.popup == CL_PMenu_SortFrequency || call.popup == CL_PMenu_SortName;
    // acted decides whether the redraw and the after-edit checks run. A plain paint has no key, no
    // commit and no clear or sort.
    const bool acted = call.key != 0 || call.commit || clear || sort;

    // Row commands.
    bool handled = false;
    // Row commands apply only to channel rows, never to the popup cell itself. Its category stays
    // CT_PopupMenu even though its row was resolved from the caller.
    if (call.row.isChannel() && call.category != CT_PopupMenu) {
        const bool rowCommand = call.key == RowCopy || call.key == RowPaste || call.key == RowUp ||
                                call.key == RowDown || call.key == KeyDelete || call.key == KeyInsert || clear ||
                                sort;
        if (call.key == RowCopy) {
            // Copy of a blank row or an empty slot puts nothing on the clipboard, yet still counts
            // as handled, so the cell does not also act on the key.
            if (!call.row.blank() && call.row.recordKind != 0) {
                // An auto-write record goes over as a memory channel.
                int kind = call.category == CT_AmwCh ? datCh::KindChannel : call.row.recordKind;
                ops().PutRecord(kind, PackRecord(*call.row.record).data());
            }
            handled = true;
        } else if (call.category == CT_AmwCh) {
            // Auto-write rows are the receiver's own log: nothing but Copy applies to them.
            if (rowCommand || call.key != 0 || call.commit) {
                handled = true;
                // Keys are consumed with no effect; a committed text is refused as not editable.
                call.result = call.key != 0 ? Consumed : Nothing;
                if (call.commit)
                    call.refusal = EditRefusal::NotEditable;
            }
        } else if (rowCommand) {
            this->rowCommand(call, clear, parameters);
            handled = true;
            call.result = Consumed;
        }
    }

    int32_t target = handled ? CL_Null : cell.logic;
    bool runCell = !handled;
    // On a blank row, or one still waiting for its first frequency, only the cell the row starts
    // from runs: the frequency, or the channel number of an empty bank slot. Keys below 128
    // include 0, so painting is limited the same way. CL_Misc_ChNo_0Base is excluded, so the row
    // number always shows.
    if (!handled && call.row.isChannel() && call.category != CT_PopupMenu && call.key < 128 &&
        cell.logic != CL_Misc_ChNo_0Base) {
        const datCh* record = call.row.record.get();
        const bool slotEmpty = call.row.kind == datCh::KindBankSlot && call.row.entry >= imagemap::kChannelCount;
        // This is the state linkSlot leaves behind with kNoFrequencyYet: in use, but with no valid
        // frequency yet.
        const bool noFrequency = record && record->InUse() && !record->HasValidFrequency();
        if (call.row.blank() || noFrequency) {
            id.outputText.clear();
            int32_t goesTo = CL_Mch_Freq;
            // An empty bank slot starts from choosing its channel number.
            if (call.category == CT_BankCh && slotEmpty)
                goesTo = CL_Mch_Select_ChNo;
            // Blank auto-write rows show nothing and take nothing.
            if (call.category == CT_AmwCh) {
                runCell = false;
            } else {
                const bool slotHasChannel = call.category == CT_BankCh && !slotEmpty;
                // A bank slot that holds a channel lets its channel-number cell run as well, so
                // the link can still be changed.
                const bool own = cell.logic == goesTo || (slotHasChannel && cell.logic == CL_Mch_Select_ChNo);
                if (own) {
                    target = cell.logic;
                } else if (call.commit) {
                    // A text for another field of an empty row has no channel to go to.
                    runCell = false;
                    call.refusal = EditRefusal::NoChannel;
                } else if (call.key != 0) {
                    // A key on another cell of the row is sent to the starting cell, and the
                    // cursor is asked to move there.
                    target = goesTo;
                    id.reselect = 1;
                    id.reselectCategory = call.category;
                    id.reselectLogic = goesTo;
                    id.reselectArgument = call.argument;
                } else {
                    runCell = false;
                }
            }
        }
    }

    // A cell that was not run but has no logic still shows its fixed text.
    if (runCell && target != CL_Null)
        perCell(call, target);
    else if (!runCell && cell.logic == CL_Null)
        id.outputText = cell.text.value_or(std::string());

    id.Set(clsSheetCellId::WarningMark, call.warning);
    id.Set(clsSheetCellId::ErrorMark, call.error);
    // An opening editor replaces the output with its starting text and selection; otherwise the
    // whole output is selected.
    if (call.openEditor) {
        id.outputText = call.editorText;
        id.selectionStart = call.selectionStart;
        id.selectionLength = call.selectionLength;
    } else {
        id.selectionStart = 0;
        id.selectionLength = int32_t(id.outputText.size());
    }
    id.refusal = int32_t(call.refusal);

    // Every call on a channel row asks the redraw to repaint the row.
    if (call.row.isChannel() && call.category != CT_PopupMenu)
        call.changes |= ChangeRow;
    if (mode == Activation && acted && id.redraw)
        id.redraw(id, call.changes);
    // The checks run only when a controller exists, so a call with none installed never reaches
    // the fatal path in MainOps.
    if (acted && (services_.ops || HasMainOps())) {
        ops().ModifiedCheck();
        ops().ScheduleWarningRefresh();
    }
    return call.result;
}

void indActiveCell::rowCommand(Call& call, bool clear, const std::string& parameters)
{
    clsSheetCellId& id = call.id;
    // Bank rows pass their bank to BlockOf. Other lists pass -1.
    const int bank = call.category == CT_BankCh ? firstNumber(parameters) - 3 : -1;
    std::optional<listops::Block> block = listops::BlockOf(call.category, call.argument, bank);
    if (!block)
        return;
    // A multi-row selection is one command on all of its rows.
    std::vector<int32_t> rows = id.selectedArguments;
    // The clicked row must be part of the multi-row selection; if it is not, only the clicked row
    // is acted on.
    if (std::find(rows.begin(), rows.end(), call.argument) == rows.end())
        rows = {call.argument};
    // The question callback lets listops ask before it changes rows. Its key selects a text whose
    // lines are read until one starts with "#".
    listops::Context context{ops().CurrentImage(), ops().DefaultImage(), call.destination.destination,
                             [](const std::string& key) {
                                 std::string question;
                                 // Lines are joined with newlines and shown with OK and Cancel;
                                 // only OK gives true.
                                 for (int line = 0;; ++line) {
                                     std::string text = GText(key, line);
                                     if (!text.empty() && text[0] == '#')
                                         break;
                                     question += (line > 0 ? "\n" : "") + text;
                                 }
                                 return platform::showMessage(question, GText("GI_Sys_AppTitle", 0),
                                                              platform::Icon::Exclamation,
                                                              platform::Buttons::OkCancel) == platform::Answer::Ok;
                             }};
    // Every list command here can change rows beyond the clicked one, so each asks for a full
    // repaint.
    if (clear) {
        listops::Clear(context, *block, rows);
        call.changes |= ChangeAll;
    } else if (call.popup == CL_PMenu_SortFrequency || call.popup == CL_PMenu_SortName) {
        // The selected rows when several are, else the whole block.
        listops::Sort(context, *block, rows,
                      call.popup == CL_PMenu_SortName ? listops::SortKey::Name : listops::SortKey::Frequency);
        call.changes |= ChangeAll;
    } else if (call.key == KeyDelete) {
        listops::Delete(context, *block, rows);
        call.changes |= ChangeAll;
    } else if (call.key == KeyInsert) {
        listops::Insert(context, *block, rows);
        call.changes |= ChangeAll;
    } else if (call.key == RowPaste) {
        // Memory and preset records go into each other's rows.
        std::optional<listops::ClipboardRecord> clipboard;
        const int kinds[] = {block->kind, block->kind == datCh::KindChannel  ? int(datCh::KindPreset)
                                          : block->kind == datCh::KindPreset ? int(datCh::KindChannel)
                                                                             : block->kind};
        // The row's own kind is tried first, and the paired kind only when the clipboard holds
        // none of the own kind. A failing GetRecord leaves Paste with no clipboard.
        for (int kind : kinds)
            if (!clipboard && ops().HasRecord(kind)) {
                clipboard.emplace();
                clipboard->kind = kind;
                if (!ops().GetRecord(kind, clipboard->bytes.data()))
                    clipboard.reset();
            }
        listops::Paste(context, *block, rows, clipboard);
        call.changes |= ChangeAll;
    } else if (call.key == RowUp || call.key == RowDown) {
        const int delta = call.key == RowUp ? -1 : 1;
        // Move reports whether anything moved; only then does the cursor follow and the swap
        // repaint run.
        if (listops::Move(context, *block, rows, delta)) {
            // The cursor goes with the row it was on.
            id.reselect = 1;
            id.reselectCategory = call.category;
            id.reselectLogic = call.cell.logic;
            id.reselectArgument = call.argument + delta;
            // Moving several rows also asks for a full repaint; a single row adds only
            // ChangeSwapped.
            call.changes |= rows.size() > 1 ? ChangeSwapped | ChangeAll : ChangeSwapped;
        }
    }
    // Every row command that found a block announces changed channel data, even if nothing
    // changed.
    EvMan().Send(bankindex::kChannelDataChanged);
}

std::string indActiveCell::label(const std::string& sheet, int32_t value)
{
    // Most sheets offer plain options; those whose options can be errors offer marking ones.
    cmcFCache& c = cache();
    // A sheet with no plain options is read through its marking options instead.
    if (!c.Choices(sheet, Flex0).byValue.empty())
        return c.TextOf(sheet, Flex0, value);
    return c.TextOf(sheet, CL_FlexMarking, value);
}

void indActiveCell::perCell(Call& call, int32_t logic)
{
    clsSheetCellId& id = call.id;
    const cmcCellObj& cell = call.cell;
    const int32_t a = call.argument;
    cmcEeprom* image = nullptr;
    // The image is fetched only on first use, so cells that show fixed text never touch the
    // controller.
    auto img = [&]() -> cmcEeprom& {
        if (!image)
            image = &ops().CurrentImage();
        return *image;
    };

    // An edit input is applied first, and the field is then shown from the updated record within
    // the same call.
    if (logic >= CL_Mch_Select_ChNo && logic <= CL_Mch_Scan_Skip) {
        if (call.row.isChannel()) {
            if (call.input.Any())
                editChannelField(call, logic);
            channelField(call, logic);
        } else if (call.commit) {
            // A committed text on a non-channel row is refused.
            call.refusal = EditRefusal::NoChannel;
        }
        return;
    }
    if (logic >= CL_Common_REC_Quality && logic <= CL_Common_Attenuator) {
        if (call.input.Any())
            editCommonSetting(call, logic);
        commonSetting(call, logic);
        return;
    }
    // Every cell below but the bank name shows a value of its own or none and takes no text.
    if (call.commit && logic != CL_Bank_Name)
        call.refusal = EditRefusal::NotEditable;
    // Menu items are ranges and single logics of the menu bar, each handled by menuItem.
    if ((logic >= CL_Menu_File_New && logic <= CL_Help_Contents) || logic == CL_Menu_Edit_Undo ||
        logic == CL_Menu_Edit_Redo || logic == CL_Menu_Option_Backup ||
        logic == CL_Menu_Option_Verify) {
        menuItem(call, logic);
        return;
    }
    if ((logic >= CL_PMenu_NoItem && logic <= CL_PMenu_Insert) || logic == CL_PMenu_SortFrequency ||
        logic == CL_PMenu_SortName) {
        popupItem(call, logic);
        return;
    }

    switch (logic) {
    case CL_Null:
        id.outputText = cell.text.value_or(std::string());
        return;
    case Flex0:
        id.outputText = cell.text.value_or(std::string());
        return;
    case CL_FlexMarking:
        id.outputText = cell.text.value_or(std::string());
        optionMarking(call);
        return;
    case CallSheet:
        id.outputText = cell.text.value_or(std::string());
        // Only Enter opens the named sheet, and only when the cell has a non-empty logic text.
        if (call.key == KeyEnter && cell.logicText && !cell.logicText->empty()) {
            ops().ShowSheet(*cell.logicText);
            call.result = Consumed;
        }
        return;
    case CL_EeDebugWin_Adr: {
        char text[16];
        // Debug window rows hold 16 bytes each, and the address is shown in hex padded to 4
        // characters. Example: row 3 shows "  30".
        std::snprintf(text, sizeof text, "%4X", unsigned(a) * 16u);
        id.outputText = text;
        return;
    }
    case CL_CloneInfo_Comment: {
        std::string comment = services_.receiverComment ? services_.receiverComment() : std::string();
        // The receiver comment is padded with spaces, or cut, to 16 characters.
        comment.resize(16, ' ');
        id.outputText = FormatTextField(reinterpret_cast<const uint8_t*>(comment.data()), 16);
        return;
    }
    case CL_Misc_ChNo_0Base:
        id.outputText = FormatNumber(a);
        return;
    case CL_Misc_ChNo_1Base:
        id.outputText = FormatNumber(a, 1);
        return;
    case CL_Misc_QuarterPillar:
    case CL_Misc_QuarterPillarSpecial:
        if (id.canvas) {
            const cmcRect& r = id.cellRect;
            // The bar fills the lowest 30% of the cell. Example: a 20-pixel-high cell gets a
            // 6-pixel bar.
            int32_t bar = r.Height() * 3 / 10;
            id.canvas->FillRect(cmcRect{r.left, r.bottom - bar, r.right, r.bottom}, kPillarGrey);
        }
        return;
    case CL_Bank_Name:
        // Bank name edits apply only to a bank number in range.
        if (call.input.Any() && a >= 0 && a < imagemap::kBankCount)
            bankName(call);
        // Painted in the receiver's font; the text stays empty.
        if (id.canvas && a >= 0 && a < imagemap::kBankCount) {
            uint8_t name[imagemap::kNameLength];
            img().Read(imagemap::kBankNames + a * imagemap::kNameLength, name, imagemap::kNameLength);
            PaintName(*id.canvas, name, imagemap::kNameLength, imagemap::kNameLength, call.destination.destination,
                      id.cellRect, id.textColour);
        }
        return;
    case CL_Recording_Name:
    case CL_Recording_Quality:
    case CL_Recording_Time: {
        // Recording cells are painted olive unless they are the current cell or being printed.
        if (!id.Has(clsSheetCellId::CurrentCell) && !id.Has(clsSheetCellId::Printing))
            id.textColour = kOlive;
        // Typed keys 1..126 are consumed, so they go no further; these cells take no text.
        if (call.key >= 1 && call.key <= 126)
            call.result = Consumed;
        std::optional<uint32_t> bytes = VoiceTrackBytes(img(), a);
        uint8_t quality = VoiceTrackQuality(img(), a);
        // Quality shows even for a missing track, because the quality byte is read regardless.
        // Name and time show kNoTrackText instead.
        if (logic == CL_Recording_Quality)
            id.outputText = label("GI_Sheet_Sel_Recording_Quality", quality);
        else if (!bytes)
            id.outputText = kNoTrackText;
        else if (logic == CL_Recording_Name)
            id.outputText = FormatTrackName(services_.trackName ? services_.trackName(a) : std::string());
        else
            id.outputText = RecordingTimeText(*bytes, quality);
        return;
    }
    default:
        break;
    }

    if (logic >= CL_Check_MemoryCH0 && logic <= CL_Check_PreSetCH) {
        // Check cells set only the warning and error marks and show no text.
        CheckMarks marks = ScanCheckCell(logic, img(), DestinationOf(call.destination));
        call.warning = marks.warning;
        call.error = marks.error;
        return;
    }
    if (logic >= CL_EeDebugWin_0 && logic <= CL_EeDebugWin_F) {
        // Each row covers 16 addresses and each column logic adds its own offset. Example: row 2,
        // column 5 reads address 37.
        int32_t address = a * 16 + (logic - CL_EeDebugWin_0);
        if (img().IsValidAddress(address))
            id.outputText = FormatHex(img().GetByte(address));
        return;
    }
    if (logic == CL_CloneInfo_Destination || logic == CL_CloneInfo_Rx_Expansion || logic == CL_CloneInfo_FccInh) {
        const DestinationState& d = call.destination;
        if (logic == CL_CloneInfo_Destination)
            id.outputText = DestinationName(d.destination);
        else if (logic == CL_CloneInfo_Rx_Expansion)
            id.outputText = d.rxExpansion ? "Expansion" : "Inhibit";
        else
            id.outputText = d.fccInhibit ? "Inhibit" : "Normal";
        return;
    }
    // Any logic that no branch handles shows its number followed by " *Yet*".
    id.outputText = std::to_string(logic) + " *Yet*";
}

void indActiveCell::channelField(Call& call, int32_t logic)
{
    clsSheetCellId& id = call.id;
    const Row& row = call.row;
    const datCh& r = *row.record;
    const bool tv = call.category == CT_TvCh;
    const bool japanese = IsJapaneseDestination(call.destination.destination);
    const bool inUse = r.InUse();
    // Greying applies only to cells that are neither current nor being printed.
    const bool plain = !id.Has(clsSheetCellId::CurrentCell) && !id.Has(clsSheetCellId::Printing);
    auto greyUnless = [&](bool applies) {
        if (!applies && plain)
            id.textColour = kLightGrey;
    };
    // A conflict means the record's bank and slot link entry reads as kConflict, which the bank
    // and slot cells mark as an error.
    auto bankConflict = [&] {
        return inUse && r.Bank < imagemap::kBankCount &&
               BankIndexEntry(r.Image(), int(r.Bank), int(r.Slot)) == bankindex::kConflict;
    };

    switch (logic) {
    case CL_Mch_Select_ChNo:
        // Only bank rows show a channel number. The error mark appears when the slot is in
        // conflict.
        if (call.category != CT_BankCh)
            return;
        if (row.entry < imagemap::kChannelCount)
            id.outputText = FormatChannelNumber(row.entry);
        call.error = row.entry == bankindex::kConflict;
        return;
    case CL_Mch_Freq:
        // Blank rows show no frequency. An in-use row without a valid frequency gets only the
        // error mark.
        if (!inUse)
            return;
        if (!r.HasValidFrequency()) {
            call.error = true;
            return;
        }
        id.outputText = FormatFrequency(r.Frequency);
        break;
    case CL_Mch_Dup:
        id.outputText = label("GI_Sheet_Sel_Mch_Dup", int32_t(r.Duplex));
        break;
    case CL_Mch_Offset_Freq:
        id.outputText = FormatFrequency(r.Offset);
        // The offset is greyed while duplex is simplex (0).
        greyUnless(r.Duplex != 0);
        break;
    case CL_Mch_Name:
        if (tv) {
            id.outputText = FormatTextField(r.Name.data(), imagemap::kTvNameLength);
        } else if (id.canvas) {
            PaintName(*id.canvas, r.Name.data(), imagemap::kNameLength, imagemap::kNameLength,
                      call.destination.destination, id.cellRect, id.textColour);
        }
        break;
    case CL_Mch_FMTS_Pitch:
    case CL_Mch_SSBTS_Pitch:
        id.outputText = label(japanese ? "GI_Sheet_Sel_Mch_TS_Pitch_Jpn" : "GI_Sheet_Sel_Mch_TS_Pitch_Exp",
                              int32_t(logic == CL_Mch_FMTS_Pitch ? r.FmStep : r.SsbStep));
        id.colourCode = ColourStep;
        break;
    case CL_Mch_Decode:
        id.outputText = label(japanese ? "GI_Sheet_Sel_Mch_TSQL_Jpn" : "GI_Sheet_Sel_Mch_TSQL_Exp", int32_t(r.ToneMode));
        break;
    case CL_Mch_TSQL_Freq:
        id.outputText = label("GI_Sheet_Sel_Mch_TFreq", int32_t(r.ToneIndex));
        // Each tone field is greyed unless ToneMode selects it: 2 for the tone frequency, 4 for
        // both DTCS fields and 5 for the train tone.
        greyUnless(r.ToneMode == 2);
        break;
    case CL_Mch_DTCS:
        id.outputText = label("GI_Sheet_Sel_Mch_DTCS", int32_t(r.DtcsIndex));
        greyUnless(r.ToneMode == 4);
        break;
    case CL_Mch_DTCS_Polarity:
        id.outputText = label("GI_Sheet_Sel_Mch_DTCS_Polarity", int32_t(r.Polarity));
        greyUnless(r.ToneMode == 4);
        break;
    case CL_Mch_Air_Freq:
        id.outputText = FormatNumber(r.TrainTone);
        greyUnless(r.ToneMode == 5);
        break;
    case CL_Mch_Bank_Group:
        // A bank outside the range is shown as option 255.
        id.outputText = label("GI_Sheet_Sel_Mch_Bank_Group", r.Bank < imagemap::kBankCount ? int32_t(r.Bank) : 255);
        call.error = bankConflict();
        break;
    case CL_Mch_Bank_ChNo:
        id.outputText = FormatNumber(r.Slot);
        call.error = bankConflict();
        break;
    case CL_Mch_Mode:
        id.outputText = label(tv         ? "GI_Sheet_Sel_Mch_Mode_TvCh"
                              : japanese ? "GI_Sheet_Sel_Mch_Mode_Jpn"
                                         : "GI_Sheet_Sel_Mch_Mode_Exp",
                              int32_t(r.Mode));
        break;
    case CL_Mch_Scan_Skip:
        id.outputText = label(tv ? "GI_Sheet_Sel_TvCh_Skip" : "GI_Sheet_Sel_Mch_Scan_Skip", int32_t(r.Skip));
        break;
    default:
        // An unknown field returns before the field checks.
        id.outputText = std::to_string(logic) + " *Yet*";
        return;
    }
    // Field checks run only for in-use rows. They add to marks set above and never clear them.
    if (inUse) {
        FieldCheckMarks marks = CheckField(r, logic, call.destination);
        call.warning = call.warning || marks.warning;
        call.error = call.error || marks.error;
    }
}

// Copies an edit outcome into the call: its result, the editor text and selection when an editor
// opens, and any refusal. When a window is asked for, the given request is completed and sent to
// the controller. The return value says whether the value changed, and callers write the new value
// only then.
bool indActiveCell::take(Call& call, const EditOutcome& outcome, cmcEditorWindowRequest window)
{
    if (outcome.result != Nothing)
        call.result = outcome.result;
    if (outcome.result == OpenEditor) {
        call.openEditor = true;
        call.editorText = outcome.editorText;
        call.selectionStart = outcome.selectionStart;
        call.selectionLength = outcome.selectionLength;
    }
    if (outcome.refusal != EditRefusal::None)
        call.refusal = outcome.refusal;
    if (outcome.window != EditorWindow::None) {
        // The outcome's window kind maps directly; any kind other than Selection and
        // CharacterEditor becomes the bits dialog.
        window.kind = outcome.window == EditorWindow::Selection         ? cmcEditorWindowRequest::Kind::Selection
                      : outcome.window == EditorWindow::CharacterEditor ? cmcEditorWindowRequest::Kind::CharacterEditor
                                                                        : cmcEditorWindowRequest::Kind::BitsDialog;
        window.edited = &call.id;
        window.destination = call.destination.destination;
        if (outcome.window == EditorWindow::CharacterEditor) {
            window.text = outcome.windowText;
            // The character editor offers the Japanese character sheet only for Japanese
            // destinations.
            window.sheetKey = IsJapaneseDestination(call.destination.destination) ? "GI_Sheet_Sel_Text_JPN"
                                                                                   : "GI_Sheet_Sel_Text";
        }
        ops().OpenEditorWindow(window);
    }
    return outcome.changed;
}

// Fills the window request with the sheet, its option logic and the current value, so a dialog
// opens on the current choice.
EditOutcome indActiveCell::select(Call& call, const std::string& sheet, SelectionList::Typing typing, uint32_t value)
{
    EditOutcome outcome = EditSelection(cache(), SelectionList{sheet, typing}, int32_t(value), call.input);
    cmcEditorWindowRequest window;
    window.sheetKey = sheet;
    window.optionLogic = OptionLogicOf(cache(), sheet);
    window.value = int32_t(value);
    take(call, outcome, window);
    return outcome;
}

void indActiveCell::editChannelField(Call& call, int32_t logic)
{
    using Typing = SelectionList::Typing;
    Row& row = call.row;
    // Auto-write rows take no edits; Dispatch already refuses their commits.
    if (call.category == CT_AmwCh)
        return;
    if (logic == CL_Mch_Select_ChNo) {
        if (call.category != CT_BankCh)
            return;
        const bool empty = row.entry >= imagemap::kChannelCount;
        // An empty slot starts the channel number editor from 0.
        EditOutcome outcome = EditChannelNumber(empty ? 0 : row.entry, empty, call.input);
        // A changed number relinks the slot to the chosen channel.
        if (take(call, outcome))
            linkSlot(call, outcome.value);
        return;
    }
    // Rows with nothing loaded (an empty slot or an empty auto-write row) take no field edits.
    if (!row.record || row.recordKind == datCh::KindNone)
        return;
    datCh& r = *row.record;
    const bool tv = call.category == CT_TvCh;
    const bool japanese = IsJapaneseDestination(call.destination.destination);
    const int destination = call.destination.destination;
    // A selection field: the option chosen, if it changed.
    auto pick = [&](const char* sheet, Typing typing, uint32_t& field) {
        EditOutcome outcome = select(call, sheet, typing, field);
        if (outcome.changed)
            field = uint32_t(outcome.value);
        return outcome.changed;
    };

    bool changed = false;
    switch (logic) {
    case CL_Mch_Freq: {
        // A row counts as empty while it is blank or still waiting for its first frequency.
        const bool empty = !r.InUse() || !r.HasValidFrequency();
        EditOutcome outcome = EditFrequency({kLowestFrequency, kHighestFrequency}, r.Frequency, empty, call.input);
        if (!take(call, outcome))
            return;
        const uint64_t typed = uint64_t(outcome.value);
        // TV frequencies round to 25 kHz steps and all others to 10 Hz. Example: 145012345 becomes
        // 145012350.
        const uint32_t hz = tv ? NormaliseTvFrequency(typed) : NormaliseFrequency(typed);
        // A channel's first frequency brings the defaults of its band.
        if (empty)
            r.TakeBandDefault(ops().DefaultImage(), hz);
        // The frequency is set after TakeBandDefault, which would otherwise replace it with the
        // default record's frequency.
        r.Frequency = hz;
        r.SetInUse(true);
        changed = true;
        break;
    }
    case CL_Mch_Offset_Freq: {
        EditOutcome outcome = EditFrequency({0, datCh::kMaxOffset}, r.Offset, false, call.input);
        if (take(call, outcome)) {
            r.Offset = NormaliseOffset(uint64_t(outcome.value));
            changed = true;
        }
        break;
    }
    case CL_Mch_Name: {
        const size_t length = tv ? imagemap::kTvNameLength : imagemap::kNameLength;
        std::string field(reinterpret_cast<const char*>(r.Name.data()), length);
        EditOutcome outcome;
        if (tv) {
            outcome = EditText(field, call.input);
            take(call, outcome);
        } else {
            outcome = EditName(field, japanese, call.input);
            cmcEditorWindowRequest window;
            window.fieldLength = imagemap::kNameLength;
            take(call, outcome, window);
        }
        if (outcome.changed) {
            // The edited bytes go over the name, and the TV or destination name rule is then
            // applied in place.
            std::copy(outcome.bytes.begin(), outcome.bytes.end(), r.Name.begin());
            if (tv)
                ApplyTvNameRule(r.Name.data(), imagemap::kTvNameLength);
            else
                ApplyNameRule(r.Name.data(), imagemap::kNameLength, destination);
            changed = true;
        }
        break;
    }
    case CL_Mch_Dup:
        changed = pick("GI_Sheet_Sel_Mch_Dup", Typing::None, r.Duplex);
        break;
    case CL_Mch_FMTS_Pitch:
    case CL_Mch_SSBTS_Pitch:
        changed = pick(japanese ? "GI_Sheet_Sel_Mch_TS_Pitch_Jpn" : "GI_Sheet_Sel_Mch_TS_Pitch_Exp", Typing::Prefix,
                       logic == CL_Mch_FMTS_Pitch ? r.FmStep : r.SsbStep);
        break;
    case CL_Mch_Decode:
        changed = pick(japanese ? "GI_Sheet_Sel_Mch_TSQL_Jpn" : "GI_Sheet_Sel_Mch_TSQL_Exp", Typing::Prefix, r.ToneMode);
        break;
    case CL_Mch_TSQL_Freq:
        changed = pick("GI_Sheet_Sel_Mch_TFreq", Typing::NumericNearest, r.ToneIndex);
        break;
    case CL_Mch_DTCS:
        changed = pick("GI_Sheet_Sel_Mch_DTCS", Typing::NumericNearest, r.DtcsIndex);
        break;
    case CL_Mch_DTCS_Polarity:
        changed = pick("GI_Sheet_Sel_Mch_DTCS_Polarity", Typing::None, r.Polarity);
        break;
    case CL_Mch_Air_Freq: {
        EditOutcome outcome = EditNumber(kTrainTone, r.TrainTone, call.input);
        changed = take(call, outcome);
        if (changed)
            r.TrainTone = NormaliseTrainTone(uint64_t(outcome.value));
        break;
    }
    case CL_Mch_Bank_Group:
        // A bank past the range is first turned into kNoBank, so the list offers the no-bank
        // option as the current one.
        if (r.Bank >= imagemap::kBankCount)
            r.Bank = datCh::kNoBank;
        changed = pick("GI_Sheet_Sel_Mch_Bank_Group", Typing::Prefix, r.Bank);
        break;
    case CL_Mch_Bank_ChNo: {
        EditOutcome outcome = EditNumber(kBankSlot, r.Slot, call.input);
        changed = take(call, outcome);
        if (changed)
            r.Slot = uint32_t(outcome.value);
        break;
    }
    case CL_Mch_Mode:
        changed = pick(tv         ? "GI_Sheet_Sel_Mch_Mode_TvCh"
                       : japanese ? "GI_Sheet_Sel_Mch_Mode_Jpn"
                                  : "GI_Sheet_Sel_Mch_Mode_Exp",
                       Typing::Prefix, r.Mode);
        break;
    case CL_Mch_Scan_Skip:
        changed = pick(tv ? "GI_Sheet_Sel_TvCh_Skip" : "GI_Sheet_Sel_Mch_Scan_Skip", Typing::None, r.Skip);
        break;
    default:
        if (call.commit)
            call.refusal = EditRefusal::NotEditable;
        return;
    }
    // An input that changed nothing leaves the image untouched.
    if (!changed)
        return;
    // Commit stores the field at once and reloads it, so this same call shows what the image kept.
    r.Commit();
    // Bank edits change the bank link index, so listeners are told and the whole sheet is
    // repainted.
    if (logic == CL_Mch_Bank_Group || logic == CL_Mch_Bank_ChNo) {
        EvMan().Send(bankindex::kChannelDataChanged);
        call.changes |= ChangeAll;
    }
}

void indActiveCell::linkSlot(Call& call, int64_t channel)
{
    Row& row = call.row;
    if (row.entry == bankindex::kConflict) {
        // Which of the claiming channels would leave the slot is not for the cell to guess.
        call.refusal = EditRefusal::Conflict;
        return;
    }
    // A bank number out of range changes nothing.
    if (row.bank < 0 || row.bank >= imagemap::kBankCount)
        return;
    cmcEeprom& image = ops().CurrentImage();
    const int destination = call.destination.destination;
    // The channel now in the slot leaves it first: it gets no bank and slot 0.
    if (row.entry < imagemap::kChannelCount) {
        datCh previous(image, destination);
        previous.Load(datCh::KindChannel, row.entry);
        previous.Bank = datCh::kNoBank;
        previous.Slot = 0;
        previous.Store(datCh::KindChannel, row.entry);
    }
    datCh chosen(image, destination);
    chosen.Load(datCh::KindChannel, int(channel));
    // A chosen channel that was already in a bank leaves that slot too, so another row changes and
    // the whole sheet is repainted.
    const bool wasInBank = chosen.InUse() && chosen.Bank < imagemap::kBankCount;
    if (!chosen.InUse()) {
        // In use from now on, waiting for its first frequency.
        chosen.SetInUse(true);
        chosen.Frequency = datCh::kNoFrequencyYet;
    }
    chosen.Bank = uint32_t(row.bank);
    chosen.Slot = uint32_t(call.argument);
    chosen.Store(datCh::KindChannel, int(channel));
    EvMan().Send(bankindex::kChannelDataChanged);
    // The row shows another channel now; the record resolved for it is stale.
    row.entry = BankIndexEntry(image, row.bank, call.argument);
    // When the slot still resolves to a channel, the row record is reloaded from it; otherwise the
    // stale record stays.
    if (row.entry < imagemap::kChannelCount) {
        row.record->Load(datCh::KindChannel, row.entry);
        row.recordKind = datCh::KindChannel;
    }
    if (wasInBank)
        call.changes |= ChangeAll;
}

void indActiveCell::editCommonSetting(Call& call, int32_t logic)
{
    cmcEeprom& image = ops().CurrentImage();
    if (logic == CL_Common_CLONE_COMMENT) {
        // The clone comment is a 16-character text field. The edited bytes are written back whole.
        std::string field(kCommentLength, ' ');
        image.Read(imagemap::kCloneComment, reinterpret_cast<uint8_t*>(field.data()), int32_t(kCommentLength));
        EditOutcome outcome = EditText(field, call.input);
        if (take(call, outcome))
            image.Write(imagemap::kCloneComment, reinterpret_cast<const uint8_t*>(outcome.bytes.data()),
                        int32_t(kCommentLength));
        return;
    }
    if (logic == CL_Common_Bank_AJ || logic == CL_Common_Bank_KT || logic == CL_Common_Bank_UZ) {
        // The bank link bits are read as a 32-bit little-endian word. The three cells edit bits
        // 1..10, 11..20 and 21..26, shown with letter labels.
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= uint32_t(image.GetByte(imagemap::kBankLinkBits + i)) << (8 * i);
        BitsField field{logic == CL_Common_Bank_AJ ? 1 : logic == CL_Common_Bank_KT ? 11 : 21, 0, BitLabels::Letters};
        field.last = logic == CL_Common_Bank_UZ ? 26 : field.first + 9;
        EditOutcome outcome = EditBits(field, bits, call.input);
        cmcEditorWindowRequest window;
        window.bits = bits;
        window.firstBit = field.first;
        window.lastBit = field.last;
        window.labelStyle = 3;
        if (take(call, outcome, window))
            for (int i = 0; i < 4; ++i)
                image.SetByte(imagemap::kBankLinkBits + i, uint8_t(uint32_t(outcome.value) >> (8 * i)));
        return;
    }
    // Other settings are found by their logic's name in the common field table. A name without a
    // field refuses committed text.
    const CommonField* field = FindCommonField(LogicName(logic));
    if (!field) {
        if (call.commit)
            call.refusal = EditRefusal::NotEditable;
        return;
    }
    const uint32_t value = ReadCommon(image, *field);
    EditOutcome outcome;
    switch (logic) {
    // Three settings are plain numbers. All the others edit through their selection sheet from
    // kCommonSheets, and a logic in neither list is left alone.
    case CL_Common_Beep_Level: outcome = EditNumber(kBeepLevel, value, call.input); break;
    case CL_Common_Contrast: outcome = EditNumber(kContrast, value, call.input); break;
    case CL_Common_RC_Address: outcome = EditNumber(kRemoteAddress, value, call.input); break;
    default: {
        const CommonCell* common = nullptr;
        for (const CommonCell& c : kCommonSheets)
            if (c.logic == logic)
                common = &c;
        if (!common)
            return;
        outcome = select(call, common->sheet, SelectionList::Typing::None, value);
        if (outcome.changed)
            WriteCommon(image, *field, uint32_t(outcome.value));
        // select has already passed the outcome through take, so the value is written here and the
        // function returns.
        return;
    }
    }
    if (take(call, outcome))
        WriteCommon(image, *field, uint32_t(outcome.value));
}

void indActiveCell::bankName(Call& call)
{
    const int bank = call.argument;
    cmcEeprom& image = ops().CurrentImage();
    const int32_t address = imagemap::kBankNames + bank * imagemap::kNameLength;
    std::string field(imagemap::kNameLength, ' ');
    image.Read(address, reinterpret_cast<uint8_t*>(field.data()), imagemap::kNameLength);
    EditOutcome outcome = EditName(field, IsJapaneseDestination(call.destination.destination), call.input);
    cmcEditorWindowRequest window;
    window.fieldLength = imagemap::kNameLength;
    if (!take(call, outcome, window))
        return;
    std::string name = outcome.bytes;
    // The name rule runs on the edited bytes before they are written. The bank's tree caption is
    // then queued for updating.
    ApplyNameRule(reinterpret_cast<uint8_t*>(name.data()), name.size(), call.destination.destination);
    image.Write(address, reinterpret_cast<const uint8_t*>(name.data()), imagemap::kNameLength);
    EvMan().Queue(kEvBankCaption, 0, kFirstBankItem + bank, BankCaption(image, bank));
}

void indActiveCell::commonSetting(Call& call, int32_t logic)
{
    clsSheetCellId& id = call.id;
    cmcEeprom& image = ops().CurrentImage();
    if (logic == CL_Common_CLONE_COMMENT) {
        uint8_t comment[16];
        image.Read(imagemap::kCloneComment, comment, 16);
        id.outputText = FormatTextField(comment, 16);
        return;
    }
    if (logic == CL_Common_Bank_AJ || logic == CL_Common_Bank_KT || logic == CL_Common_Bank_UZ) {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= uint32_t(image.GetByte(imagemap::kBankLinkBits + i)) << (8 * i);
        int first = logic == CL_Common_Bank_AJ ? 1 : logic == CL_Common_Bank_KT ? 11 : 21;
        int last = logic == CL_Common_Bank_UZ ? 26 : first + 9;
        id.outputText = FormatBits(bits, first, last, BitLabels::Letters);
        return;
    }
    const CommonField* field = FindCommonField(LogicName(logic));
    if (!field) {
        id.outputText = std::to_string(logic) + " *Yet*";
        return;
    }
    uint32_t value = ReadCommon(image, *field);
    switch (logic) {
    case CL_Common_Beep_Level: id.outputText = FormatNumber(value); return;
    case CL_Common_Contrast: id.outputText = FormatNumber(value, 1); return;
    case CL_Common_RC_Address: id.outputText = FormatHex(value); return;
    default: break;
    }
    // Selection settings show their option label; a logic missing from kCommonSheets falls through
    // to the " *Yet*" text.
    for (const CommonCell& c : kCommonSheets)
        if (c.logic == logic) {
            id.outputText = label(c.sheet, int32_t(value));
            return;
        }
    id.outputText = std::to_string(logic) + " *Yet*";
}

// Marks the options of a selection sheet opened from a step, mode or tone-mode cell. An option
// that is an error for the parent row's frequency (and mode, for tone) shows in the error colour.
void indActiveCell::optionMarking(Call& call)
{
    clsSheetCellId& id = call.id;
    const clsSheetCellId* parent = id.caller;
    if (!parent || !parent->cell)
        return;
    const int32_t parentLogic = parent->cell->logic;
    if (parentLogic != CL_Mch_FMTS_Pitch && parentLogic != CL_Mch_SSBTS_Pitch && parentLogic != CL_Mch_Mode &&
        parentLogic != CL_Mch_Decode)
        return;
    // The parent row is resolved again, because the option cell's own call carries no row.
    Row row = resolve(parent->cell->category, parent->cell->argument, parent->parameterText);
    // Blank rows and rows without a valid frequency mark nothing.
    if (row.blank() || !row.record->HasValidFrequency())
        return;
    const datCh& r = *row.record;
    const uint32_t value = uint32_t(call.cell.argument);
    bool error = false;
    if (parentLogic == CL_Mch_Mode)
        error = ModeIsError(value, r.Frequency, call.destination.destination);
    else if (parentLogic == CL_Mch_Decode)
        error = ToneIsError(value, r.Mode, r.Frequency);
    else
        error = StepIsError(value, r.Frequency, call.destination.destination);
    if (error) {
        id.colourCode = ColourErrorOption;
        call.error = true;
    }
}

void indActiveCell::menuItem(Call& call, int32_t logic)
{
    clsSheetCellId& id = call.id;
    cmcCellObj& cell = *id.cell;
    const int32_t a = call.argument;
    const indEnviron* settings = services_.settings;
    std::optional<cmcMainOps::Command> command = commandOf(logic);
    id.outputText = cell.text.value_or(std::string());

    // Availability starts from the controller, and some items narrow it below.
    bool available = command ? ops().IsAvailable(*command) : true;
    switch (logic) {
    case CL_Menu_View_ToolBar:
        cell.SetFlag(kTicked, settings && settings->ToolbarVisible != 0);
        break;
    case CL_Menu_Port_Com:
        cell.SetFlag(kTicked, settings && settings->ComPort == a);
        break;
    case CL_Menu_Com_Speed:
        cell.SetFlag(kTicked, settings && settings->ComSpeedHigh == a);
        break;
    case CL_Menu_View_FontSize:
        cell.SetFlag(kTicked, settings && settings->FontSizePercentage == a);
        break;
    case CL_Menu_Option_Backup:
        cell.SetFlag(kTicked, settings && settings->BackupOn());
        break;
    case CL_Menu_Option_Verify:
        cell.SetFlag(kTicked, settings && settings->VerifyOn());
        break;
    case CL_Menu_File_Recent: {
        bool present = settings && a >= 0 && a < settings->Recent.Count();
        if (present) {
            // By name alone when in the current folder; a "&" in a name is a letter, not a key.
            std::string name = platform::fileNameToText(settings->Recent.Entry(a, settings->CurrentDirectory));
            // Each "&" is doubled so that it shows as a letter, and the search resumes past the
            // inserted pair. Example: "R&D.icf" becomes "R&&D.icf".
            for (size_t at = name.find('&'); at != std::string::npos; at = name.find('&', at + 2))
                name.insert(at, 1, '&');
            // The number prefix gets its own "&", so entry 0 reads "&1 name".
            id.outputText = "&" + std::to_string(a + 1) + " " + name;
            cell.SetFlag(kTextReplaced, true);
        } else {
            available = false;
            // Missing recent entries are disabled, and all but the first are also hidden, so an
            // empty list shows one disabled item.
            cell.SetFlag(kHidden, a > 0);
        }
        break;
    }
    case CL_Menu_Clone_Adj: {
        // The adjustment item is hidden and disabled outside adjustment mode.
        bool adjusting = settings && settings->AdjustmentMode != 0;
        if (!adjusting) {
            available = false;
            cell.SetFlag(kHidden, true);
        }
        break;
    }
    case CL_Menu_File_Print_Current:
        // Printing the current sheet also needs a printable sheet to be shown.
        available = available && ops().CurrentSheetPrintable();
        break;
    default:
        break;
    }
    cell.SetFlag(kDisabled, !available);

    // Only Enter runs the item; a disabled item still consumes the key.
    if (call.key != KeyEnter)
        return;
    call.result = Consumed;
    if (!available)
        return;
    // Clone info is queued as an event and not run through the controller.
    if (logic == CL_Menu_Clone_Info)
        EvMan().Queue(kEvCloneInfo);
    else if (command)
        ops().Run(*command, a);
}

void indActiveCell::popupItem(Call& call, int32_t logic)
{
    clsSheetCellId& id = call.id;
    cmcCellObj& cell = *id.cell;
    id.outputText = cell.text.value_or(std::string());

    // The cell the popup belongs to: the caller, else the shown sheet's current cell.
    int32_t category = NoCategory, parentLogic = CL_Null, argument = 0;
    if (id.caller && id.caller->cell) {
        category = id.caller->cell->category;
        parentLogic = id.caller->cell->logic;
        argument = id.caller->cell->argument;
    } else {
        // Without a caller, the current cell is asked for through an event. The answer holds
        // category, logic and argument as three 32-bit values, and a shorter answer is ignored.
        if (const cmcEvAns* answer = EvMan().Ask(kEvCurrentCell); answer && answer->data.size() >= 3 * sizeof(int32_t)) {
            int32_t record[3];
            std::memcpy(record, answer->data.data(), sizeof record);
            category = record[0];
            parentLogic = record[1];
            argument = record[2];
        }
    }
    const bool channelRow = isChannelCategory(category);
    bool enabled = true;
    switch (logic) {
    case CL_PMenu_NoItem:
        enabled = false;
        break;
    case CL_PMenu_Edit:
        // Recording cells have nothing to edit.
        enabled = parentLogic != CL_Recording_Name && parentLogic != CL_Recording_Quality &&
                  parentLogic != CL_Recording_Time;
        break;
    case CL_PMenu_Paste: {
        if (!channelRow) {
            enabled = false;
            break;
        }
        // Bank and auto-write rows take memory channel records.
        int kind = KindOfCategory(category);
        if (kind == datCh::KindBankSlot || kind == datCh::KindAutoWrite)
            kind = datCh::KindChannel;
        // Memory and preset records go into each other's rows.
        enabled = ops().HasRecord(kind) ||
                  (kind == datCh::KindChannel && ops().HasRecord(datCh::KindPreset)) ||
                  (kind == datCh::KindPreset && ops().HasRecord(datCh::KindChannel));
        break;
    }
    case CL_PMenu_CarryUp:
    case CL_PMenu_CarryDown: {
        // Nothing moves across the edge of its block of rows.
        std::optional<listops::Block> block = listops::BlockOf(category, argument, 0);
        // Example: on the first row of a block Carry Up is disabled, and on its last row Carry
        // Down is.
        enabled = block && argument != (logic == CL_PMenu_CarryUp ? block->first : block->last);
        break;
    }
    case CL_PMenu_Clear:
    case CL_PMenu_Delete:
    case CL_PMenu_Insert:
        enabled = channelRow;
        break;
    case CL_PMenu_SortFrequency:
    case CL_PMenu_SortName:
        // Memory, TV and preset channels; scan edges go in pairs and bank rows move nothing.
        enabled = (category == CT_Conv && argument < imagemap::kMemoryChannelCount) || category == CT_TvCh ||
                  category == CT_PreSetCh;
        break;
    default:
        break;
    }
    // Popup items are only enabled or disabled here; their commands run through Dispatch as keys.
    cell.SetFlag(kDisabled, !enabled);
}

// Returns the stored name bytes behind a bank name cell or a channel name cell, unconverted. TV
// and auto-write names, blank rows and rows without a valid frequency give nothing.
std::optional<indActiveCell::PaintedName> indActiveCell::NameOf(const clsSheetCellId& id)
{
    if (!id.cell)
        return std::nullopt;
    const cmcCellObj& cell = *id.cell;
    PaintedName name;
    if (cell.logic == CL_Bank_Name) {
        if (cell.argument < 0 || cell.argument >= imagemap::kBankCount)
            return std::nullopt;
        ops().CurrentImage().Read(imagemap::kBankNames + cell.argument * imagemap::kNameLength, name.bytes.data(),
                                  imagemap::kNameLength);
        name.length = imagemap::kNameLength;
        return name;
    }
    // Only CL_Mch_Name cells of memory, preset and bank rows go on to resolve a row.
    if (cell.logic != CL_Mch_Name || cell.category == CT_TvCh || cell.category == CT_AmwCh)
        return std::nullopt;
    Row row = resolve(cell.category, cell.argument, id.parameterText);
    if (!row.isChannel() || row.blank() || !row.record->HasValidFrequency())
        return std::nullopt;
    name.bytes = row.record->Name;
    name.length = imagemap::kNameLength;
    return name;
}

EditRefusal indActiveCell::StoreText(const cmcCellObj& cell, const std::string& parameters, const std::string& text)
{
    // Dispatch runs on a copy of the cell as a typed edit. Flag changes a menu or popup cell would
    // make therefore stay off the real cell.
    cmcCellObj copy;
    CopyCell(copy, cell);
    clsSheetCellId id;
    id.cell = &copy;
    id.parameterText = parameters;
    id.origin = clsSheetCellId::OriginEdit;
    id.inputText = text;
    Dispatch(id, Activation);
    // The refusal Dispatch left in the id is the whole result; None means the text was taken or
    // had no effect.
    return EditRefusal(id.refusal);
}

std::string EditRefusalText(EditRefusal refusal)
{
    if (refusal == EditRefusal::None)
        return {};
    return GText("GI_AppMess_Edit_Refused", int(refusal) - 1);
}

void InstallActiveCell(indActiveCell::Services services)
{
    // The factory captures the services by value, and each created cell gets its own copy.
    SetActiveCellFactory([services] { return std::make_unique<indActiveCell>(services); });
}

void InstallProgramActiveCell(const indEnviron& settings, std::function<std::string()> receiverComment,
                              std::function<std::string(int track)> trackName)
{
    indActiveCell::Services services;
    services.settings = &settings;
    services.receiverComment = std::move(receiverComment);
    services.trackName = std::move(trackName);
    InstallActiveCell(services);
}

std::array<uint8_t, kClipboardRecordSize> PackRecord(const datCh& record)
{
    std::array<uint8_t, kClipboardRecordSize> bytes{};
    // const_cast is needed because numbersOf takes a non-const record; PackRecord only reads
    // through the pointers.
    datCh& r = const_cast<datCh&>(record);
    // Layout: kind at 0 and index at 4 as little-endian 32-bit words, sixteen words from 8, the
    // name at 72 and the train tone at 80.
    putLe32(&bytes[0], r.Kind);
    putLe32(&bytes[4], r.Index);
    size_t at = 8;
    for (uint32_t* field : numbersOf(r)) {
        putLe32(&bytes[at], *field);
        at += 4;
    }
    std::memcpy(&bytes[at], r.Name.data(), r.Name.size());
    at += r.Name.size();
    putLe32(&bytes[at], r.TrainTone);
    return bytes;
}

void UnpackRecord(const uint8_t* bytes, datCh& record)
{
    // Unpacking starts at byte 8, so the record keeps its own binding, kind and index.
    size_t at = 8;
    for (uint32_t* field : numbersOf(record)) {
        *field = getLe32(&bytes[at]);
        at += 4;
    }
    std::memcpy(record.Name.data(), &bytes[at], record.Name.size());
    at += record.Name.size();
    record.TrainTone = getLe32(&bytes[at]);
}
