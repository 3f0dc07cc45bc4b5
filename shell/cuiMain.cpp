/*
 * Carries out the main form's control: the constructor picks the text encoding and overlay from
 * the stored language, sizes the four images and registers for events, and BuildMainWindow makes
 * the document, menu bar, toolbar, tree and status bar and starts the main task. A tree selection
 * change starts a delay task whose tick enters the selected node through CommandLogic, which shows
 * that node's sheet. RememberAndCloseSheet keeps the shown sheet's scroll and cell position in
 * history_, which ShowSheet restores, and the main task opens a sheet again whenever none is
 * shown. The same tick fires a scheduled warning refresh and steps an all-sheets print. Menu and
 * toolbar cells reach Run through OwnBindings or the installed cell logic, and IsAvailable is
 * checked both when their state is shown and when they run.
 */
#include "shell/cuiMain.h"

#include "cells/indBankIndex.h"
#include "clone/indCloneMan.h"
#include "cells/indCallSheet.h"
#include "markup/CellParser.h"
#include "markup/clsSheetCellId.h"
#include "markup/cmcCellObj.h"
#include "markup/cmcSheetHost.h"
#include "markup/cuiMenu.h"
#include "markup/cuiSheet.h"
#include "markup/cuiToolBar.h"
#include "markup/cuiTree.h"
#include "platform/Fatal.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"
#include "base/Environ.h"
#include "shell/WarningChecks.h"
#include "base/cmcEvMan.h"
#include "base/indEnviron.h"
#include "text/cmcGTex.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// Logic numbers that menu and toolbar cells carry: 5 to 29 map in order onto cmcMainOps::Command
// with 15 left out, and the four numbers outside that range map one by one.
constexpr int32_t kFirstCommandLogic = 5;  // CL_Menu_File_New
constexpr int32_t kEditTopLogic = 15;      // CL_Menu_Edit_Top, no command of its own
constexpr int32_t kLastCommandLogic = 29;  // CL_Help_Contents
constexpr int32_t kCallSheetLogic = 52;    // CallSheet
constexpr int32_t kUndoLogic = 199;        // CL_Menu_Edit_Undo
constexpr int32_t kRedoLogic = 200;        // CL_Menu_Edit_Redo
// Sent with EvImageReplaced after an undo or redo.
constexpr uint8_t kChannelDataChanged = 39;
constexpr int32_t kOptionBackupLogic = 201; // CL_Menu_Option_Backup
constexpr int32_t kOptionVerifyLogic = 202; // CL_Menu_Option_Verify
// Activation command codes that count as entering a cell: the Enter key and a double click.
constexpr int32_t kEnter = 13;
constexpr int32_t kDoubleClick = 256;
// Help context used when a cell gives none of its own.
constexpr int32_t kHelpContents = 1;

// The command a menu or toolbar binding stands for; false for other bindings.
bool commandOf(int32_t logic, cmcMainOps::Command& command)
{
    // Backup, verify, undo and redo sit outside the 5..29 range, so each maps to its command by
    // name before the range test.
    if (logic == kOptionBackupLogic || logic == kOptionVerifyLogic) {
        command = logic == kOptionBackupLogic ? cmcMainOps::Command::OptionBackup : cmcMainOps::Command::OptionVerify;
        return true;
    }
    if (logic == kUndoLogic || logic == kRedoLogic) {
        command = logic == kUndoLogic ? cmcMainOps::Command::EditUndo : cmcMainOps::Command::EditRedo;
        return true;
    }
    // Logic 15 has no command of its own and is left to the other bindings, like any number
    // outside the range.
    if (logic < kFirstCommandLogic || logic > kLastCommandLogic || logic == kEditTopLogic)
        return false;
    // Numbers below 15 map to logic - 5 and numbers above it to logic - 6, so the Command order
    // must follow the logic order. Examples: 5 gives Command(0), 14 gives Command(9), 16 gives
    // Command(10), and 29 gives Command(23).
    command = cmcMainOps::Command(logic < kEditTopLogic ? logic - kFirstCommandLogic : logic - kFirstCommandLogic - 1);
    return true;
}

