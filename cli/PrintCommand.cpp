// pelrun-cli print: sheets of a clone data file as the pages the desktop program prints, in a
// PDF file.
#include "cli/Command.h"

#include "cli/CliSession.h"
#include "cli/CliSheets.h"

#include "cells/HeadlessSheet.h"
#include "markup/cuiSheet.h"
#include "markup/cuiSheetPrinter.h"
#include "platform/TextCodec.h"
#include "shell/indMain.h"
#include "text/cmcGTex.h"
#include "ui/QtPrintDevice.h"

#include <QFileInfo>

#include <cstdio>
#include <string>

namespace {

// Prefix of every message this command writes to standard error.
constexpr const char* kName = "pelrun-cli print";

// A file message as the desktop program words it, on one line.
std::string fileError(CliSession& session, const char* key)
{
    return platform::toUtf8(session.Store().GetText("GI_Mess_FileErr_Headline", 0) + " " +
                            session.Store().GetText(key, 0));
}

int run(const std::vector<std::string>& args)
{
    std::vector<std::string> positional;
    std::string callText, output;
    bool all = false, landscape = false;
    CliSheetOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        // The shared sheet options see each argument first: a negative result has already reported
        // a usage error, and a positive one means they consumed it.
        int taken = options.Take(args, i, kName);
        if (taken < 0)
            return 2;
        if (taken > 0)
            continue;
        const std::string& a = args[i];
        // These three options take the next argument as their value, so `i` is advanced past it; a
        // missing or empty value is wrong usage.
        if (a == "--sheet" || a == "-o" || a == "--output") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                std::fprintf(stderr, "%s: %s needs a value\n", kName, a.c_str());
                return 2;
            }
            (a == "--sheet" ? callText : output) = args[++i];
        } else if (a == "--all") {
            all = true;
        } else if (a == "--landscape") {
            landscape = true;
        } else if (!a.empty() && a[0] == '-' && a.size() > 1) {
            std::fprintf(stderr, "%s: unknown option %s\n", kName, a.c_str());
            return 2;
        } else {
            positional.push_back(a);
        }
    }
    // Comparing `all` with `!callText.empty()` catches both --all given together with --sheet
    // (true == true) and neither given (false == false).
    if (positional.size() != 1 || output.empty() || all == !callText.empty()) {
        std::fprintf(stderr, "%s: FILE, one of --sheet CALLTEXT and --all, and -o OUT.pdf are needed (see --help)\n",
                     kName);
        return 2;
    }

    CliSession session(options.language);
    // The call text is checked before the file is read, so a bad CALLTEXT fails with status 2 even
    // when FILE is unreadable; --all skips the check.
    if (!all && !CliSheetExists(session, callText, kName))
        return 2;
    CliDocument document(session, options.State());
    if (!document.Load(positional[0]))
        return 1;

    // Command-line bytes are taken in the locale's 8-bit encoding, for both the output name and
    // the input name below.
    QString outName = QString::fromLocal8Bit(output.c_str());
    // The third argument is the input's complete base name, so for "data.v2.icf" it is "data.v2".
    std::unique_ptr<QtPrintDevice> device = QtPrintDevice::PdfFile(
        outName, QtPrintDevice::DefaultPdfLayout(landscape ? QPageLayout::Landscape : QPageLayout::Portrait),
        QFileInfo(QString::fromLocal8Bit(positional[0].c_str())).completeBaseName());
    if (!device) {
        std::fprintf(stderr, "%s: %s: %s\n", kName, output.c_str(), fileError(session, "GI_Mess_FileErr_FileOpen").c_str());
        return 1;
    }

    // For each call text it prints, the printer gets a fresh headless host and a sheet built on
    // it, so `owner` travels with `sheet`; the lambda holds `document` by reference, and
    // `document` outlives `printer` because it is declared first.
    cuiSheetPrinter printer(*device, [&document](const std::string& call) {
        cuiSheetPrinter::PrintCopy copy;
        copy.owner = std::make_unique<cmcHeadlessHost>();
        copy.sheet = document.MakeSheet(*copy.owner, call);
        return copy;
    });
    if (!printer.Begin()) {
        std::fprintf(stderr, "%s: %s: %s\n", kName, output.c_str(), fileError(session, "GI_Mess_FileErr_FileAccess").c_str());
        return 1;
    }
    // With --all the tree's call texts are taken in the order TreeSheetCalls gives them, and empty
    // entries are skipped.
    for (const std::string& call : all ? indMain::TreeSheetCalls() : std::vector<std::string>{callText})
        if (!call.empty())
            printer.PrintSheet(call);
    // No pages means every requested sheet was left out; the job is cancelled before End closes
    // it, and the command fails with status 1.
    if (printer.Pages() == 0) {
        printer.Cancel();
        printer.End();
        std::fprintf(stderr, "%s: the sheet is not printed (it is marked NoPrint); %s not written\n", kName,
                     output.c_str());
        return 1;
    }
    // End can still fail once pages exist, and it is reported as a file-access error.
    if (!printer.End()) {
        std::fprintf(stderr, "%s: %s: %s\n", kName, output.c_str(), fileError(session, "GI_Mess_FileErr_FileAccess").c_str());
        return 1;
    }
    return 0;
}

const std::string kHelp = std::string(
    "Usage: pelrun-cli print FILE.icf (--sheet CALLTEXT | --all) -o OUT.pdf\n"
    "                        [--landscape] [--destination D] [--rx-expansion]\n"
    "                        [--fcc-inhibit] [--language 0|1]\n\n"
    "Reads the clone data file as Open does, destination fix-up included, and writes\n"
    "the pages the desktop program prints to the PDF file OUT.pdf: the sheet that\n"
    "CALLTEXT names (e.g. \"[St_ColCut]GI_Sheet_MemoryCH,0,100\"), or with --all every\n"
    "sheet of the tree in tree order. Each page has the sheet's title, the program's\n"
    "title and the maker line in its frame, and repeats the sheet's fixed rows and\n"
    "columns. Sheets marked NoPrint (the title page, the tree's group pages) are\n"
    "left out. Pages are A4 (Letter where the locale measures in inches), upright\n"
    "unless --landscape is given, with the margins of the program's texts. No\n"
    "display is needed.\n\n") + kCliSheetOptionsHelp +
    "\nExit status: 0 on success, 1 when the file cannot be read, OUT.pdf cannot be\n"
    "written or nothing is printed (the message goes to standard error; an earlier\n"
    "OUT.pdf is then left as it was), 2 for wrong usage.\n";

// The trailing `true` is the drawing flag that main reads to start a QGuiApplication on the
// offscreen platform.
const CliRegistration registration{
    CliCommand{"print", "write sheets of a clone data file as printed pages to a PDF", kHelp.c_str(), run, true}};

} // namespace
