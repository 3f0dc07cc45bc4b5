// pelrun-cli sheet: a sheet of a clone data file as text, built as the desktop program builds it.
#include "cli/Command.h"

#include "cli/CliSession.h"
#include "cli/CliSheets.h"

#include "cells/HeadlessSheet.h"
#include "markup/cuiSheet.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* kName = "pelrun-cli sheet";

int run(const std::vector<std::string>& args)
{
    std::vector<std::string> positional;
    CliSheetOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        int taken = options.Take(args, i, kName);
        if (taken < 0)
            return 2;
        if (taken > 0)
            continue;
        const std::string& a = args[i];
        // Any argument the shared options did not take that starts with '-' and is longer than one
        // character is rejected, so neither FILE nor CALLTEXT may begin with '-'.
        if (!a.empty() && a[0] == '-' && a.size() > 1) {
            std::fprintf(stderr, "%s: unknown option %s\n", kName, a.c_str());
            return 2;
        }
        positional.push_back(a);
    }
    // Order matters: the first positional is the file and the second is the call text.
    if (positional.size() != 2) {
        std::fprintf(stderr, "%s: FILE and CALLTEXT are needed (see --help)\n", kName);
        return 2;
    }

    CliSession session(options.language);
    // The call text is validated before loading, so a bad CALLTEXT gives status 2 without the file
    // being read.
    if (!CliSheetExists(session, positional[1], kName))
        return 2;
    CliDocument document(session, options.State());
    if (!document.Load(positional[0]))
        return 1;

    // The host is declared before the sheet, so it is destroyed after the sheet that was built on
    // it.
    cmcHeadlessHost host;
    std::unique_ptr<cuiSheet> sheet = document.MakeSheet(host, positional[1]);
    // The grid must be built before SheetTextLines reads its rows and cells.
    sheet->Build();
    // One output line per grid row, written as UTF-8 text.
    for (const std::string& line : SheetTextLines(*sheet, document.Logic()))
        std::printf("%s\n", line.c_str());
    return 0;
}

const std::string kHelp = std::string(
    "Usage: pelrun-cli sheet FILE.icf CALLTEXT [--destination D] [--rx-expansion]\n"
    "                        [--fcc-inhibit] [--language 0|1]\n\n"
    "Reads the clone data file as Open does, destination fix-up included, and builds\n"
    "the sheet that CALLTEXT names, e.g. \"[St_ColCut]GI_Sheet_MemoryCH,0,100\", with\n"
    "the same builder and cell logic as the desktop program. Prints one line per grid\n"
    "row from row 0: the cells of every visible column separated by TAB, each as the\n"
    "grid draws it (line feeds as \\n, tabs as spaces, trailing blanks removed; names\n"
    "as their characters), followed by \" !\" for a warning mark and \" x\" for an\n"
    "error mark.\n\n") + kCliSheetOptionsHelp +
    "Output is UTF-8.\n\n"
    "Exit status: 0 on success, 1 when the file cannot be read (the program's message\n"
    "goes to standard error), 2 for wrong usage.\n";

const CliRegistration registration{CliCommand{"sheet", "print a sheet of a clone data file as text", kHelp.c_str(), run}};

} // namespace
