#pragma once

#include "markup/cmcEditorWindow.h"

#include <cstdint>
#include <string>

class cmcCellObj;
class cmcEeprom;

// What the cell logic asks of the main window controller: the document image, the commands
// of the menu bar and toolbar, showing a sheet, the record clipboard and the after-edit
// bookkeeping. The controller implements it and installs itself with SetMainOps; tools and
// tests install their own. A command the controller cannot carry out yet reports itself
// unavailable, and its menu item and button show disabled.
class cmcMainOps {
public:
    enum class Command {
        FileNew, FileOpen, FileSave, FileSaveAs, FileOpenSoundData, FileSaveSoundData,
        FilePrintCurrent, FilePrintAll, FileRecent, FileExit,
        ViewFontSize, ViewToolBar,
        PortCom, PortUsb, ComSpeed,
        CloneRead, CloneWrite, CloneReadSoundData, CloneWriteSoundData, CloneInfo, CloneAdj,
        PresetTv, HelpAbout, HelpContents,
        EditUndo, EditRedo,
        OptionBackup, OptionVerify,
    };

    virtual ~cmcMainOps() = default;

    // The document: the current image, and the voice image once voice memory exists.
    [[nodiscard]] virtual cmcEeprom& CurrentImage() = 0;
    // The new-document image of the destination: band defaults for a channel's first frequency
    // and the contents of a cleared row.
    [[nodiscard]] virtual cmcEeprom& DefaultImage() = 0;

    [[nodiscard]] virtual bool IsAvailable(Command command) const = 0;
    // The Enter of a menu item or toolbar button bound to the command, with its argument.
    virtual void Run(Command command, int32_t argument) = 0;
    virtual void ShowSheet(const std::string& callText) = 0;
    // True when a sheet is shown and it is not marked "(NoPrint)".
    [[nodiscard]] virtual bool CurrentSheetPrintable() const = 0;
    // The help page of a cell (the cell a popup menu's "Help" was chosen on); nothing where the
    // controller has no help.
    virtual void ShowHelp(const cmcCellObj&) {}

    // Runs after every command the cell logic handles (sets the modified flag when the image
    // differs from the saved one), and after every edit (warning marks 250 ms later).
    virtual void ModifiedCheck() = 0;
    virtual void ScheduleWarningRefresh() = 0;

    // Opens a value editor's window over the edited cell; false where there are no windows.
    virtual bool OpenEditorWindow(const cmcEditorWindowRequest&) { return false; }

    // One channel record of 108 bytes with its kind; Get fails when the stored kind differs.
    virtual void PutRecord(int kind, const uint8_t* record) = 0;
    virtual bool GetRecord(int kind, uint8_t* record) const = 0;
    [[nodiscard]] virtual bool HasRecord(int kind) const = 0;
};

cmcMainOps& MainOps();
void SetMainOps(cmcMainOps* ops);
[[nodiscard]] bool HasMainOps();
