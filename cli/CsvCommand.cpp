// pelrun-cli csv: a channel list of a clone data file as comma-separated text, and back.
#include "cli/Command.h"

#include "cli/CliSession.h"
#include "cli/CliSheets.h"

#include "cells/ChannelCsv.h"
#include "cells/ChannelCsvImport.h"
#include "cells/DestinationFixUp.h"
#include "cells/NewDocument.h"
#include "cells/indDestination.h"
#include "image/CloneMap.h"
#include "image/cmcIcfFile.h"
#include "platform/TextCodec.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* kName = "pelrun-cli csv";

// What export and import are told: the files, the list and the destination options.
struct CsvArguments {
    std::vector<std::string> positional;
    CliSheetOptions options;
    std::optional<CsvList> list;
    std::optional<int> block;
    std::string output;
};

// Reads the arguments; false after a message for wrong usage.
bool readArguments(const std::vector<std::string>& args, size_t files, CsvArguments& a)
{
    // files is how many positional arguments are wanted: 1 for export, 2 for import. It also picks
    // the wording of the usage message.
    for (size_t i = 0; i < args.size(); ++i) {
        // Destination and language options go first to CliSheetOptions, which may move i past a
        // value. Anything it does not know falls through to the checks below.
        int taken = a.options.Take(args, i, kName);
        if (taken < 0)
            return false;
        if (taken > 0)
            continue;
        const std::string& arg = args[i];
        // Each of these takes the next word as its value. For example, "-o --list" makes "--list"
        // the output name.
        if (arg == "--list" || arg == "--block" || arg == "-o") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "%s: %s needs a value\n", kName, arg.c_str());
                return false;
            }
            const std::string& value = args[++i];
            if (arg == "--list") {
                a.list = CsvListNamed(value);
                if (!a.list) {
                    std::fprintf(stderr, "%s: --list must be memory, scan, tv or preset\n", kName);
                    return false;
                }
            } else if (arg == "--block") {
                a.block = CliNumber(value, 0, 9);
                if (!a.block) {
                    std::fprintf(stderr, "%s: --block must be a number from 0 to 9\n", kName);
                    return false;
                }
            } else {
                a.output = value;
            }
            continue;
        }
        // A lone "-" is not treated as an option, so it becomes a positional argument like any
        // word that does not start with '-'.
        if (!arg.empty() && arg[0] == '-' && arg.size() > 1) {
            std::fprintf(stderr, "%s: unknown option %s\n", kName, arg.c_str());
            return false;
        }
        a.positional.push_back(arg);
    }
    // Checked after the loop, so options may come before, between or after the files. For example,
    // import with only FILE gives status 2.
    if (a.positional.size() != files || !a.list || a.output.empty()) {
        std::fprintf(stderr, "%s: %s needs %s, --list and -o (see --help)\n", kName, files == 1 ? "export" : "import",
                     files == 1 ? "FILE" : "FILE and IN");
        return false;
    }
    // Also checked after the loop, so "--block 3 --list scan" is refused whatever the order.
    if (a.block && *a.list != CsvList::Memory) {
        std::fprintf(stderr, "%s: --block is for the memory list only\n", kName);
        return false;
    }
    return true;
}

int exportList(const std::vector<std::string>& args)
{
    CsvArguments a;
    if (!readArguments(args, 1, a))
        return 2;
    // The session is made only after parsing, because its language comes from the options. It is
    // declared before the document, which keeps a reference to it and is destroyed first.
    CliSession session(a.options.language);
    CliDocument document(session, a.options.State());
    if (!document.Load(a.positional[0]))
        return 1;
    // The export uses the destination of the same merged state the file was loaded with.
    std::string text = ExportChannelCsv(document.Image(), a.options.State().destination, CsvRange{*a.list, a.block});
    if (!WriteCsvFile(a.output, text)) {
        std::fprintf(stderr, "%s: cannot write %s\n", kName, a.output.c_str());
        return 1;
    }
    return 0;
}