// "&" in a file name would become a keyboard accelerator in a menu caption.
std::string escapeAmpersands(const std::string& text)
{
    // Each "&" is doubled; "R&D.icf" becomes "R&&D.icf", which the menu shows as one ampersand.
    std::string escaped;
    for (char c : text) {
        escaped += c;
        if (c == '&')
            escaped += '&';
    }
    return escaped;
}

} // namespace

// The main window's own bindings, used while no cell logic is installed: a tree node's sheet
// call shows its sheet, and each menu or toolbar command shows its state and runs when the
// controller offers it. Every other binding behaves as without cell logic.
class cuiMain::OwnBindings final : public cmcCellHandler {
public:
    explicit OwnBindings(cuiMain& owner) : owner_(owner) {}

    // Returns Consumed only when it opened a sheet or ran a command; Display and everything it
    // does not act on return Nothing.
    int Dispatch(clsSheetCellId& id, int mode) override
    {
        // An id without a cell carries nothing to bind.
        if (!id.cell)
            return Nothing;
        cmcCellObj& cell = *id.cell;
        // Only an Activation by Enter or a double click opens a sheet or runs a command; other key
        // codes and modes fall through.
        bool enter = mode == Activation && (id.command == kEnter || id.command == kDoubleClick);
        // A call-sheet cell with no text or an empty text opens nothing.
        if (cell.logic == kCallSheetLogic) {
            if (enter && cell.logicText && !cell.logicText->empty()) {
                owner_.ShowSheet(*cell.logicText);
                return Consumed;
            }
            return Nothing;
        }
        Command command;
        // Bindings that are neither a sheet call nor a command go to the pending logic, so they
        // behave as if no cell logic were installed.
        if (!commandOf(cell.logic, command))
            return pending_.Dispatch(id, mode);
        // Display only paints the state and never runs the command.
        if (mode == Display) {
            showState(command, cell, id);
            return Nothing;
        }
        // An unavailable command is not run, yet it still returns Nothing rather than Consumed.
        if (enter && owner_.IsAvailable(command)) {
            owner_.Run(command, cell.argument);
            return Consumed;
        }
        return Nothing;
    }

private:
    void showState(Command command, cmcCellObj& cell, clsSheetCellId& id)
    {
        // Flag 2 follows availability for every command; the switch then sets flag 0 from the
        // setting that command shows, and adjusts further flags for recent files and clone
        // adjustment.
        indEnviron& environ = Environ();
        cell.SetFlag(2, !owner_.IsAvailable(command));
        switch (command) {
        case Command::ViewFontSize:
            cell.SetFlag(0, cell.argument == environ.FontSizePercentage);
            break;
        case Command::ViewToolBar:
            cell.SetFlag(0, environ.ToolbarVisible != 0);
            break;
        case Command::OptionBackup:
            cell.SetFlag(0, environ.BackupOn());
            break;
        case Command::OptionVerify:
            cell.SetFlag(0, environ.VerifyOn());
            break;
        case Command::FileRecent:
            // With two recent files, arguments 0 and 1 get the captions "&1 <name>" and "&2
            // <name>" plus flag 3. Argument 2 instead gets flag 2 and, being above 0, flag 1;
            // argument 0 on an empty list gets flag 2 only.
            if (cell.argument >= 0 && cell.argument < environ.Recent.Count()) {
                id.outputText = "&" + std::to_string(cell.argument + 1) + " " +
                                escapeAmpersands(environ.Recent.Entry(cell.argument, environ.CurrentDirectory));
                cell.SetFlag(3, true);
            } else {
                cell.SetFlag(2, true);
                cell.SetFlag(1, cell.argument > 0);
            }
            break;
        case Command::CloneAdj:
            // Adjustment mode 0 sets flags 1 and 2 whatever the availability; any other mode sets
            // flag 2 only when the command is unavailable.
            cell.SetFlag(1, environ.AdjustmentMode == 0);
            cell.SetFlag(2, environ.AdjustmentMode == 0 || !owner_.IsAvailable(command));
            break;
        default:
            break;
        }
    }

    // The controller owns this object through logic_, so the reference lasts as long as the
    // bindings do.
    cuiMain& owner_;
    // Fallback for every binding that is neither a sheet call nor a command.
    cmcPendingCellLogic pending_;
};

