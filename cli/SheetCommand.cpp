// pelrun-cli sheet: a sheet of a clone data file as text, built as the desktop program builds it.
#include "cli/Command.h"

#include "cli/CliSession.h"

#include "cells/HeadlessSheet.h"
#include "cells/ReceiverSheets.h"
#include "cells/indActiveCell.h"
#include "cells/indCallSheet.h"
#include "cells/indDestination.h"
#include "cells/cmcStandaloneOps.h"
#include "image/cmcEeprom.h"
#include "markup/CellParser.h"
#include "markup/cmcFCache.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"
#include "base/cmcEvMan.h"
#include "shell/indMain.h"
#include "text/cmcGTex.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

constexpr const char* kName = "pelrun-cli sheet";

// The destination state the desktop program would use: the stored setup, or none.
DestinationState storedDestination()
{
    indDestination stored = indMain::StoredDestination();
    return DestinationState{stored.Code(), stored.RxExpansion(), stored.FccInhibit()};
}

int run(const std::vector<std::string>& args)
{
    std::vector<std::string> positional;
    std::optional<int> destination;
    bool rxExpansion = false, fccInhibit = false, flagsGiven = false;
    int language = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--destination" || a == "--language") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "%s: %s needs a value\n", kName, a.c_str());
                return 2;
            }
            std::optional<int> n = a == "--destination" ? CliNumber(args[++i], 0, 16) : CliNumber(args[++i], 0, 1);
            if (!n) {
                std::fprintf(stderr, "%s: %s must be %s\n", kName, a.c_str(),
                             a == "--destination" ? "a number from 0 to 16" : "0 or 1");
                return 2;
            }
            if (a == "--destination")
                destination = n;
            else
                language = *n;
        } else if (a == "--rx-expansion") {
            rxExpansion = flagsGiven = true;
        } else if (a == "--fcc-inhibit") {
            fccInhibit = flagsGiven = true;
        } else if (!a.empty() && a[0] == '-' && a.size() > 1) {
            std::fprintf(stderr, "%s: unknown option %s\n", kName, a.c_str());
            return 2;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) {
        std::fprintf(stderr, "%s: FILE and CALLTEXT are needed (see --help)\n", kName);
        return 2;
    }

    DestinationState state = storedDestination();
    if (destination) {
        state.destination = *destination;
        state.rxExpansion = rxExpansion;
        state.fccInhibit = fccInhibit;
    } else if (flagsGiven) {
        state.rxExpansion = state.rxExpansion || rxExpansion;
        state.fccInhibit = state.fccInhibit || fccInhibit;
    }

    CliSession session(language);

    SheetCall call = ParseSheetCall(positional[1]);
    for (const char* suffix : {"_Style", "_BasicCell", "_Cells"})
        if (call.key.empty() || !session.Store().HasKey(call.key + suffix)) {
            std::fprintf(stderr, "%s: no sheet '%s' in the texts\n", kName, call.key.c_str());
            return 2;
        }

    cmcEeprom image;
    image.SetSize(int32_t(indMain::kImageSize));
    indDestination destinationOfFile(state.destination, state.rxExpansion, state.fccInhibit);
    if (indMain::LoadCloneFile(positional[0], image, destinationOfFile, &session.Events()) != 0) {
        std::fprintf(stderr, "%s\n", session.TakeShown().c_str());
        return 1;
    }

    cmcStandaloneOps ops(image);
    cmcFCache cache(&session.Store());
    indActiveCell::Services services;
    services.ops = &ops;
    services.destination = [state] { return state; };
    services.cache = &cache;
    indActiveCell logic(services);
    {
        cmcHeadlessHost host;
        std::unique_ptr<cuiSheet> sheet =
            CreateSheetForCallText(host, positional[1], nullptr, state.destination, image);
        sheet->SetHandler(&logic);
        sheet->Build();
        for (const std::string& line : SheetTextLines(*sheet, logic))
            std::printf("%s\n", line.c_str());
    }
    return 0;
}

const CliRegistration registration{CliCommand{
    "sheet", "print a sheet of a clone data file as text",
    "Usage: pelrun-cli sheet FILE.icf CALLTEXT [--destination D] [--rx-expansion]\n"
    "                        [--fcc-inhibit] [--language 0|1]\n\n"
    "Reads the clone data file as Open does, destination fix-up included, and builds\n"
    "the sheet that CALLTEXT names, e.g. \"[St_ColCut]GI_Sheet_MemoryCH,0,100\", with\n"
    "the same builder and cell logic as the desktop program. Prints one line per grid\n"
    "row from row 0: the cells of every visible column separated by TAB, each as the\n"
    "grid draws it (line feeds as \\n, tabs as spaces, trailing blanks removed; names\n"
    "as their characters), followed by \" !\" for a warning mark and \" x\" for an\n"
    "error mark.\n\n"
    "The destination (0..15, 16 = none) and its two flags default to the stored\n"
    "setup; --destination replaces all three. Texts are English (--language 0) or\n"
    "Japanese (--language 1). Output is UTF-8.\n\n"
    "Exit status: 0 on success, 1 when the file cannot be read (the program's message\n"
    "goes to standard error), 2 for wrong usage.\n",
    run}};

} // namespace