int importList(const std::vector<std::string>& args)
{
    CsvArguments a;
    if (!readArguments(args, 2, a))
        return 2;
    CliSession session(a.options.language);
    const DestinationState state = a.options.State();
    CliDocument document(session, state);
    if (!document.Load(a.positional[0]))
        return 1;
    const std::string& input = a.positional[1];
    std::string text;
    // ReadCsvFile can end in three ways. An unreadable file and one too large both give status 1;
    // the second prints the store's text at index 5 under GI_AppMess_Csv_Import, converted to
    // UTF-8.
    switch (ReadCsvFile(input, text)) {
    case CsvFileRead::CannotOpen: std::fprintf(stderr, "%s: cannot read %s\n", kName, input.c_str()); return 1;
    case CsvFileRead::TooLarge:
        std::fprintf(stderr, "%s: %s\n", input.c_str(),
                     platform::toUtf8(session.Store().GetText("GI_AppMess_Csv_Import", 5)).c_str());
        return 1;
    case CsvFileRead::Ok: break;
    }

    // A fresh new document of the destination. It is passed to the import and again to the fix-up
    // as the untouched defaults.
    cmcEeprom defaults;
    BuildNewDocumentImage(defaults, state.destination);
    cmcEeprom& image = document.Image();
    // Rows go straight into the loaded image. On any bad row the function returns before writing,
    // so nothing reaches OUT.
    CsvImport imported = ImportChannelCsv(text, image, defaults, state, CsvRange{*a.list, a.block});
    if (!imported.Ok()) {
        std::fprintf(stderr, "%s: %s\n", input.c_str(),
                     platform::toUtf8(session.Store().GetText("GI_AppMess_Csv_Import", 0)).c_str());
        // The text at index 0 comes first, then one line per problem, each prefixed with the CSV
        // file's name.
        for (const CsvProblem& problem : imported.problems)
            std::fprintf(stderr, "%s: %s\n", input.c_str(), CsvProblemText(problem).c_str());
        return 3;
    }
    // Saved as Save saves a document: after the destination fix-up.
    indDestination destination(state.destination, state.rxExpansion, state.fccInhibit);
    // VoiceSlotsOf reads the image after the import. The fix-up uses the same destination and
    // flags the document was loaded with.
    ApplyDestinationFixUp(image, defaults, destination, VoiceSlotsOf(image), &session.Events());
    // Failure prints the caught box text after OUT's name and gives status 1.
    if (clonemap::WriteFile(a.output, image) != cmcIcfFile::kOk) {
        std::fprintf(stderr, "%s: %s\n", a.output.c_str(), session.TakeShown().c_str());
        return 1;
    }
    return 0;
}

int run(const std::vector<std::string>& args)
{
    // The first word picks the action and is removed before parsing. For example, "import a.icf
    // b.csv -o c.icf ..." hands "a.icf b.csv -o c.icf ..." to importList.
    if (args.empty() || (args[0] != "export" && args[0] != "import")) {
        std::fprintf(stderr, "%s: the first word must be export or import (see --help)\n", kName);
        return 2;
    }
    std::vector<std::string> rest(args.begin() + 1, args.end());
    return args[0] == "export" ? exportList(rest) : importList(rest);
}

// Built during dynamic initialisation from kCliSheetOptionsHelp of another file. That works
// because a const pointer to a literal is constant-initialised before any dynamic initialisation.
const std::string kHelp = std::string(
    "Usage: pelrun-cli csv export FILE.icf --list memory|scan|tv|preset [--block N]\n"
    "                             -o OUT.csv [--destination D] [--rx-expansion]\n"
    "                             [--fcc-inhibit]\n"
    "       pelrun-cli csv import FILE.icf IN.csv --list memory|scan|tv|preset\n"
    "                             [--block N] -o OUT.icf [--destination D]\n"
    "                             [--rx-expansion] [--fcc-inhibit] [--language 0|1]\n\n"
    "Both read the clone data file as Open does, destination fix-up included.\n\n"
    "export writes one channel list as comma-separated text: the memory channels (all\n"
    "1000, or with --block N the hundred from N x 100), the program scan edges, the\n"
    "TV channels or the preset channels. The first row names the columns in English;\n"
    "then one row per channel in use, frequencies in MHz with six decimals, every\n"
    "other value as the English sheet shows it. UTF-8, CR LF line ends, fields quoted\n"
    "where they hold a comma, a quote or a line end.\n\n"
    "import reads such a file into the list and saves the document to OUT.icf as Save\n"
    "does. The columns may come in any order and all but Frequency may be left out.\n"
    "Each row replaces the channel its Channel value names; a row without one takes\n"
    "the first free channel of the list. Every value is taken as typing it into the\n"
    "sheet would take it. When any row is bad, nothing is written and every bad row\n"
    "is listed on standard error with its line, its column and the reason, in the\n"
    "language of --language.\n\n"
    "OUT is replaced only once it was written completely.\n\n") +
    kCliSheetOptionsHelp +
    "\nExit status: 0 on success, 1 when a file cannot be read or OUT cannot be\n"
    "written (the message goes to standard error), 2 for wrong usage, 3 when the\n"
    "CSV file has bad rows (nothing written).\n";

// kHelp is defined earlier in this file and lives for the whole program, so its c_str() stays
// valid in the registry.
const CliRegistration registration{CliCommand{"csv", "a channel list as comma-separated text, and back", kHelp.c_str(), run}};

} // namespace