// Environ() must be set before construction, or it ends the program. The clone manager's lambda
// reads ComPort each time it is called, so a port chosen later through PortUsb takes effect.
cuiMain::cuiMain(size_t imageSize)
    : imageSize_(imageSize), cloneMan_(std::make_unique<indCloneMan>([] { return Environ().ComPort; }))
{
    // Language 1 selects Shift-JIS with the Japanese overlay; any other value selects Windows-1252
    // with the English overlay.
    bool japanese = Environ().Language == 1;
    platform::setTextEncoding(japanese ? platform::TextEncoding::ShiftJis : platform::TextEncoding::Windows1252);
    GTex().AttachOverlay(japanese ? kOverlayJapanese : kOverlayEnglish);
    HelpGTex().AttachOverlay(kOverlayHelp);

    // The current, saved, default and compare images all get the size passed to the constructor.
    for (cmcEeprom* image : {&current_, &saved_, &default_, &compare_})
        image->SetSize(int32_t(imageSize));
    bankIndex_ = std::make_unique<indBankIndex>(current_, EvMan());
    mainTask_ = std::make_unique<cmcTask>();
    // Both task handlers capture this; the destructor clears them before the object goes.
    mainTask_->SetHandler([this](cmcTask*) { mainTick(); });
    treeDelay_ = std::make_unique<cmcTask>();
    treeDelay_->SetHandler([this](cmcTask*) { treeDelayTick(); });
    // The destructor unregisters with the same function and context, and SetMainOps is undone
    // there only while it still points at this object.
    EvMan().Register(&cuiMain::dispatch, this);
    SetMainOps(this);
}

cuiMain::~cuiMain()
{
    // The form stops calling back before anything else is torn down.
    if (form_)
        form_->SetEvents(nullptr);
    if (HasMainOps() && &MainOps() == this)
        SetMainOps(nullptr);
    EvMan().Unregister(&cuiMain::dispatch, this);
    mainTask_->Clear();
    treeDelay_->Clear();
    sheet_.reset();
    tree_.reset();
    toolBar_.reset();
    menu_.reset();
}

std::unique_ptr<cuiSheet> cuiMain::CreateSheet(const std::string&, cmcSheetHost&, const std::string&,
                                               const cmcImageList*)
{
    // Returning null sends makeSheet to CreateSheetForCall, the plain call sheet.
    return nullptr;
}

cmcCellHandler& cuiMain::CommandLogic()
{
    // The logic is made once, on first use. A pending placeholder from CreateActiveCell is swapped
    // for OwnBindings, so the menu, toolbar and tree still work with no cell logic installed.
    if (!logic_) {
        logic_ = CreateActiveCell();
        if (dynamic_cast<cmcPendingCellLogic*>(logic_.get()))
            logic_ = std::make_unique<OwnBindings>(*this);
    }
    return *logic_;
}

void cuiMain::BuildMainWindow(cmcFormPort& form)
{
    indEnviron& environ = Environ();
    // The stored model type is always reset to 0 here.
    if (environ.ModelType != 0)
        environ.ModelType = 0;
    // New document: current and saved both equal the default image, so the document starts
    // unmodified, with the bank index rebuilt and the undo history based on this state.
    BuildNewDocument(default_);
    current_.Assign(default_);
    saved_.Assign(current_);
    modified_ = false;
    bankIndex_->Rebuild();
    edits_.Reset(current_);
    form_ = &form;
    form.SetEvents(this);
    initialFolder();
    UpdateTitle();
    RememberAndCloseSheet();
    // The compare image starts as the new document's default image.
    compare_.Assign(default_);

    std::string delay = GText("GI_Sys_TreeChangeDelay", 0);
    int32_t ms = 0;
    // from_chars reads a leading number: "150" and "150ms" both give 150, while an empty,
    // non-numeric or negative text such as "-5" falls back to 200 ms.
    auto [end, error] = std::from_chars(delay.data(), delay.data() + delay.size(), ms);
    treeDelayMs_ = error == std::errc() && ms >= 0 ? ms : 200;

    menu_ = std::make_unique<cuiMenu>(0, form.CreateMainMenu(), nullptr, "GI_Menu_Main");
    menu_->SetHandler(&CommandLogic());
    // Items mirrored from a popup menu act on the shown sheet's current cell.
    menu_->SetPopupHandler([this](const cmcCellObj& cell) {
        if (sheet_)
            sheet_->PopupChosen(cell.logic);
    });
    menu_->Build();

    toolBar_ = std::make_unique<cuiToolBar>(0, form.CreateToolBar(), nullptr, "GI_ToolBar_Main");
    toolBar_->SetHandler(&CommandLogic());
    toolBar_->Build();
    // The toolbar follows the stored setting, and the EvToolBarRefresh that follows makes OnEvent
    // refresh its item states.
    form.SetToolBarShown(environ.ToolbarVisible != 0);
    EvMan().Send(EvToolBarRefresh);

    form.CreatePanels(kSplitterWidth, kSplitterMinimum);
    BuildTree();
    // The tree panel is at least kSplitterMinimum wide; a stored position of 0 gives 8.
    form.SetLeftWidth(std::max(kSplitterMinimum, environ.SplitterPosition));
    form.CreateStatusBar();
    menu_->RefreshStates();

    // The image must hold what RequiredImageSize asks for, checked only once the window exists; a
    // smaller image ends the program.
    if (current_.GetSize() < int32_t(RequiredImageSize()))
        platform::fatal("Self Check Error.\nEEPROM Map is too large.");
    // Runs mainTick every 50 ms from here on.
    mainTask_->Start(kMainTaskMs);
}

