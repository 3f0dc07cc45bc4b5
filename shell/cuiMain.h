#pragma once

#include "cells/ChannelCsv.h"
#include "cells/cmcMainOps.h"
#include "image/cmcEditHistory.h"
#include "image/cmcEeprom.h"
#include "markup/cmcCellHandler.h"
#include "markup/cmcFormPort.h"
#include "markup/cmcPrintDevice.h"
#include "markup/cmcTreePort.h"
#include "markup/cuiSheetPrinter.h"
#include "platform/MessageBox.h"
#include "base/cmcTask.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class cmcCellObj;
class cmcCloneProgress;
class cmcImageList;
class indCloneMan;
class cmcSheetHost;
class cuiMenu;
class cuiSheet;
class cuiToolBar;
class cuiTree;
class cmcFileDialogs;
class cmcVoiceDialogs;
class cmcPrintServices;
class indBankIndex;
struct cmcEvent;

// The controller of the main form. It attaches the overlay of the stored language, owns the
// document images, builds the window from the text store (menu bar, toolbar, navigation tree,
// sheet area, status bar) through the form's port, shows the sheet of the selected tree node
// 200 ms after the selection settles, keeps each sheet's scroll position and selected cell for
// the run, marks the tree from the warning check list, and carries out the menu and toolbar
// commands for the cell logic (cmcMainOps). It owns the builders, the shown sheet and its
// tasks; the form and its controls belong to the form.
//
// The document is one image with a file name (the file commands live in cuiMainFiles.cpp): New,
// Open, Save and Save As, the save-changes question before anything discards the document, the
// modified flag and the folder the file dialogs start in. File errors are shown by the clone
// data file itself; a failed or cancelled command leaves the document as it was.
//
// It owns the clone manager for the whole run; the receiver's main object runs the clone
// commands on it. While cloning, the form takes no input and cannot be closed.
//
// A command whose part of the program does not exist yet reports itself unavailable; its item
// shows disabled and Run ignores it. While no cell logic is installed, the controller binds the
// tree's sheet calls and its own commands itself, so the window works on its own.
class cuiMain : public cmcMainOps, private cmcTreeEvents, private cmcFormEvents {
public:
    static constexpr int32_t kMainTaskMs = 50;
    static constexpr uint32_t kWarningDelayMs = 250;
    static constexpr int32_t kSplitterWidth = 3;
    static constexpr int32_t kSplitterMinimum = 8;
    static constexpr int kRecordSize = 108;

    enum Event : uint8_t {
        EvToolBarRefresh = 2,
        EvAbout = 3,
        EvCopyToCompare = 8,
        EvMenuRefresh = 9,
        EvCommitEdit = 21,
        EvWarningsRefreshed = 23,
        EvImageReplaced = 27,
        EvCloneInfo = 28,
        EvShowForm = 29,
        EvCloneStarts = 36,
        EvCloneEnded = 37,
        EvProgressClosed = 38,
    };
    // Which question the save-changes query asks: about the document's own file, or before
    // the document's file is read again or the document goes elsewhere.
    enum class SaveQuery { Document, Another };

    explicit cuiMain(size_t imageSize);
    ~cuiMain() override;
    cuiMain(const cuiMain&) = delete;
    cuiMain& operator=(const cuiMain&) = delete;

    [[nodiscard]] size_t ImageSize() const { return imageSize_; }

    // The virtual operations, in the order the receiver's main object knows them.
    virtual void InitConstants() {}
    virtual void BuildTree();
    virtual void ApplyDestination(cmcEeprom&) {}
    [[nodiscard]] virtual int32_t HelpContext(const cmcCellObj&) { return 0; }

    // Called once by the form.
    void BuildMainWindow(cmcFormPort& form);

