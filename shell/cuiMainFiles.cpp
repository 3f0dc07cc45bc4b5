// The main window's file commands: New, Open, Save, Save As, the save-changes question, the
// modified flag, the title and the folder the file dialogs start in.
#include "shell/cuiMain.h"

#include "base/Environ.h"
#include "base/cmcEvMan.h"
#include "base/indEnviron.h"
#include "cells/ChannelCsv.h"
#include "cells/ChannelCsvImport.h"
#include "cells/ReceiverSheets.h"
#include "cells/indBankIndex.h"
#include "cells/indDestination.h"
#include "image/CloneMap.h"
#include "image/cmcIcfFile.h"
#include "markup/cuiMenu.h"
#include "markup/cuiSheet.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"
#include "shell/BusyCursor.h"
#include "shell/cmcFileDialogs.h"
#include "shell/indMain.h"
#include "text/cmcGTex.h"

#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>

namespace {

// Returns the text after the last '/', or the whole path when it has none: "docs/a.icf" gives
// "a.icf" and "a.icf" stays "a.icf".
std::string filePart(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Returns the text before the last '/': "/x/y.icf" gives "/x", "/y.icf" gives "/" so the root
// stays a folder, and a name with no slash gives an empty string.
std::string folderPart(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A name typed on the command line or kept from an earlier run may be relative; the document,
// the recent list and the "same file" test work with full paths.
std::string absolutePath(const std::string& name)
{
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(name), error);
    // If absolute() fails, the name is kept as typed; otherwise it is normalized by text alone, so
    // "a/../b.icf" becomes the working folder plus "b.icf" without any look at the disk.
    return error ? name : path.lexically_normal().string();
}

bool sameIgnoringCase(const std::string& a, const std::string& b)
{
    // The four-iterator std::equal also requires equal lengths; only ASCII A to Z are folded,
    // every other byte must match exactly.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

std::string asOverlayText(const std::string& fileName) { return platform::fileNameToText(fileName); }
std::string asFileName(const std::string& overlayText) { return platform::textToFileName(overlayText); }

// Only the first occurrence is replaced; if the placeholder is absent the text comes back
// unchanged.
std::string replaceFirst(std::string text, const std::string& placeholder, const std::string& value)
{
    if (size_t at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), value);
    return text;
}

} // namespace

// Tries the folder kept in the environment, then the user's documents folder, then the process's
// working folder, each only when the step before gave an empty string; a failing current_path
// leaves it empty.
void cuiMain::initialFolder()
{
    currentFolder_ = Environ().CurrentDirectory;
    if (currentFolder_.empty())
        currentFolder_ = QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                             .toStdString();
    if (currentFolder_.empty()) {
        std::error_code error;
        currentFolder_ = std::filesystem::current_path(error).string();
    }
}

// Writing it into the environment too makes the next run start its dialogs in the same folder.
void cuiMain::SetCurrentFolder(const std::string& folder)
{
    currentFolder_ = folder;
    Environ().CurrentDirectory = currentFolder_;
}

// The folder is taken from the file name, so the next dialog opens where this file lies; the name
// goes to the front of the recent list.
void cuiMain::becomeFile(const std::string& fileName)
{
    SetCurrentFolder(folderPart(fileName));
    Environ().Recent.AddToFront(fileName);
    fileName_ = fileName;
}

// With no file, builds a full path from the current folder and the default name, adding '/' only
// when missing: "/home/u" gives "/home/u/" plus the name, and an empty folder gives "/" plus the
// name.
std::string cuiMain::DisplayName() const
{
    if (!fileName_.empty())
        return fileName_;
    std::string folder = currentFolder_;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + asFileName(GText("GI_Mess_FileSave_Name", 0));
}

void cuiMain::UpdateTitle()
{
    if (!form_)
        return;
    std::string name = fileName_.empty() ? GText("GI_Mess_FileSave_Name", 0) : asOverlayText(filePart(fileName_));
    form_->SetTitle(name + " - " + GText("GI_Sys_AppTitle", 0));
}

void cuiMain::MarkModified()
{
    modified_ = true;
    UpdateTitle();
}

// Copies the current image into saved_ as the new baseline before clearing the flag.
void cuiMain::MarkSaved()
{
    saved_.Assign(current_);
    modified_ = false;
    UpdateTitle();
}

// Commits the pending edit and rechecks the flag; an unmodified document answers Yes without a
// question. Yes saves first and a failed or cancelled save becomes Cancel; any answer other than
// Yes or No also becomes Cancel, so callers only test for Cancel.
platform::Answer cuiMain::QuerySave(SaveQuery query)
{
    EvMan().Send(EvCommitEdit);
    // An edit committed just now counts even before the cell logic looked at it.
    ModifiedCheck();
    std::string question = query == SaveQuery::Another
                               ? GText("GI_Mess_Confirm_WriteAnother", 0)
                               : replaceFirst(GText("GI_Mess_Confirm_WriteFile", 0), "%s",
                                              asOverlayText(filePart(DisplayName())));
    if (!modified_)
        return platform::Answer::Yes;
    platform::Answer answer = platform::showMessage(question, GText("GI_Sys_AppTitle", 0), platform::Icon::Exclamation,
                                                    platform::Buttons::YesNoCancel);
    if (answer != platform::Answer::Yes && answer != platform::Answer::No)
        return platform::Answer::Cancel;
    if (answer == platform::Answer::Yes) {
        // Reads as (no file or Another) ? SaveAs() : Save(...): without a name, or when the same
        // file is about to be reread, a new name must be chosen.
        bool saved = fileName_.empty() || query == SaveQuery::Another ? SaveAs() : Save(DisplayName());
        if (!saved)
            return platform::Answer::Cancel;
    }
    return answer;
}

// Both the document and the voice memory questions must pass before anything is replaced; the
// default image then becomes the saved baseline and the name is cleared.
bool cuiMain::FileNew()
{
    if (QuerySave(SaveQuery::Document) == platform::Answer::Cancel)
        return false;
    if (QueryVoiceSave() == platform::Answer::Cancel)
        return false;
    current_.Assign(default_);
    MarkSaved();
    fileName_.clear();
    UpdateTitle();
    ClearVoiceMemory();
    afterDocumentReplaced();
    return true;
}

// The pending edit is committed before the dialog; a missing dialog service or a cancelled dialog
// returns false.
bool cuiMain::OpenDialog()
{
    EvMan().Send(EvCommitEdit);
    if (!dialogs_)
        return false;
    cmcFileDialogs::Request request;
    request.folder = currentFolder_;
    request.defaultExtension = GText("GI_Sys_Dialog_FOpen", 0);
    request.filter = GText("GI_Sys_Dialog_FOpen", 1);
    std::optional<std::string> chosen = dialogs_->AskOpenFile(request);
    return chosen && Open(*chosen);
}

bool cuiMain::Open(const std::string& name)
{
    if (name.empty())
        return false;
    std::string file = absolutePath(name);
    // Reading the document's own file again: its changes can only be kept under another name.
    SaveQuery query = sameIgnoringCase(file, DisplayName()) ? SaveQuery::Another : SaveQuery::Document;
    if (QuerySave(query) == platform::Answer::Cancel)
        return false;

    // The buffer gets the current image's size before reading; a failed read returns before
    // becomeFile, so the document, its name and its folder stay as they were.
    cmcEeprom loaded;
    loaded.SetSize(current_.GetSize());
    {
        BusyCursor busy(dialogs_);
        if (clonemap::ReadChecked(file, loaded) != cmcIcfFile::kOk)
            return false;
        becomeFile(file);
        current_.Assign(loaded);
        // The destination fix-up happens before MarkSaved, so it belongs to the loaded baseline
        // and does not mark the document modified.
        ApplyDestination(current_);
        MarkSaved();
    }
    afterDocumentReplaced();
    return true;
}

// Suggests the current file part, or the default name, in the current folder; Save does the
// writing and all its checks.
bool cuiMain::SaveAs()
{
    if (!dialogs_)
        return false;
    cmcFileDialogs::Request request;
    request.folder = currentFolder_;
    request.fileName = filePart(DisplayName());
    request.defaultExtension = GText("GI_Sys_Dialog_FOpen", 0);
    request.filter = GText("GI_Sys_Dialog_FOpen", 1);
    std::optional<std::string> chosen = dialogs_->AskSaveFile(request);
    return chosen && Save(*chosen);
}

// Maps a menu list number to a range: 1 is the default range, 2 one memory block, 3 to 5 the named
// lists; any other number gives nullopt and makes export and import return false.
std::optional<CsvRange> cuiMain::csvRange(int32_t list) const
{
    CsvRange range;
    switch (list) {
    case 1: break;
    case 2: {
        // The block of the shown memory sheet; without one, every memory channel.
        cuiSheet* sheet = CurrentSheet();
        if (sheet && sheet->SheetKey() == "GI_Sheet_MemoryCH")
            range.block = std::clamp(SheetParameterNumber(sheet->Parameters(), 1) / 100, 0, 9);
        break;
    }
    case 3: range.list = CsvList::ScanEdges; break;
    case 4: range.list = CsvList::Tv; break;
    case 5: range.list = CsvList::Preset; break;
    default: return std::nullopt;
    }
    return range;
}

bool cuiMain::ExportCsv(int32_t list)
{
    std::optional<CsvRange> range = csvRange(list);
    if (!range || !dialogs_)
        return false;
    EvMan().Send(EvCommitEdit);
    cmcFileDialogs::Request request;
    request.folder = currentFolder_;
    std::string name = filePart(DisplayName());
    // "mem.icf" becomes "mem.csv"; with no dot rfind gives npos, substr keeps the whole name and
    // "mem" becomes "mem.csv".
    request.fileName = name.substr(0, name.rfind('.')) + ".csv";
    request.defaultExtension = GText("GI_Sys_Dialog_FCsv", 0);
    request.filter = GText("GI_Sys_Dialog_FCsv", 1);
    std::optional<std::string> chosen = dialogs_->AskSaveFile(request);
    if (!chosen)
        return false;
    // The destination the sheets show the document for, as set up in this run.
    std::string text = ExportChannelCsv(current_, indDestination::FromSettings().Code(), *range);
    // A write failure shows the file-open message and returns false; the export only read
    // current_.
    if (!WriteCsvFile(*chosen, text)) {
        platform::showMessage(GText("GI_Mess_FileErr_Headline", 0) + "\n\n" + GText("GI_Mess_FileErr_FileOpen", 0),
                              GText("GI_Sys_AppTitle", 0), platform::Icon::Exclamation);
        return false;
    }
    return true;
}

// Reads the chosen file under a busy cursor and merges it into the current image, with the default
// image and the destination's code, receiver expansion and inhibit setting; problems or zero
// channels end with a message and false.
bool cuiMain::ImportCsv(int32_t list)
{
    std::optional<CsvRange> range = csvRange(list);
    if (!range || !dialogs_)
        return false;
    EvMan().Send(EvCommitEdit);
    cmcFileDialogs::Request request;
    request.folder = currentFolder_;
    request.defaultExtension = GText("GI_Sys_Dialog_FCsv", 0);
    request.filter = GText("GI_Sys_Dialog_FCsv", 1);
    std::optional<std::string> chosen = dialogs_->AskOpenFile(request);
    if (!chosen)
        return false;
    const std::string caption = GText("GI_Sys_AppTitle", 0);
    auto tell = [&](const std::string& text) {
        platform::showMessage(text, caption, platform::Icon::Exclamation);
        return false;
    };

    std::string text;
    CsvImport imported;
    {
        BusyCursor busy(dialogs_);
        switch (ReadCsvFile(*chosen, text)) {
        case CsvFileRead::CannotOpen:
            return tell(GText("GI_Mess_FileErr_Headline", 0) + "\n\n" + GText("GI_Mess_FileErr_FileOpen", 0));
        case CsvFileRead::TooLarge: return tell(GText("GI_AppMess_Csv_Import", 5));
        case CsvFileRead::Ok: break;
        }
        const indDestination destination = indDestination::FromSettings();
        imported = ImportChannelCsv(text, current_, default_,
                                    {destination.Code(), destination.RxExpansion(), destination.FccInhibit()}, *range);
    }
    if (!imported.Ok()) {
        // The first lines in the box, every one behind its details button.
        constexpr size_t kShown = 12;
        platform::MessageRequest box{GText("GI_AppMess_Csv_Import", 0) + "\n", caption, platform::Icon::Exclamation,
                                     platform::Buttons::Ok, std::nullopt, {}};
        std::string all;
        // Every problem line goes into the details text, the first twelve also into the box
        // itself.
        for (size_t i = 0; i < imported.problems.size(); ++i) {
            std::string line = platform::fromQString(QString::fromStdString(CsvProblemText(imported.problems[i])));
            all += line + "\n";
            if (i < kShown)
                box.text += "\n" + line;
        }
        // With 15 problems, 12 lines are shown and "%d" in the follow-up text becomes 3; the
        // details button is attached only when lines were left out.
        if (imported.problems.size() > kShown) {
            const std::string more = GText("GI_AppMess_Csv_Import", 3);
            const size_t at = more.find("%d");
            box.text += "\n" + (at == std::string::npos ? more
                                                         : more.substr(0, at) +
                                                               std::to_string(imported.problems.size() - kShown) +
                                                               more.substr(at + 2));
            box.details = all;
        }
        platform::showMessage(box);
        return false;
    }
    if (imported.channels == 0)
        return tell(GText("GI_AppMess_Csv_Import", 4));
    // The whole import is one change of the document: one step to undo.
    EvMan().Send(bankindex::kChannelDataChanged);
    EvMan().Send(EvImageReplaced);
    // The flag is rechecked after the change events, so the title shows the import as a
    // modification.
    ModifiedCheck();
    ScheduleWarningRefresh();
    if (menu_)
        menu_->RefreshStates();
    return true;
}

// Save commits any pending cell edit before the empty-name check, so even a refused save does not
// lose the typed value.
bool cuiMain::Save(const std::string& name)
{
    EvMan().Send(EvCommitEdit);
    if (name.empty())
        return false;
    std::string file = absolutePath(name);
    // Edits not yet in the history become a step before the fix-up.
    ModifiedCheck();
    // A failed save leaves the document as it was: its bytes (the fix-up is undone), its
    // modified flag and its name.
    cmcEeprom before;
    before.SetSize(current_.GetSize());
    before.Assign(current_);
    // The destination fix-up changes current_ in place before writing; before holds the bytes to
    // restore.
    ApplyDestination(current_);
    {
        BusyCursor busy(dialogs_);
        if (clonemap::WriteFile(file, current_) != cmcIcfFile::kOk) {
            // The image is restored and announced only when the fix-up changed something, so an
            // unchanged image sends no event.
            if (!current_.IsSame(before)) {
                current_.Assign(before);
                EvMan().Send(EvImageReplaced);
            }
            return false;
        }
    }
    // The fix-up of a save that was written is a step of its own.
    edits_.Record(current_);
    // Only after a successful write do the name, folder and recent list switch to the saved file.
    becomeFile(file);
    MarkSaved();
    if (menu_)
        menu_->RefreshStates();
    return true;
}

// Unlike FileNew this asks no question and keeps the voice memory; the freshly built default image
// becomes the saved baseline.
void cuiMain::StartNewDocument()
{
    BuildNewDocument(default_);
    current_.Assign(default_);
    MarkSaved();
    fileName_.clear();
    UpdateTitle();
    afterDocumentReplaced();
}

// Keeps the image as it stands but drops the name, so the next save asks for one, and marks it
// modified so closing asks first.
void cuiMain::BecomeReadDocument()
{
    fileName_.clear();
    MarkModified();
    afterDocumentReplaced();
}

// The new document is shown from the start: the sheet is closed and the main task shows the
// tree's selected sheet again on its next tick.
void cuiMain::afterDocumentReplaced()
{
    // History is cleared before the replacement is announced, then menus and warning marks are
    // refreshed for the new content.
    ResetHistory();
    RememberAndCloseSheet();
    EvMan().Send(EvImageReplaced);
    if (menu_)
        menu_->RefreshStates();
    RefreshWarningMarks();
}