void cuiMain::BuildTree()
{
    // Without a form there is no view to build the tree in.
    if (!form_)
        return;
    tree_.reset();
    cmcTreePort& view = form_->CreateTree();
    // The view stays hidden while the tree is built, captioned and marked, and is shown only
    // afterwards.
    view.SetShown(false);
    tree_ = std::make_unique<cuiTree>(view, nullptr, "GI_Tree_Main");
    tree_->Build();
    // Only node 0, the first node, is renamed, and only when a receiver name exists.
    if (std::string name = ReceiverName(); !name.empty() && tree_->NodeCount() > 0)
        tree_->SetCaption(0, name);
    view.SetEvents(this);

    RefreshWarningMarks();
    // Closing the shown sheet records its position; the node selected below brings a sheet back
    // through the delay task or the main tick.
    RememberAndCloseSheet();
    view.SetShown(true);
    EvMan().Send(EvImageReplaced);
    if (tree_->NodeCount() > 0)
        view.Select(0);
}

void cuiMain::TreeSelectionChanged()
{
    // The sheet follows a selection change only after the delay task's tick.
    treeDelay_->Start(treeDelayMs_);
}

void cuiMain::TreeExpansionChanged() { RefreshWarningMarks(); }

void cuiMain::treeDelayTick()
{
    // Stopping first makes the delay fire only once for each Start.
    treeDelay_->Stop();
    selectionChangeRule();
}

void cuiMain::selectionChangeRule()
{
    if (!tree_)
        return;
    cmcCellObj* cell = tree_->SelectedCell();
    if (!cell)
        return;
    // Re-entering the node whose sheet is already shown would rebuild the same sheet, so it is
    // skipped.
    if (sheet_ && cell->logicText && sheet_->CallText() == *cell->logicText)
        return;
    enterSelectedNode();
}

void cuiMain::enterSelectedNode()
{
    cmcCellObj* selected = tree_ ? tree_->SelectedCell() : nullptr;
    if (!selected)
        return;
    // Showing a sheet may rebuild the tree; the command works on a copy of the node's cell.
    cmcCellObj cell;
    CopyCell(cell, *selected);
    clsSheetCellId id;
    id.owner = this;
    id.cell = &cell;
    // An Enter Activation on the node's cell takes the same path as pressing Enter on the node,
    // through whichever logic is installed.
    id.command = kEnter;
    CommandLogic().Dispatch(id, cmcCellHandler::Activation);
}

void cuiMain::RememberAndCloseSheet()
{
    if (!sheet_)
        return;
    // Only sheets with a grid leave a position. The history keeps one entry per call text, newest
    // first: closing B over [A, B] gives [B, A].
    if (cmcGridPort* grid = sheet_->Grid()) {
        std::string call = sheet_->CallText();
        std::erase_if(history_, [&call](const SheetPosition& p) { return p.callText == call; });
        history_.push_front(SheetPosition{call, grid->TopRow(), grid->LeftCol(), grid->Row(), grid->Col()});
    }
    // Focus goes back to the sheet next time unless the tree had it when this sheet closed.
    focusOnSheet_ = !tree_ || !tree_->View().HasFocus();
    sheet_.reset();
}