    void ShowSheet(const std::string& callText) override;
    // Keeps the shown sheet's position in the history and closes it; the main task shows a
    // sheet again on its next tick.
    void RememberAndCloseSheet();
    // Returns the number of error and warning entries of the check list.
    std::pair<int, int> RefreshWarningMarks();
    void ScheduleWarningRefresh() override;
    void ToggleToolBar();
    void SetFontSize(int32_t percent);
    void UpdateTitle();
    void About();

    // The form's file dialogs (not owned; the form forgets them when it closes).
    void SetFileDialogs(cmcFileDialogs* dialogs) { dialogs_ = dialogs; }
    [[nodiscard]] cmcFileDialogs* FileDialogs() const { return dialogs_; }
    // The form's voice memory dialogs (not owned, as the file dialogs).
    void SetVoiceDialogs(cmcVoiceDialogs* dialogs) { voiceDialogs_ = dialogs; }
    [[nodiscard]] cmcVoiceDialogs* VoiceDialogs() const { return voiceDialogs_; }
    // The form's printer, preview and progress dialogs (not owned, as the file dialogs).
    void SetPrintServices(cmcPrintServices* services) { printServices_ = services; }

    // Printing (cuiMainPrint.cpp): the shown sheet, or every sheet of the tree, on a printer
    // chosen in the setup dialog, in the preview window, or into a PDF file chosen in the save
    // dialog. The menu items' argument picks the target. Printing all sheets goes on in the main
    // task, one tree node per tick, behind the progress dialog; so does a PDF of all sheets.
    enum class PrintTarget { Printer = 0, Preview = 1, Pdf = 2 };
    void PrintCurrent(PrintTarget target);
    void PrintAll(PrintTarget target);
    [[nodiscard]] bool Printing() const { return print_ != nullptr; }

    // The form's "Cloning" window (not owned; the form forgets it when it closes).
    void SetCloneProgress(cmcCloneProgress* window);
    [[nodiscard]] indCloneMan& CloneManager() { return *cloneMan_; }
    // The file commands. Each returns true when it was done; false after a file error (already
    // shown), a cancelled dialog or a Cancel to the save-changes question.
    // Yes (saved, or nothing to save), No (go on without saving) or Cancel (stop the command).
    platform::Answer QuerySave(SaveQuery query);
    bool FileNew();
    bool OpenDialog();
    bool Open(const std::string& fileName);
    bool SaveAs();
    bool Save(const std::string& fileName);
    void MarkModified();
    void MarkSaved();

    // Undo and redo of the document's changes. Every change the cell logic reports (a value, a
    // list command, a dialog's answer), the preset TV table and the destination fix-up of a
    // save are one step each; New, Open and Clone Read start the history afresh. After a step
    // the sheets, the tree marks, the title and the modified flag follow the document.
    bool Undo();
    bool Redo();
    void ResetHistory();
    // Gathers every change until the matching end into one step (e.g. an import of many values).
    void BeginEditGroup();
    void EndEditGroup();
    [[nodiscard]] const cmcEditHistory& History() const { return edits_; }
    // The file name, or for an untitled document "Untitled" in the current folder.
    [[nodiscard]] std::string DisplayName() const;
    [[nodiscard]] const std::string& CurrentFolder() const { return currentFolder_; }
    // Where the file dialogs start from now on, kept as the "Current Directory" setting.
    void SetCurrentFolder(const std::string& folder);

    // cmcMainOps
    [[nodiscard]] cmcEeprom& CurrentImage() override { return current_; }
    [[nodiscard]] bool IsAvailable(Command command) const override;
    void Run(Command command, int32_t argument) override;
    [[nodiscard]] bool CurrentSheetPrintable() const override;
    void ShowHelp(const cmcCellObj& cell) override;
    bool OpenEditorWindow(const cmcEditorWindowRequest& request) override;
    void ModifiedCheck() override;
    void PutRecord(int kind, const uint8_t* record) override;
    bool GetRecord(int kind, uint8_t* record) const override;
    [[nodiscard]] bool HasRecord(int kind) const override;

