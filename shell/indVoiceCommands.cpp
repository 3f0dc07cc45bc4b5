/*
 * Voice menu commands and the indVoiceCloneHost callbacks over the voice memory memory_. Saving
 * runs ChooseTracks for the document's track count, then SaveTrack for each chosen track, each
 * asking for a file that no other track already uses. Opening edits a file list and then calls
 * tracksChanged, which writes the track directory into the current image, announces
 * EvImageReplaced and lets the main window check for changes. File names are compared in their
 * full form, and the current folder follows the last file saved or the first file opened.
 */
#include "shell/indVoiceCommands.h"

#include "base/cmcEvMan.h"
#include "platform/TextCodec.h"
#include "shell/BusyCursor.h"
#include "shell/cmcFileDialogs.h"
#include "shell/cmcVoiceDialogs.h"
#include "shell/cuiMain.h"
#include "text/cmcGTex.h"
#include "voice/indIcfFile.h"
#include "voice/indSoundFileList.h"

#include <filesystem>

namespace {

std::string fullPath(const std::string& name)
{
    std::error_code error;
    // absolute, then weakly_canonical, so "a/../b.wav" and "./b.wav" compare equal; on any error
    // the name is returned as given.
    std::filesystem::path path = std::filesystem::weakly_canonical(std::filesystem::absolute(name, error), error);
    return error ? name : path.string();
}

cmcFileDialogs::Request soundFileRequest(const std::string& folder)
{
    cmcFileDialogs::Request request;
    request.folder = folder;
    request.defaultExtension = GText("GI_Sys_Dialog_FOpen_SoundData", 0);
    request.filter = GText("GI_Sys_Dialog_FOpen_SoundData", 1);
    return request;
}

} // namespace

// main_, memory_ and clone_ are built in declaration order, so memory_ exists before clone_
// receives this object as its host.
indVoiceCommands::indVoiceCommands(cuiMain& main, indCloneMan& manager) : main_(main), clone_(manager, *this) {}

cmcEeprom& indVoiceCommands::Document() { return main_.CurrentImage(); }

void indVoiceCommands::CommitEdit() { EvMan().Send(cuiMain::EvCommitEdit); }

void indVoiceCommands::tracksChanged()
{
    // The directory goes into the image before EvImageReplaced, so sheets redrawn by the event
    // already read the new track table.
    memory_.ApplyDirectory(main_.CurrentImage());
    EvMan().Send(cuiMain::EvImageReplaced);
    main_.ModifiedCheck();
}

void indVoiceCommands::Clear() { memory_.Clear(); }

std::string indVoiceCommands::TrackName(int track) const
{
    // An out-of-range track gives an empty name.
    if (track < 0 || track >= indVoiceMemory::kTracks)
        return {};
    return platform::fileNameToText(indVoiceMemory::DisplayName(memory_.Slots()[size_t(track)].name));
}

std::vector<int> indVoiceCommands::ChooseTracks(Selection mode, int tracks)
{
    // The selection is cleared first, so without voice dialogs it stays empty and the empty result
    // means nothing was chosen.
    memory_.Selection().clear();
    cmcVoiceDialogs* dialogs = main_.VoiceDialogs();
    if (!dialogs)
        return {};
    std::vector<cmcVoiceDialogs::Row> rows;
    // At most kTracks rows are offered, even when tracks is larger.
    for (int t = 0; t < tracks && t < indVoiceMemory::kTracks; ++t)
        rows.push_back(indVoiceMemory::ColumnTexts(memory_.Slots()[size_t(t)]));
    memory_.Selection() = dialogs->AskTracks(mode, rows);
    return memory_.Selection();
}

bool indVoiceCommands::usedByAnotherTrack(const std::string& file, int track) const
{
    for (int t = 0; t < indVoiceMemory::kTracks; ++t) {
        const std::string& name = memory_.Slots()[size_t(t)].name;
        // file is already a full path; empty slot names and the track itself are skipped.
        if (t != track && !name.empty() && fullPath(name) == file)
            return true;
    }
    return false;
}

bool indVoiceCommands::SaveTrack(int track)
{
    cmcFileDialogs* dialogs = main_.FileDialogs();
    if (!dialogs || track < 0 || track >= indVoiceMemory::kTracks)
        return false;
    cmcFileDialogs::Request request = soundFileRequest(main_.CurrentFolder());
    const std::string& name = memory_.Slots()[size_t(track)].name;
    // An unnamed track suggests "Track" with its 1-based number, so track 0 offers "Track1"; a
    // named one offers its stored file name without folder.
    request.fileName =
        name.empty() ? "Track" + std::to_string(track + 1) : std::filesystem::path(name).filename().string();
    for (;;) {
        std::optional<std::string> chosen = dialogs->AskSaveFile(request);
        if (!chosen)
            return false;
        std::string file = fullPath(*chosen);
        // Two tracks kept in one file: the file would hold only the one saved last.
        if (usedByAnotherTrack(file, track)) {
            platform::showMessage(GTextBlock("GI_Mess_Rec_FileErr_SaveName"), GText("GI_Sys_AppTitle", 0),
                                  platform::Icon::Exclamation);
            // The dialog reopens with the refused file name filled in.
            request.fileName = std::filesystem::path(file).filename().string();
            continue;
        }
        int code = indIcfFile::kOk;
        {
            // The busy cursor lasts only for the write itself.
            BusyCursor busy(dialogs);
            code = memory_.SaveTrack(track, main_.CurrentImage(), file);
        }
        // A failed write returns false without changing the current folder.
        if (code != indIcfFile::kOk)
            return false;
        main_.SetCurrentFolder(std::filesystem::path(file).parent_path().string());
        // The voice sheet shows the track's new name.
        EvMan().Send(cuiMain::EvImageReplaced);
        return true;
    }
}

bool indVoiceCommands::SaveSoundData()
{
    std::vector<int> chosen = ChooseTracks(Selection::Save, VoiceTrackCount(main_.CurrentImage()));
    // A track whose dialog was cancelled or whose file failed is left; the others still save.
    for (int track : chosen)
        SaveTrack(track);
    // True whenever tracks were chosen, even if every save was cancelled or failed.
    return !chosen.empty();
}

bool indVoiceCommands::OpenSoundData()
{
    cmcVoiceDialogs* dialogs = main_.VoiceDialogs();
    if (!dialogs)
        return false;
    // Loading replaces every track: those that exist nowhere else are offered first, and once
    // saved they are listed with the rest.
    if (QuerySave() == platform::Answer::Cancel)
        return false;
    indSoundFileList list(memory_);
    auto askFiles = [this] {
        cmcFileDialogs* files = main_.FileDialogs();
        if (!files)
            return std::vector<std::string>{};
        std::vector<std::string> chosen = files->AskOpenFiles(soundFileRequest(main_.CurrentFolder()));
        // The first chosen file's folder becomes the current folder.
        if (!chosen.empty())
            main_.SetCurrentFolder(std::filesystem::path(chosen.front()).parent_path().string());
        return chosen;
    };
    if (!dialogs->EditFileList(list, askFiles))
        return false;
    tracksChanged();
    return true;
}

platform::Answer indVoiceCommands::QuerySave()
{
    // OfferUnsaved returning false maps to Cancel; this never answers No.
    return indVoiceClone::OfferUnsaved(*this) ? platform::Answer::Yes : platform::Answer::Cancel;
}