void cuiMain::ShowSheet(const std::string& callText)
{
    if (!form_)
        return;
    // The previous sheet closes first, so its position is in the history before the search below.
    RememberAndCloseSheet();
    sheet_ = makeSheet(form_->SheetHost(), callText);
    sheet_->SetViewFontPercentage(Environ().FontSizePercentage);
    // The newest entry for this call sets the restore position, and it is set before Build.
    for (const SheetPosition& p : history_)
        if (p.callText == callText) {
            sheet_->SetRestorePosition(p.col, p.row, p.leftCol, p.topRow);
            break;
        }
    sheet_->Build();

    // Focus moves only while the form is visible and can take it.
    if (form_->Visible() && form_->CanFocus()) {
        if (!focusOnSheet_) {
            if (tree_)
                tree_->View().TakeFocus();
        } else if (cmcGridPort* grid = sheet_->Grid()) {
            grid->TakeFocus();
        }
    }
    refreshToolBar();
    if (menu_)
        menu_->RefreshStates();
}

std::unique_ptr<cuiSheet> cuiMain::makeSheet(cmcSheetHost& host, const std::string& callText)
{
    SheetCall call = ParseSheetCall(callText);
    // Sheets get the tree's image list for their marks, or none without a form.
    const cmcImageList* marks = form_ ? &form_->TreeImageList() : nullptr;
    // A style's own sheet kind comes first; the plain call sheet is made only when CreateSheet
    // returns null.
    std::unique_ptr<cuiSheet> sheet = CreateSheet(call.kind, host, call.key, marks);
    if (!sheet)
        sheet = CreateSheetForCall(host, callText, marks);
    sheet->SetCallText(callText);
    sheet->SetParameters(call.parameters);
    return sheet;
}

void cuiMain::mainTick()
{
    // Nothing happens once the form has closed or before it exists.
    if (!form_ || closed_)
        return;
    // This is how a sheet closed by RememberAndCloseSheet comes back. With a tree, the selected
    // node is entered again; without one, the newest history entry reopens.
    if (!sheet_ && form_->Visible()) {
        if (!tree_) {
            if (!history_.empty())
                ShowSheet(history_.front().callText);
        } else {
            enterSelectedNode();
        }
    }
    // A scheduled refresh fires once its countdown reaches 0, and dropping the tick keeps it from
    // firing again.
    if (warningTick_ && warningTick_->Remaining() == 0) {
        warningTick_.reset();
        RefreshWarningMarks();
        EvMan().Queue(EvWarningsRefreshed);
    }
    // An all-sheets print moves one tree node further on each tick.
    if (print_ && print_->all)
        printTick();
}

std::pair<int, int> cuiMain::RefreshWarningMarks()
{
    std::vector<std::string> errors, warnings;
    for (WarningCheck& check : RunWarningChecks(CommandLogic(), this)) {
        // A check with both marks counts as an error only.
        if (check.error)
            errors.push_back(std::move(check.callText));
        else if (check.warning)
            warnings.push_back(std::move(check.callText));
    }
    if (tree_ && tree_->NodeCount() > 0) {
        // Marks are cleared starting from each root node before they are set again.
        for (int32_t node = 0; node < tree_->NodeCount(); ++node)
            if (tree_->Parent(node) == cmcTreePort::kNoNode)
                tree_->ClearMarks(node);
        // Only collapsed nodes are marked, from the last node back to the first. Errors are
        // applied after warnings on each node.
        for (int32_t node = tree_->NodeCount() - 1; node >= 0; --node) {
            if (tree_->View().Expanded(node))
                continue;
            tree_->MarkNodes(node, warnings, cuiTree::kWarningOverlay);
            tree_->MarkNodes(node, errors, cuiTree::kErrorOverlay);
        }
    }
    // The counts are of check-list entries, not of marked tree nodes.
    return {int(errors.size()), int(warnings.size())};
}

