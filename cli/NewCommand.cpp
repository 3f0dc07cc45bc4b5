// pelrun-cli new: the new document of a destination, saved as the desktop program saves it.
#include "cli/Command.h"

#include "cli/CliSession.h"

#include "cells/DestinationFixUp.h"
#include "cells/NewDocument.h"
#include "cells/indDestination.h"
#include "image/CloneMap.h"
#include "image/cmcEeprom.h"
#include "shell/indMain.h"

#include <cstdio>
#include <optional>

namespace {

constexpr const char* kName = "pelrun-cli new";

// The stored setup as the desktop program starts with it: destination 0 when none is stored.
indDestination storedDestination()
{
    // A stored Code() of 16 or more falls back to a plain indDestination(0). A code below 16 is
    // used as stored, flags included.
    indDestination stored = indMain::StoredDestination();
    return stored.Code() < 16 ? stored : indDestination(0);
}

int run(const std::vector<std::string>& args)
{
    std::optional<int> destination;
    std::string output;
    bool rxExpansion = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Parsed here rather than by CliSheetOptions. --destination allows only 0..15, and
        // --fcc-inhibit and --language are refused as unexpected.
        if (a == "--destination" || a == "-o") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "%s: %s needs a value\n", kName, a.c_str());
                return 2;
            }
            const std::string& value = args[++i];
            if (a == "-o") {
                output = value;
            } else if (!(destination = CliNumber(value, 0, 15))) {
                std::fprintf(stderr, "%s: --destination must be a number from 0 to 15\n", kName);
                return 2;
            }
        } else if (a == "--rx-expansion") {
            rxExpansion = true;
        } else {
            std::fprintf(stderr, "%s: unexpected argument %s (see --help)\n", kName, a.c_str());
            return 2;
        }
    }
    if (output.empty()) {
        std::fprintf(stderr, "%s: -o FILE is needed (see --help)\n", kName);
        return 2;
    }

    // --rx-expansion is set on top of whichever destination was chosen. With the stored setup, it
    // can only turn that flag on, and the stored FCC flag stays as it was.
    indDestination target = destination ? indDestination(*destination) : storedDestination();
    if (rxExpansion)
        target.SetRxExpansion(true);

    // The session exists so that a box from WriteFile is caught and printed. Language 0 gives the
    // English texts and Windows-1252 encoding.
    CliSession session;

    cmcEeprom defaults, document;
    // document starts as a copy of the factory image. The fix-up then gets defaults untouched
    // beside the document it changes, with no voice slots and no event manager.
    BuildNewDocumentImage(defaults, target.Code());
    document.Assign(defaults);
    ApplyDestinationFixUp(document, defaults, target, {}, nullptr);
    int code = clonemap::WriteFile(output, document);
    if (code != 0)
        std::fprintf(stderr, "%s: %s\n", output.c_str(), session.TakeShown().c_str());
    // Any nonzero code from WriteFile becomes exit status 1.
    return code == 0 ? 0 : 1;
}

const CliRegistration registration{
    CliCommand{"new", "write the new document of a destination as a clone data file",
               "Usage: pelrun-cli new [--destination D] [--rx-expansion] -o FILE\n\n"
               "Writes the document the desktop program starts with after New: the receiver's\n"
               "factory state for destination D (0 to 15, e.g. 1 for EUR_0001, 6 for USA_0110),\n"
               "saved as Save saves it, destination fix-up included. Without --destination the\n"
               "stored setup is used (destination 0 when there is none). --rx-expansion marks\n"
               "the receiver's Rx expansion as set. A file that is there already is replaced.\n\n"
               "Exit status: 0 when the file was written, 1 when it could not be (the program's\n"
               "message goes to standard error), 2 for wrong usage.\n",
               run}};

} // namespace