    // The document.
    [[nodiscard]] cmcEeprom& SavedImage() { return saved_; }
    [[nodiscard]] cmcEeprom& DefaultImage() override { return default_; }
    [[nodiscard]] cmcEeprom& CompareImage() { return compare_; }
    [[nodiscard]] bool Modified() const { return modified_; }
    [[nodiscard]] const std::string& FileName() const { return fileName_; }

    // Read-only views, for the form and tests.
    struct SheetPosition {
        std::string callText;
        int32_t topRow = 0;
        int32_t leftCol = 0;
        int32_t row = 0;
        int32_t col = 0;
    };
    [[nodiscard]] const std::list<SheetPosition>& SheetHistory() const { return history_; }
    [[nodiscard]] cuiSheet* CurrentSheet() const { return sheet_.get(); }
    // File > Export CSV: 1 every memory channel, 2 the shown memory block, 3 the scan edges,
    // 4 the TV and 5 the preset channels, to a file the user names.
    bool ExportCsv(int32_t list);
    // File > Import CSV, the same five lists: a file the user names replaces the channels its
    // rows name (or fills free ones) as one step; a file with any bad row changes nothing and
    // the message lists every bad row.
    bool ImportCsv(int32_t list);
    [[nodiscard]] cuiTree* Tree() const { return tree_.get(); }
    [[nodiscard]] cuiMenu* Menu() const { return menu_.get(); }
    [[nodiscard]] cuiToolBar* ToolBar() const { return toolBar_.get(); }
    [[nodiscard]] int32_t TreeChangeDelay() const { return treeDelayMs_; }
    [[nodiscard]] bool ApplicationActive() const { return applicationActive_; }

protected:
    virtual void OnEvent(const cmcEvent& event);
    // The factory state of a new document for the stored destination.
    virtual void BuildNewDocument(cmcEeprom&) {}
    // The sheet of a call's style ("St_Common", "St_ColCut", "St_CCBank"), not yet built; null
    // for a style without a sheet kind of its own, which gets the plain call sheet.
    [[nodiscard]] virtual std::unique_ptr<cuiSheet> CreateSheet(const std::string& style, cmcSheetHost& host,
                                                                const std::string& key, const cmcImageList* marks);
    // Preset TV channel tables: the receiver's own; none in the generic controller.
    [[nodiscard]] virtual bool HasPresetTvTables() const { return false; }
    virtual void LoadPresetTv(int32_t) {}
    // Voice memory, the receiver's own: its save question before the document or the program
    // goes, New emptying it, and the commands of the Voice menu.
    virtual platform::Answer QueryVoiceSave() { return platform::Answer::Yes; }
    virtual void ClearVoiceMemory() {}
    [[nodiscard]] virtual bool HasVoiceCommands() const { return false; }
    virtual void OpenSoundData() {}
    virtual void SaveSoundData() {}
    virtual void CloneReadSoundData() {}
    virtual void CloneWriteSoundData() {}
    // What the root node of the tree is called; empty keeps the definition's caption.
    [[nodiscard]] virtual std::string ReceiverName() const { return {}; }
    // The size the memory map and the program's own areas need; checked once the window exists.
    [[nodiscard]] virtual size_t RequiredImageSize() const { return 0; }

    [[nodiscard]] cmcFormPort* Form() const { return form_; }
    // Parts of the image derived from the rest, rebuilt after an undo or redo (event 39 and 27).
    void IgnoreInHistory(int32_t first, int32_t last) { edits_.Ignore(first, last); }

    // The clone commands of the Clone menu; the receiver's main object has them.
    [[nodiscard]] virtual bool HasCloneCommands() const { return false; }
    virtual void CloneRead() {}
    virtual void CloneWrite() {}
    virtual void CloneInformation() {}
    // Event 31: the new document of the stored destination replaces the document, untitled and
    // not modified.
    void StartNewDocument();
    // The document now holds what was read from the receiver: modified and untitled.
    void BecomeReadDocument();
    // The cell logic the builders and the tree work through.
    [[nodiscard]] cmcCellHandler& CommandLogic();

private:
    class OwnBindings;

