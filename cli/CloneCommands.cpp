// pelrun-cli info, read and write: the desktop program's clone commands without a window. They
// run the same clone manager and memory clone flows (cli/CliClone.h).
#include "cli/Command.h"

#include "cli/CliClone.h"

#include "cells/indDestination.h"
#include "image/CloneMap.h"
#include "shell/indMain.h"

#include <cstdio>

namespace {

using namespace cliclone;

// Lists each track whose end is not 0xFFFF, numbered from 1, with its end in four hex digits. For
// example: "2: 1 (ends at 0400), 3 (ends at 1A00)". When every track is skipped, it returns
// "none".
std::string voiceTracks(const indReceiverInfo& info)
{
    std::string tracks;
    int count = 0;
    for (int t = 0; t < indReceiverInfo::kVoiceTracks; ++t) {
        uint16_t end = info.VoiceTrackEnd(t);
        if (end == 0xFFFF)
            continue;
        char entry[32];
        // The separator depends on count, not t, because skipped tracks leave gaps in the
        // numbering.
        std::snprintf(entry, sizeof entry, "%s%d (ends at %04X)", count ? ", " : "", t + 1, end);
        tracks += entry;
        ++count;
    }
    return count ? std::to_string(count) + ": " + tracks : std::string("none");
}

std::string printableComment(const std::string& comment)
{
    std::string out;
    // Any byte outside 0x20..0x7E becomes a space, whether char is signed or not. Trailing spaces
    // are then cut, so an all-space comment gives "".
    for (char c : comment)
        out += c >= 0x20 && c < 0x7F ? c : ' ';
    size_t end = out.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : out.substr(0, end + 1);
}

int runInfo(const std::vector<std::string>& args)
{
    const char* name = "pelrun-cli info";
    Options options;
    // An empty Accepts admits nothing beyond --port and --destination. Any leftover word is
    // refused below with status 2.
    if (!Parse(name, args, {}, options))
        return kUsage;
    if (!options.files.empty()) {
        std::fprintf(stderr, "%s: unexpected argument %s (see --help)\n", name, options.files[0].c_str());
        return kUsage;
    }
    CliClone clone(options, {});
    // Information() starts the flow, and its result tells Run whether it started. The dereference
    // below relies on InformationRead having been called when Run gives kSuccess.
    Status status = clone.Run(clone.Flows().Information());
    if (status != kSuccess)
        return status;
    const indReceiverInfo& info = *clone.Host().Information();
    std::string firmware = info.Firmware();
    std::printf("Comment:            %s\n", printableComment(info.Comment()).c_str());
    std::printf("Destination:        %d %s\n", info.Destination(), DestinationName(info.Destination()).c_str());
    // The words differ: a set Rx expansion prints Expansion, and a set FCC flag prints Inhibit.
    std::printf("Rx expansion:       %s\n", info.RxExpansion() ? "Expansion" : "Inhibit");
    std::printf("FCC inhibit:        %s\n", info.FccInhibit() ? "Inhibit" : "Normal");
    std::printf("Extended table:     %s\n", printableComment(info.TableId()).c_str());
    std::printf("Firmware version:   %s\n", printableComment(firmware).c_str());
    std::printf("Voice tracks:       %s\n", voiceTracks(info).c_str());
    return kSuccess;
}

int runRead(const std::vector<std::string>& args)
{
    const char* name = "pelrun-cli read";
    Options options;
    if (!Parse(name, args, {.output = true}, options))
        return kUsage;
    // -o is required and no positional file may appear. For example, "read -o a.icf b.icf" gives
    // status 2.
    if (options.output.empty() || !options.files.empty()) {
        std::fprintf(stderr, "%s: needs -o FILE and nothing else (see --help)\n", name);
        return kUsage;
    }
    CliClone clone(options, options.output);
    // Set before Run, so the read builds on the new document of the receiver's destination.
    clone.Host().StartFromNewDocument();
    Status status = clone.Run(clone.Flows().Read());
    if (status != kSuccess)
        return status;
    // Saved as Save does: the fix-up again, then the clone data file.
    clone.Host().StoreModel();
    // Any nonzero result from WriteFile becomes kFailed.
    if (clonemap::WriteFile(options.output, clone.Host().Document()) != 0)
        return kFailed;
    return kSuccess;
}

int runWrite(const std::vector<std::string>& args)
{
    const char* name = "pelrun-cli write";
    Options options;
    if (!Parse(name, args, {.writeGuards = true}, options))
        return kUsage;
    // Exactly one positional FILE. Both "write" and "write a.icf b.icf" give status 2.
    if (options.files.size() != 1) {
        std::fprintf(stderr, "%s: needs exactly one FILE (see --help)\n", name);
        return kUsage;
    }
    const std::string& file = options.files[0];
    CliClone clone(options, file);
    CliCloneHost& host = clone.Host();
    // Opened as Open does; without a destination yet, the fix-up waits for the receiver's.
    if (host.HasDestination()) {
        if (indMain::LoadCloneFile(file, host.Document(), host.Destination(), nullptr) != 0)
            return kFailed;
    } else {
        // Read without a fix-up. The host is then told the document is raw.
        if (clonemap::ReadChecked(file, host.Document()) != 0)
            return kFailed;
        host.SetRawDocument();
    }
    // The write flow's status is returned as the exit status.
    return clone.Run(clone.Flows().Write());
}

// Defined before the help strings that append it. Strings at namespace scope in one file are
// initialised in that order.
const std::string kCommon =
    "The COM port is --port N (1 to 256), else the one stored by the desktop program.\n"
    "The receiver must have the destination of --destination D (0 to 15), else the one\n"
    "stored by the desktop program's Initial Setup; with neither, the receiver's own is\n"
    "taken. Messages are the desktop program's, on standard error; on a terminal a\n"
    "progress line shows each phase.\n\n"
    "Exit status: 0 success, 1 a file or clone error, 2 wrong usage, 3 check errors.\n";

const std::string kInfoHelp =
    "Usage: pelrun-cli info [--port N] [--destination D]\n\n"
    "Reads the receiver's information as Clone > Information does and prints its comment,\n"
    "destination, the Rx expansion and FCC inhibit flags, the extended table identifier,\n"
    "the firmware version and the voice tracks.\n\n" +
    kCommon;

const std::string kReadHelp =
    "Usage: pelrun-cli read [--port N] [--destination D] -o FILE.icf\n\n"
    "Does what Clone > Read does, then saves the document as Save does. FILE is replaced\n"
    "only once it was written completely.\n\n" +
    kCommon;

const std::string kWriteHelp =
    "Usage: pelrun-cli write [--port N] [--destination D] [--yes] [--no-backup]\n"
    "                        [--no-verify] FILE.icf\n\n"
    "Opens FILE as Open does and does what Clone > Write does. The receiver's information\n"
    "is read and the document checked as the tree marks it: entries with an error mark\n"
    "are printed as 'check' prints them and nothing is written (exit status 3); entries\n"
    "with a warning mark are printed and the write goes on only with --yes. --yes also\n"
    "answers the confirmation; without it a terminal asks, anything else declines.\n"
    "Then the receiver's memory is saved as a backup (~/.local/share/Pelrun/backups),\n"
    "the file is written and read back for comparison; --no-backup and --no-verify leave\n"
    "those steps out.\n\n" +
    kCommon;

// Each object registers its command during static initialisation. help points into a std::string
// defined above, which lives as long as the program.
const CliRegistration infoRegistration{
    CliCommand{"info", "print the receiver's information", kInfoHelp.c_str(), runInfo}};
const CliRegistration readRegistration{
    CliCommand{"read", "read the receiver's memory into a clone data file", kReadHelp.c_str(), runRead}};
const CliRegistration writeRegistration{
    CliCommand{"write", "write a clone data file to the receiver", kWriteHelp.c_str(), runWrite}};

} // namespace