void cuiMain::ScheduleWarningRefresh()
{
    // The tick is made once and started with 250 ms on each call; mainTick polls it and fires the
    // refresh.
    if (!warningTick_)
        warningTick_ = std::make_unique<cmcTick>();
    warningTick_->Start(kWarningDelayMs);
}

void cuiMain::ToggleToolBar()
{
    indEnviron& environ = Environ();
    // Any nonzero setting becomes 0 and 0 becomes 1.
    environ.ToolbarVisible = environ.ToolbarVisible ? 0 : 1;
    if (form_)
        form_->SetToolBarShown(environ.ToolbarVisible != 0);
}

void cuiMain::SetFontSize(int32_t percent)
{
    Environ().FontSizePercentage = percent;
    // Closing the sheet makes the main task rebuild it, and ShowSheet applies the new percentage
    // then.
    RememberAndCloseSheet();
}

void cuiMain::About()
{
    // Title and maker, a blank line, then the about lines up to the first "#" line. Lines "a",
    // "b", "#" give "Title\nMaker\n\na\nb".
    std::string text = GText("GI_Sys_AppTitleRev", 0) + "\n" + GText("GI_Sys_Maker", 0) + "\n";
    for (int n = 0;; ++n) {
        std::string line = GText("GI_App_About_Text", n);
        if (!line.empty() && line[0] == '#')
            break;
        text += "\n" + line;
    }
    platform::showMessage(text, GText("GI_App_About_Caption", 0), platform::Icon::Information);
}

bool cuiMain::IsAvailable(Command command) const
{
    // Every command needs the form; the cases below add their own conditions.
    switch (command) {
    case Command::FileNew:
    case Command::FileOpen:
    case Command::FileSave:
    case Command::FileSaveAs:
    case Command::FileRecent:
    case Command::FileExit:
    case Command::ViewFontSize:
    case Command::ViewToolBar:
    case Command::HelpAbout:
    case Command::HelpContents:
        return form_ != nullptr;
    case Command::EditUndo:
        return form_ != nullptr && edits_.CanUndo();
    case Command::EditRedo:
        return form_ != nullptr && edits_.CanRedo();
    case Command::PresetTv:
        return form_ != nullptr && HasPresetTvTables();
    case Command::FilePrintCurrent:
    case Command::FilePrintAll:
        // Only one print runs at a time, and only with the form's print services set.
        return form_ != nullptr && printServices_ != nullptr && !print_;
    case Command::PortUsb:
    case Command::OptionBackup:
    case Command::OptionVerify:
        return form_ != nullptr;
    case Command::CloneRead:
    case Command::CloneWrite:
    case Command::CloneInfo:
        // Clone and voice commands need the receiver's support and an idle clone manager.
        return form_ != nullptr && HasCloneCommands() && !cloneMan_->IsBusy();
    case Command::FileOpenSoundData:
    case Command::FileSaveSoundData:
    case Command::CloneReadSoundData:
    case Command::CloneWriteSoundData:
        return form_ != nullptr && HasVoiceCommands() && !cloneMan_->IsBusy();
    default:
        // Commands not listed here are never available.
        return false;
    }
}

void cuiMain::SetCloneProgress(cmcCloneProgress* window) { cloneMan_->SetProgressWindow(window); }

