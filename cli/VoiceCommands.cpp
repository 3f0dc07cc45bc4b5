// pelrun-cli voice read and voice write: the desktop program's Voice > Read and Voice > Write
// without a window. They run the same voice flows on the clone manager (with the memory flows' check of
// the receiver's information); this file stands in for the track selection and file dialogs.
#include "cli/Command.h"

#include "cli/CliClone.h"

#include "cells/VoiceTrack.h"
#include "image/CloneMap.h"
#include "platform/TextCodec.h"
#include "text/cmcGTex.h"
#include "voice/indIcfFile.h"
#include "voice/indVoiceClone.h"

#include <QCoreApplication>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

using namespace cliclone;
using VoiceOutcome = indVoiceCloneHost::Outcome;

// Ctrl+C while a command runs: counted here, acted on from the event loop.
volatile std::sig_atomic_t g_interrupts = 0;
void onInterrupt(int) { g_interrupts = g_interrupts + 1; }

class InterruptGuard {
public:
    InterruptGuard()
    {
        g_interrupts = 0;
        struct sigaction action {};
        action.sa_handler = &onInterrupt;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &previous_);
    }
    ~InterruptGuard() { ::sigaction(SIGINT, &previous_, nullptr); }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    struct sigaction previous_ {};
};

// The track selection and the save questions of the desktop program, answered from the command
// line: a read takes the tracks of --tracks (all when none are given), a write every loaded one.
class CliVoiceHost final : public indVoiceCloneHost {
public:
    CliVoiceHost(cmcEeprom& document, std::unique_ptr<indVoiceMemory> voice, std::vector<int> wanted)
        : document_(document), voice_(std::move(voice)), wanted_(std::move(wanted))
    {
    }

    cmcEeprom& Document() override { return document_; }
    indVoiceMemory& Voice() override { return *voice_; }
    std::vector<int> ChooseTracks(Selection mode, int tracks) override
    {
        offered = tracks;
        std::vector<int> chosen;
        if (stopped)
            return chosen;
        if (mode == Selection::Read && !wanted_.empty()) {
            for (int track : wanted_)
                if (track <= tracks)
                    chosen.push_back(track - 1);
            // Asking for a track that is not there reads none rather than fewer.
            if (chosen.size() != wanted_.size())
                chosen.clear();
            return chosen;
        }
        for (int t = 0; t < tracks; ++t)
            chosen.push_back(t);
        return chosen;
    }
    // The document of a command line starts without tracks: nothing is ever unsaved.
    bool SaveTrack(int) override { return false; }
    void Finished(Command, Outcome o) override { outcome = o; }

    std::optional<Outcome> outcome;
    int offered = -1;
    bool stopped = false; // Ctrl+C came before the tracks were chosen

private:
    cmcEeprom& document_;
    std::unique_ptr<indVoiceMemory> voice_;
    std::vector<int> wanted_;
};

// Runs a voice command to its end. Ctrl+C stops a read at once; a write that has begun to send
// sound data says what stopping it means and stops at a second Ctrl+C. True when stopped so.
bool runVoice(indCloneMan& manager, CliVoiceHost& host, bool& dataSent)
{
    InterruptGuard guard;
    int seen = 0;
    bool stopping = false;
    bool warned = false;
    bool confirmed = false;
    bool cancelled = false;
    while (!host.outcome) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (g_interrupts != seen) {
            seen = g_interrupts;
            stopping = true;
            host.stopped = true;
            confirmed = warned;
        }
        if (!stopping || !manager.CanCancel())
            continue;
        bool sent = manager.Progress().done > 0;
        std::string warning = manager.CancelWarning();
        if (!warning.empty() && sent && !confirmed) {
            if (!warned)
                std::fprintf(stderr, "\n%s\nPress Ctrl+C again to stop anyway.\n", platform::toUtf8(warning).c_str());
            warned = true;
            stopping = false;
            continue;
        }
        dataSent = sent;
        cancelled = manager.Cancel() || cancelled;
        stopping = false;
    }
    return cancelled || host.stopped;
}