    static void dispatch(void* context, const cmcEvent& event);
    void mainTick();
    void treeDelayTick();
    void selectionChangeRule();
    void enterSelectedNode();
    void refreshToolBar();
    void initialFolder();
    // The document is now this file: its name, its folder for the dialogs, first in the recent list.
    void becomeFile(const std::string& fileName);
    void afterDocumentReplaced();
    // The sheet a call text opens, made as ShowSheet makes it, on host; not built yet.
    [[nodiscard]] std::unique_ptr<cuiSheet> makeSheet(cmcSheetHost& host, const std::string& callText);
    [[nodiscard]] std::unique_ptr<cuiSheetPrinter> makePrinter(cmcPrintDevice& device);
    // The setup dialog's printer or the save dialog's PDF file, after the checks and messages
    // that come first; null when there is none.
    [[nodiscard]] std::unique_ptr<cmcPrintDevice> openPrintDevice(PrintTarget target);
    // The progress dialog over the disabled window, and a document on the device.
    bool startPrint(std::unique_ptr<cmcPrintDevice> device, PrintTarget target, bool all);
    // The preview window over the pages of these sheet calls (empty ones are skipped).
    void preview(const std::vector<std::string>& calls);
    void printTick();
    void endPrint();
    // The sheet call of tree node n, empty when the node calls none.
    [[nodiscard]] std::string nodeCall(int32_t node) const;
    void afterHistoryStep();
    // The list of a File > Export CSV or Import CSV item's argument (1..5).
    [[nodiscard]] std::optional<CsvRange> csvRange(int32_t list) const;

    // cmcTreeEvents
    void TreeSelectionChanged() override;
    void TreeExpansionChanged() override;
    // cmcFormEvents
    void FormShown() override;
    bool FormCloseQuery() override;
    void FormClosed() override;
    void ApplicationActivated(bool active) override;

    size_t imageSize_;
    std::unique_ptr<indCloneMan> cloneMan_;
    cmcEeprom current_;
    cmcEeprom saved_;
    cmcEeprom default_;
    cmcEeprom compare_;
    std::unique_ptr<indBankIndex> bankIndex_;
    cmcEditHistory edits_;
    bool modified_ = false;
    std::string fileName_;
    std::string currentFolder_;
    cmcFileDialogs* dialogs_ = nullptr;
    cmcVoiceDialogs* voiceDialogs_ = nullptr;
    cmcPrintServices* printServices_ = nullptr;
    // The print state while printing: the device, the printer over it with the margins, the
    // cancel flag and the page count, what is printed and the next tree node.
    struct PrintRun {
        std::unique_ptr<cmcPrintDevice> device;
        std::unique_ptr<cuiSheetPrinter> printer;
        PrintTarget target = PrintTarget::Printer;
        bool all = false;
        int32_t node = 0;
        bool inStep = false; // a sheet is printing: the run must outlive what it calls
        bool failed = false; // the device could not start the document
    };
    std::unique_ptr<PrintRun> print_;

    cmcFormPort* form_ = nullptr;
    std::unique_ptr<cmcCellHandler> logic_;
    std::unique_ptr<cuiMenu> menu_;
    std::unique_ptr<cuiToolBar> toolBar_;
    std::unique_ptr<cuiTree> tree_;
    std::unique_ptr<cuiSheet> sheet_;
    std::list<SheetPosition> history_;
    bool focusOnSheet_ = false;
    std::unique_ptr<cmcTick> warningTick_;
    std::unique_ptr<cmcTask> mainTask_;
    std::unique_ptr<cmcTask> treeDelay_;
    int32_t treeDelayMs_ = 200;
    bool applicationActive_ = false;
    bool closed_ = false;

    bool haveRecord_ = false;
    int recordKind_ = 0;
    std::array<uint8_t, kRecordSize> record_{};
};