void cuiMain::Run(Command command, int32_t argument)
{
    // Checked again here, so a caller that skips IsAvailable cannot run an unavailable command.
    if (!IsAvailable(command))
        return;
    switch (command) {
    case Command::FileNew:
        FileNew();
        break;
    case Command::FileOpen:
        // An argument above 0 names the CSV list to import (1..5); 0 or below opens a document
        // instead.
        if (argument > 0)
            ImportCsv(argument);
        else
            OpenDialog();
        break;
    case Command::FileSave:
        // A document without a file name is saved through Save As.
        if (fileName_.empty())
            SaveAs();
        else
            Save(fileName_);
        break;
    case Command::FileSaveAs:
        if (argument > 0)
            ExportCsv(argument);
        else
            SaveAs();
        break;
    case Command::FileRecent:
        if (argument >= 0 && argument < Environ().Recent.Count())
            Open(Environ().Recent.Entry(argument));
        break;
    case Command::FileExit:
        form_->Close();
        break;
    case Command::ViewFontSize:
        if (argument > 0)
            SetFontSize(argument);
        break;
    case Command::ViewToolBar:
        ToggleToolBar();
        break;
    case Command::HelpAbout:
        EvMan().Send(EvAbout);
        break;
    case Command::HelpContents:
        form_->ShowHelp(kHelpContents);
        break;
    case Command::PresetTv:
        LoadPresetTv(argument);
        break;
    case Command::FilePrintCurrent:
    case Command::FilePrintAll: {
        // Argument 1 is the preview, 2 is a PDF, and any other value is the printer.
        PrintTarget target = argument == 1 ? PrintTarget::Preview : argument == 2 ? PrintTarget::Pdf : PrintTarget::Printer;
        if (command == Command::FilePrintCurrent)
            PrintCurrent(target);
        else
            PrintAll(target);
        break;
    }
    case Command::EditUndo:
        Undo();
        break;
    case Command::EditRedo:
        Redo();
        break;
    case Command::PortUsb:
        // A cancelled port dialog leaves the stored port as it was.
        if (std::optional<int32_t> port = form_->AskComPort(Environ().ComPort))
            Environ().ComPort = *port;
        break;
    case Command::CloneRead:
        CloneRead();
        break;
    case Command::CloneWrite:
        CloneWrite();
        break;
    case Command::CloneInfo:
        EvMan().Send(EvCloneInfo);
        break;
    case Command::FileOpenSoundData:
        OpenSoundData();
        break;
    case Command::FileSaveSoundData:
        SaveSoundData();
        break;
    case Command::CloneReadSoundData:
        CloneReadSoundData();
        break;
    case Command::CloneWriteSoundData:
        CloneWriteSoundData();
        break;
    case Command::OptionBackup:
        Environ().SetBackupOn(!Environ().BackupOn());
        break;
    case Command::OptionVerify:
        Environ().SetVerifyOn(!Environ().VerifyOn());
        break;
    default:
        break;
    }
    // The menu states are refreshed after every command that passed the availability check.
    if (menu_)
        menu_->RefreshStates();
}

void cuiMain::ShowHelp(const cmcCellObj& cell)
{
    if (form_) {
        int32_t context = HelpContext(cell);
        // A context of 0 or below falls back to the help contents.
        form_->ShowHelp(context > 0 ? context : kHelpContents);
    }
}

bool cuiMain::OpenEditorWindow(const cmcEditorWindowRequest& request)
{
    // Needs both the form and an edited request; otherwise the editor window is not opened.
    return form_ && request.edited && form_->OpenEditorWindow(request);
}

bool cuiMain::CurrentSheetPrintable() const { return sheet_ && sheet_->Printable(); }

void cuiMain::ModifiedCheck()
{
    // Undo's shortcut works only while its item is enabled: the states follow the history.
    const bool couldUndo = edits_.CanUndo(), couldRedo = edits_.CanRedo();
    // Record reports whether it kept a step. The menu is refreshed only when that step changed
    // whether undo or redo is possible.
    if (edits_.Record(current_) && (couldUndo != edits_.CanUndo() || couldRedo != edits_.CanRedo()) && menu_)
        menu_->RefreshStates();
    // The flag is only raised here, when current first differs from saved; afterHistoryStep and
    // the save paths set it again.
    if (!modified_ && !current_.IsSame(saved_)) {
        modified_ = true;
        UpdateTitle();
    }
}

bool cuiMain::Undo()
{
    // An edit still open in a cell belongs to the history before it is undone.
    EvMan().Send(EvCommitEdit);
    // With nothing to undo, false comes back and neither the document nor the screen changes.
    if (!edits_.Undo(current_))
        return false;
    afterHistoryStep();
    return true;
}

bool cuiMain::Redo()
{
    EvMan().Send(EvCommitEdit);
    if (!edits_.Redo(current_))
        return false;
    afterHistoryStep();
    return true;
}

void cuiMain::afterHistoryStep()
{
    EvMan().Send(kChannelDataChanged);
    EvMan().Send(EvImageReplaced);
    // Recomputed by comparison, so undoing back to the saved state clears the flag.
    modified_ = !current_.IsSame(saved_);
    UpdateTitle();
    ScheduleWarningRefresh();
    refreshToolBar();
    if (menu_)
        menu_->RefreshStates();
}