// The document a voice command works on: no tracks, and the clone format signature, which a
// write sends along with the track table.
void prepareDocument(cmcEeprom& document)
{
    WriteVoiceDirectory(document, {});
    document.Write(clonemap::kFormatTagAddress, reinterpret_cast<const uint8_t*>(clonemap::kFormatTag.data()),
                   int32_t(clonemap::kFormatTag.size()));
}

int runRead(const std::vector<std::string>& args)
{
    const char* name = "pelrun-cli voice read";
    Options options;
    if (!Parse(name, args, {.output = true, .tracks = true}, options))
        return kUsage;
    if (!options.files.empty()) {
        std::fprintf(stderr, "%s: unexpected argument %s (see --help)\n", name, options.files[0].c_str());
        return kUsage;
    }
    std::filesystem::path folder(options.output.empty() ? std::string(".") : options.output);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error)) {
        std::fprintf(stderr, "%s: %s is not a folder that can be made\n", name, folder.string().c_str());
        return kFailed;
    }

    CliClone clone(options, {});
    prepareDocument(clone.Host().Document());
    CliVoiceHost host(clone.Host().Document(), std::make_unique<indVoiceMemory>(), options.tracks);
    indVoiceClone flows(clone.Manager(), host);
    if (!flows.Read())
        return kFailed;
    bool sent = false;
    bool stopped = runVoice(clone.Manager(), host, sent);
    if (*host.outcome != VoiceOutcome::Done) {
        auto missing = std::find_if(options.tracks.begin(), options.tracks.end(),
                                    [&host](int track) { return track > host.offered; });
        if (stopped) {
            std::fprintf(stderr, "Stopped: nothing was saved.\n");
        } else if (*host.outcome != VoiceOutcome::Cancelled) {
            // The clone error has been shown.
        } else if (host.offered == 0) {
            std::fprintf(stderr, "The receiver holds no voice tracks: nothing was saved.\n");
            return kSuccess;
        } else if (missing != options.tracks.end()) {
            std::fprintf(stderr, "%s: the receiver holds %d track%s: there is no track %d\n", name, host.offered,
                         host.offered == 1 ? "" : "s", *missing);
        } else {
            std::fprintf(stderr, "%s: the receiver's tracks changed while they were chosen; nothing was read\n",
                         name);
        }
        return kFailed;
    }

    // The tracks read lie back to back now, as the compacted table lists them; a track that
    // the receiver's table gives no sectors was not read.
    std::vector<int> chosen = options.tracks;
    if (chosen.empty())
        for (int t = 1; t <= host.offered; ++t)
            chosen.push_back(t);
    VoiceEnds ends{};
    if (const auto& info = clone.Flows().ReceiverInfo())
        for (int t = 0; t < indVoiceMemory::kTracks; ++t)
            ends[size_t(t)] = info->VoiceTrackEnd(t);
    int saved = 0;
    for (int track : chosen) {
        if (voiceclone::SectorCount(ends, track - 1) == 0) {
            std::fprintf(stderr, "%s: track %d holds no sound on the receiver: not saved\n", name, track);
            continue;
        }
        std::string leaf = "Track" + std::to_string(track) + ".icw";
        std::string file = options.output.empty() ? leaf : (folder / leaf).string();
        if (host.Voice().SaveTrack(saved++, host.Document(), file) != indIcfFile::kOk)
            return kFailed;
        std::printf("%s\n", file.c_str());
    }
    return kSuccess;
}

