// pelrun-cli csv: a channel list of a clone data file as comma-separated text.
#include "cli/Command.h"

#include "cli/CliSession.h"
#include "cli/CliSheets.h"

#include "cells/ChannelCsv.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* kName = "pelrun-cli csv";

int exportList(const std::vector<std::string>& args)
{
    std::vector<std::string> positional;
    CliSheetOptions options;
    std::optional<CsvList> list;
    std::optional<int> block;
    std::string output;
    for (size_t i = 0; i < args.size(); ++i) {
        int taken = options.Take(args, i, kName);
        if (taken < 0)
            return 2;
        if (taken > 0)
            continue;
        const std::string& a = args[i];
        if (a == "--list" || a == "--block" || a == "-o") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "%s: %s needs a value\n", kName, a.c_str());
                return 2;
            }
            const std::string& value = args[++i];
            if (a == "--list") {
                list = CsvListNamed(value);
                if (!list) {
                    std::fprintf(stderr, "%s: --list must be memory, scan, tv or preset\n", kName);
                    return 2;
                }
            } else if (a == "--block") {
                block = CliNumber(value, 0, 9);
                if (!block) {
                    std::fprintf(stderr, "%s: --block must be a number from 0 to 9\n", kName);
                    return 2;
                }
            } else {
                output = value;
            }
            continue;
        }
        if (!a.empty() && a[0] == '-' && a.size() > 1) {
            std::fprintf(stderr, "%s: unknown option %s\n", kName, a.c_str());
            return 2;
        }
        positional.push_back(a);
    }
    if (positional.size() != 1 || !list || output.empty()) {
        std::fprintf(stderr, "%s: export needs FILE, --list and -o (see --help)\n", kName);
        return 2;
    }
    if (block && *list != CsvList::Memory) {
        std::fprintf(stderr, "%s: --block is for the memory list only\n", kName);
        return 2;
    }

    CliSession session(options.language);
    CliDocument document(session, options.State());
    if (!document.Load(positional[0]))
        return 1;
    std::string text = ExportChannelCsv(document.Image(), options.State().destination, CsvRange{*list, block});
    if (!WriteCsvFile(output, text)) {
        std::fprintf(stderr, "%s: cannot write %s\n", kName, output.c_str());
        return 1;
    }
    return 0;
}

int run(const std::vector<std::string>& args)
{
    if (args.empty() || args[0] != "export") {
        std::fprintf(stderr, "%s: the first word must be export (see --help)\n", kName);
        return 2;
    }
    return exportList(std::vector<std::string>(args.begin() + 1, args.end()));
}

const std::string kHelp = std::string(
    "Usage: pelrun-cli csv export FILE.icf --list memory|scan|tv|preset [--block N]\n"
    "                             -o OUT.csv [--destination D] [--rx-expansion]\n"
    "                             [--fcc-inhibit]\n\n"
    "Reads the clone data file as Open does, destination fix-up included, and writes\n"
    "one channel list as comma-separated text: the memory channels (all 1000, or with\n"
    "--block N the hundred from N x 100), the program scan edges, the TV channels or\n"
    "the preset channels. The first row names the columns in English; then one row\n"
    "per channel in use, frequencies in MHz with six decimals, every other value as\n"
    "the English sheet shows it. UTF-8, CR LF line ends, fields quoted where they\n"
    "hold a comma, a quote or a line end. OUT is replaced only once it was written\n"
    "completely.\n\n") + kCliSheetOptionsHelp +
    "\nExit status: 0 on success, 1 when the file cannot be read or OUT cannot be\n"
    "written (the message goes to standard error), 2 for wrong usage.\n";

const CliRegistration registration{CliCommand{"csv", "a channel list as comma-separated text", kHelp.c_str(), run}};

} // namespace