void cuiMain::ResetHistory() { edits_.Reset(current_); }

void cuiMain::BeginEditGroup() { edits_.BeginGroup(); }

void cuiMain::EndEditGroup()
{
    edits_.EndGroup(current_);
    ModifiedCheck();
}

void cuiMain::PutRecord(int kind, const uint8_t* record)
{
    // One slot holds kRecordSize (108) bytes, and the caller's buffer must hold at least that
    // many. A new put replaces the record of any kind.
    std::memcpy(record_.data(), record, record_.size());
    recordKind_ = kind;
    haveRecord_ = true;
}

bool cuiMain::GetRecord(int kind, uint8_t* record) const
{
    // A record comes back only for the kind last put.
    if (!HasRecord(kind))
        return false;
    std::memcpy(record, record_.data(), record_.size());
    return true;
}

bool cuiMain::HasRecord(int kind) const { return haveRecord_ && recordKind_ == kind; }

void cuiMain::refreshToolBar() { EvMan().Send(EvToolBarRefresh); }

void cuiMain::FormShown() { UpdateTitle(); }

bool cuiMain::FormCloseQuery()
{
    if (!form_)
        return true;
    // A clone in progress cannot be left half done.
    if (cloneMan_->IsBusy())
        return false;
    // Cancel at either save question keeps the form open. The window bounds and splitter width are
    // stored only once closing goes ahead.
    if (QuerySave(SaveQuery::Document) == platform::Answer::Cancel)
        return false;
    if (QueryVoiceSave() == platform::Answer::Cancel)
        return false;
    indEnviron& environ = Environ();
    cmcFormPort::Bounds bounds = form_->NormalBounds();
    environ.WindowLeft = bounds.left;
    environ.WindowTop = bounds.top;
    environ.WindowWidth = bounds.width;
    environ.WindowHeight = bounds.height;
    environ.SplitterPosition = form_->LeftWidth();
    return true;
}

void cuiMain::FormClosed()
{
    closed_ = true;
    // A print that goes on stops at the next page; the document ends now unless a sheet is
    // printing, in which case it ends when that returns, or with this object.
    printServices_ = nullptr;
    // Cancelling the printer ends the document now, unless a sheet is still printing; in that case
    // the run ends after its step returns.
    if (print_) {
        print_->printer->Cancel();
        if (!print_->inStep)
            endPrint();
    }
    mainTask_->Stop();
    treeDelay_->Stop();
    sheet_.reset();
    tree_.reset();
    // The menu bar and toolbar go with the form.
    toolBar_.reset();
    menu_.reset();
    // Every pointer that belongs to the form is dropped, so nothing touches the form after it
    // closes.
    if (form_)
        form_->DestroyTree();
    form_ = nullptr;
    dialogs_ = nullptr;
    voiceDialogs_ = nullptr;
    cloneMan_->SetProgressWindow(nullptr);
}

void cuiMain::ApplicationActivated(bool active) { applicationActive_ = active; }

// The context is this object, registered in the constructor.
void cuiMain::dispatch(void* context, const cmcEvent& event) { static_cast<cuiMain*>(context)->OnEvent(event); }

void cuiMain::OnEvent(const cmcEvent& event)
{
    switch (event.id) {
    case EvToolBarRefresh:
        if (toolBar_)
            toolBar_->RefreshStates();
        break;
    case EvAbout:
        About();
        break;
    case EvCopyToCompare:
        compare_.Assign(current_);
        break;
    case EvShowForm:
        if (form_)
            form_->ShowForm();
        EvMan().Send(EvToolBarRefresh);
        break;
    case EvCloneStarts:
        // The form takes no input while a clone runs.
        if (form_ && form_->Visible())
            form_->SetEnabled(false);
        break;
    case EvCloneEnded:
    case EvProgressClosed:
        // Input and activation come back only if the form is visible.
        if (form_ && form_->Visible()) {
            form_->SetEnabled(true);
            form_->Activate();
        }
        // Whether the clone commands can run has changed.
        if (toolBar_)
            toolBar_->RefreshStates();
        if (menu_)
            menu_->RefreshStates();
        break;
    default:
        break;
    }
}