int runWrite(const std::vector<std::string>& args)
{
    const char* name = "pelrun-cli voice write";
    Options options;
    if (!Parse(name, args, {.yes = true}, options))
        return kUsage;
    if (options.files.empty()) {
        std::fprintf(stderr, "%s: FILE.icw is missing (see --help)\n", name);
        return kUsage;
    }

    // Loaded as the file list's OK loads them: the limits first, then every file in order.
    auto voice = std::make_unique<indVoiceMemory>();
    {
        CliSession loading;
        uint64_t total = 0;
        bool bad = false;
        for (const std::string& file : options.files) {
            uint8_t quality = 0;
            uint32_t size = 0;
            if (indIcfFile().CheckHeader(file, quality, size) != indIcfFile::kOk) {
                std::fprintf(stderr, "%s: %s\n", file.c_str(), loading.TakeShown().c_str());
                bad = true;
            }
            total += size;
        }
        if (bad)
            return kFailed;
        if (options.files.size() > size_t(indVoiceMemory::kTracks)) {
            std::fprintf(stderr, "%s\n", platform::toUtf8(GTextBlock("GI_Mess_Rec_FileErr_Num")).c_str());
            return kFailed;
        }
        if (total > uint64_t(indVoiceMemory::kImageSize)) {
            std::fprintf(stderr, "%s\n", platform::toUtf8(GTextBlock("GI_Mess_Rec_FileErr_Size")).c_str());
            return kFailed;
        }
        size_t failed = 0;
        if (voice->LoadFiles(options.files, &failed) != indIcfFile::kOk) {
            std::fprintf(stderr, "%s: %s\n", options.files[failed].c_str(), loading.TakeShown().c_str());
            return kFailed;
        }
    }

    CliClone clone(options, {});
    prepareDocument(clone.Host().Document());
    voice->ApplyDirectory(clone.Host().Document());
    CliVoiceHost host(clone.Host().Document(), std::move(voice), {});
    indVoiceClone flows(clone.Manager(), host);
    if (!flows.Write())
        return kFailed;
    bool sent = false;
    bool stopped = runVoice(clone.Manager(), host, sent);
    if (*host.outcome == VoiceOutcome::Done)
        return kSuccess;
    if (stopped)
        std::fprintf(stderr, sent ? "Stopped: the receiver's sound memory is left incomplete.\n"
                                  : "Stopped: nothing was written.\n");
    return kFailed;
}

int run(const std::vector<std::string>& args)
{
    if (args.empty()) {
        std::fprintf(stderr, "pelrun-cli voice: read or write? (see --help)\n");
        return kUsage;
    }
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "read")
        return runRead(rest);
    if (args[0] == "write")
        return runWrite(rest);
    std::fprintf(stderr, "pelrun-cli voice: unknown command '%s' (see --help)\n", args[0].c_str());
    return kUsage;
}

const char kHelp[] =
    "Usage: pelrun-cli voice read [--port N] [--destination D] [--tracks 1,3] [-o DIR]\n"
    "       pelrun-cli voice write [--port N] [--destination D] [--yes] FILE.icw...\n\n"
    "voice read does what Voice > Read does and saves each track read as\n"
    "DIR/TrackN.icw (N the receiver's track number; DIR is made when missing, the current\n"
    "folder when not given), replacing a file of that name, and prints the file names.\n"
    "--tracks chooses tracks by number; without it every track is read.\n\n"
    "voice write loads the sound data files in order, as Voice > Open... does, and does\n"
    "what Voice > Write does with all of them: the receiver's sound memory\n"
    "then holds these tracks, back to back from its start. --yes answers the confirmation;\n"
    "without it a terminal asks, anything else declines.\n\n"
    "Ctrl+C stops a read; nothing is saved. A write asks for a second Ctrl+C, as stopping\n"
    "it leaves the receiver's sound memory incomplete.\n\n"
    "The COM port is --port N (1 to 256), else the one stored by the desktop program.\n"
    "The receiver must have the destination of --destination D (0 to 15), else the one\n"
    "stored by the desktop program's Initial Setup; with neither, any is taken. Messages\n"
    "are the desktop program's, on standard error; on a terminal a progress line shows\n"
    "each phase and, for the sound data, the time remaining.\n\n"
    "Exit status: 0 success, 1 a file or clone error (or stopped, or not confirmed),\n"
    "2 wrong usage.\n";

const CliRegistration registration{
    CliCommand{"voice", "read voice tracks into sound data files, or write such files", kHelp, run}};

} // namespace
