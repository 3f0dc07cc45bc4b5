// pelrun-cli check: what opening a clone data file in the desktop program checks, and the marks
// its tree then shows, for many files.
#include "cli/Command.h"

#include "cli/CliSession.h"

#include "cells/cmcStandaloneOps.h"
#include "cells/indActiveCell.h"
#include "cells/indDestination.h"
#include "image/cmcEeprom.h"
#include "markup/cmcFCache.h"
#include "platform/TextCodec.h"
#include "shell/WarningChecks.h"
#include "base/cmcEvMan.h"
#include "shell/indMain.h"
#include "voice/indIcfFile.h"

#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// This prefix starts every usage message written to standard error.
constexpr const char* kName = "pelrun-cli check";

// The whole text must be a number from 0 to 16. For example, "7x" stops strtol at 'x', so it is
// rejected, and "" is rejected before *end is checked.
std::optional<int> destinationCode(const std::string& text)
{
    char* end = nullptr;
    long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != 0 || n < 0 || n > bandplan::kNoDestination)
        return std::nullopt;
    return int(n);
}

int run(const std::vector<std::string>& args)
{
    std::vector<std::string> files;
    std::optional<int> code;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--destination") {
            // A missing value after --destination gives nullopt as well, so it gets the same
            // message.
            code = i + 1 < args.size() ? destinationCode(args[++i]) : std::nullopt;
            if (!code) {
                std::fprintf(stderr, "%s: --destination needs a number from 0 to 16\n", kName);
                return 2;
            }
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            std::fprintf(stderr, "%s: unknown option %s\n", kName, args[i].c_str());
            return 2;
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "%s: FILE is missing (see --help)\n", kName);
        return 2;
    }
    // A destination given on the command line comes without the stored option flags.
    indDestination destination = code ? indDestination(*code) : indMain::StoredDestination();
    // The state is copied by value into the lambda below, so every cell of every file sees the
    // same destination.
    DestinationState state{destination.Code(), destination.RxExpansion(), destination.FccInhibit()};

    CliSession session;

    bool fileError = false, errorMark = false;
    for (const std::string& file : files) {
        // A sound data file holds one voice track and no channel data: it is read as the
        // file list reads one, and has no marks.
        if (QFileInfo(QString::fromStdString(file)).suffix().compare("icw", Qt::CaseInsensitive) == 0) {
            cmcEeprom track;
            uint8_t quality = 0;
            // A non-zero result means the load failed; TakeShown returns the message the session
            // showed for it.
            if (indIcfFile().Load(file, track, quality) != 0) {
                fileError = true;
                std::fprintf(stderr, "%s: %s\n", file.c_str(), session.TakeShown().c_str());
            }
            continue;
        }
        cmcEeprom image;
        // The image is given the receiver's full size before loading.
        image.SetSize(int32_t(indMain::kImageSize));
        // The destination is passed so that loading can apply the destination fix-up to the image.
        if (indMain::LoadCloneFile(file, image, destination, &session.Events()) != 0) {
            fileError = true;
            std::fprintf(stderr, "%s: %s\n", file.c_str(), session.TakeShown().c_str());
            continue;
        }
        // Each file gets its own ops, cache and cell logic, so marks from one file cannot carry
        // over into the next.
        cmcStandaloneOps ops(image);
        cmcFCache cache(&session.Store());
        indActiveCell::Services services;
        services.ops = &ops;
        services.destination = [state] { return state; };
        services.cache = &cache;
        indActiveCell logic(services);
        for (const WarningCheck& check : RunWarningChecks(logic, &ops)) {
            // Entries that carry no mark are not printed.
            if (!check.error && !check.warning)
                continue;
            errorMark = errorMark || check.error;
            std::printf("%s: %s: %s\n", file.c_str(), check.error ? "error" : "warning",
                        platform::toUtf8(indMain::TreeCaption(check.callText, image)).c_str());
        }
    }

    // A read failure outranks an error mark. Warnings on their own still give status 0.
    return fileError ? 1 : errorMark ? 3 : 0;
}

// The help text below is the command's only documentation of its exit codes and its output lines.
const CliRegistration registration{CliCommand{
    "check", "check clone and sound data files as opening them would, with the tree's marks",
    "Usage: pelrun-cli check [--destination D] FILE...\n\n"
    "Reads each clone data file (.icf) as the desktop program opens one: the model\n"
    "header, the data lines, the format tag and whether the file holds every byte of\n"
    "the receiver's memory map, then the destination fix-up. For a bad file a line\n"
    "\"FILE: \" followed by the program's message goes to standard error, e.g.\n"
    "\"old.icf: File error. Illegal data.\"\n\n"
    "A good file is then checked as the tree marks it: for every entry of the tree\n"
    "that carries a mark, a line \"FILE: error: CAPTION\" or \"FILE: warning: CAPTION\"\n"
    "goes to standard output, e.g. \"scan.icf: warning: 100 - 199\". Bank entries\n"
    "show the bank's name as the tree does.\n\n"
    "A sound data file (.icw) is read as adding it to the list of Open Sound Data\n"
    "reads it: a bad one is reported as above, a good one prints nothing.\n\n"
    "The destination (0..15, 16 = none) defaults to the stored setup with its option\n"
    "flags; --destination D checks for D without them.\n\n"
    "Exit status: 0 when every file is good and nothing carries an error mark, 1 when\n"
    "any file cannot be read, 3 when an entry carries an error mark (and every file\n"
    "was read), 2 for wrong usage (its message goes to standard error).\n",
    run}};

} // namespace
