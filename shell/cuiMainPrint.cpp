// The main window's printing: the shown sheet or every sheet of the tree, on a printer, in the
// preview window or into a PDF file, with the progress dialog and its Cancel button.
#include "shell/cuiMain.h"

#include "cells/HeadlessSheet.h"
#include "markup/NameTables.h"
#include "markup/cuiMenu.h"
#include "markup/cuiSheet.h"
#include "markup/cuiTree.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"
#include "shell/cmcFileDialogs.h"
#include "shell/cmcPrintServices.h"
#include "text/cmcGTex.h"

namespace {

// Pause in milliseconds after the progress dialog is asked to show, before the first page is
// printed.
constexpr uint32_t kProgressSettleMs = 10;

// Every line of a block, up to the next key, joined by line feeds.
std::string blockText(const std::string& key)
{
    std::string text;
    for (int n = 0;; ++n) {
        std::string line = GText(key, n);
        if (!line.empty() && line[0] == '#')
            return text;
        text += (n > 0 ? "\n" : "") + line;
    }
}

void fileError(const char* key)
{
    platform::showMessage(GText("GI_Mess_FileErr_Headline", 0) + "\n\n" + GText(key, 0), GText("GI_Sys_AppTitle", 0),
                          platform::Icon::Exclamation);
}

void noPrinter()
{
    platform::showMessage(blockText("GI_Sys_Printer_NoPrinter"), GText("GI_Sys_AppTitle", 0), platform::Icon::Stop);
}

std::string filePart(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "memories.icf" becomes "memories.pdf".
std::string pdfName(const std::string& documentFile)
{
    std::string name = filePart(documentFile);
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name + ".pdf";
}

} // namespace

std::unique_ptr<cuiSheetPrinter> cuiMain::makePrinter(cmcPrintDevice& device)
{
    // Each call text gets its own headless host owning a sheet built from it, so printing never
    // draws through the sheet on screen.
    return std::make_unique<cuiSheetPrinter>(device, [this](const std::string& callText) {
        cuiSheetPrinter::PrintCopy copy;
        copy.owner = std::make_unique<cmcHeadlessHost>();
        copy.sheet = makeSheet(*copy.owner, callText);
        return copy;
    });
}

std::string cuiMain::nodeCall(int32_t node) const
{
    // Empty for a missing tree, an out-of-range node, or a cell whose logic is not CallSheet; the
    // printing loops skip empty calls.
    if (!tree_ || node < 0 || node >= tree_->NodeCount())
        return {};
    const cmcCellObj& cell = tree_->CellOf(node);
    return cell.logic == LookupLogic("CallSheet") ? cell.logicText.value_or(std::string()) : std::string();
}

void cuiMain::PrintCurrent(PrintTarget target)
{
    // Nothing starts while a print run exists; a preview of a sheet that cannot be printed gets an
    // empty list and prints no page.
    if (!sheet_ || !printServices_ || print_)
        return;
    const std::string call = sheet_->CallText();
    const bool printable = sheet_->Printable();
    if (target == PrintTarget::Preview) {
        preview(printable ? std::vector<std::string>{call} : std::vector<std::string>{});
        return;
    }
    // A sheet that cannot be printed still opens the device and the run, which endPrint closes at
    // once.
    if (!startPrint(openPrintDevice(target), target, false))
        return;
    if (printable) {
        if (print_->printer->Begin()) {
            print_->inStep = true;
            print_->printer->PrintSheet(call);
            print_->inStep = false;
        } else {
            print_->failed = true;
        }
    }
    endPrint();
}

void cuiMain::PrintAll(PrintTarget target)
{
    if (!sheet_ || !tree_ || !printServices_ || print_)
        return;
    if (target == PrintTarget::Preview) {
        // Every node is listed, empty calls included; preview skips them.
        std::vector<std::string> calls;
        for (int32_t node = 0; node < tree_->NodeCount(); ++node)
            calls.push_back(nodeCall(node));
        preview(calls);
        return;
    }
    // The main task prints one tree node per tick from here.
    startPrint(openPrintDevice(target), target, true);
}

void cuiMain::preview(const std::vector<std::string>& calls)
{
    printServices_->Preview([this, &calls](cmcPrintDevice& device) {
        std::unique_ptr<cuiSheetPrinter> printer = makePrinter(device);
        if (calls.empty() || !printer->Begin())
            return;
        for (const std::string& call : calls)
            if (!call.empty())
                printer->PrintSheet(call);
        printer->End();
    });
}

// Returns null when there is no printer, no dialog service, the PDF dialog is cancelled or the PDF
// file cannot be opened; only the missing printer and the PDF open failure show a message here.
std::unique_ptr<cmcPrintDevice> cuiMain::openPrintDevice(PrintTarget target)
{
    const std::string title = platform::fileNameToText(filePart(DisplayName()));
    if (target == PrintTarget::Printer) {
        if (!printServices_->HasPrinter()) {
            noPrinter();
            return nullptr;
        }
        return printServices_->SetupPrinter(title);
    }
    if (!dialogs_)
        return nullptr;
    cmcFileDialogs::Request request;
    request.folder = currentFolder_;
    request.fileName = pdfName(DisplayName());
    request.defaultExtension = GText("GI_Sys_Dialog_FPdf", 0);
    request.filter = GText("GI_Sys_Dialog_FPdf", 1);
    std::optional<std::string> chosen = dialogs_->AskSaveFile(request);
    if (!chosen)
        return nullptr;
    std::unique_ptr<cmcPrintDevice> device = printServices_->PdfFile(*chosen, title);
    if (!device)
        fileError("GI_Mess_FileErr_FileOpen");
    return device;
}

bool cuiMain::startPrint(std::unique_ptr<cmcPrintDevice> device, PrintTarget target, bool all)
{
    if (!device)
        return false;
    print_ = std::make_unique<PrintRun>();
    print_->device = std::move(device);
    print_->printer = makePrinter(*print_->device);
    print_->target = target;
    print_->all = all;
    // After each page pending window events are processed, so the progress dialog's Cancel button
    // gets its clicks during a long run.
    print_->printer->SetPageDone([this] {
        if (printServices_)
            printServices_->ProcessPending();
    });
    if (menu_)
        menu_->RefreshStates();
    printServices_->ShowProgress(GText("GI_Sys_Printer_PrintingDialog", 0), GText("GI_Sys_Printer_PrintingDialog", 1),
                                 GText("GI_Sys_Printer_PrintingDialog", 2), [this] {
                                     if (print_)
                                         print_->printer->Cancel();
                                 });
    // Lets the dialog show before the first page takes the time.
    printServices_->ProcessPending();
    platform::clock().sleepMs(kProgressSettleMs);
    return print_ != nullptr; // unless the window closed meanwhile
}

// Needs a run in print_; Begin runs once, on the first tick, then one tree node is printed per
// tick until cancel, a missing tree or the last node ends the run.
void cuiMain::printTick()
{
    PrintRun& run = *print_;
    if (run.node == 0 && !run.printer->Begun() && !run.printer->Begin()) {
        run.failed = true;
        endPrint();
        return;
    }
    if (!run.printer->Cancelled() && tree_ && run.node < tree_->NodeCount()) {
        std::string call = nodeCall(run.node++);
        if (!call.empty()) {
            run.inStep = true;
            run.printer->PrintSheet(call);
            run.inStep = false;
        }
    }
    if (run.printer->Cancelled() || !tree_ || run.node >= tree_->NodeCount())
        endPrint();
}

void cuiMain::endPrint()
{
    if (!print_)
        return;
    // print_ is emptied first, so calls made while the run ends find no run and return at once.
    std::unique_ptr<PrintRun> run = std::move(print_);
    // Failure is an earlier failure, or an End that fails on a run that was begun and not
    // cancelled; a cancelled run shows no message.
    const bool failed = run->failed || (run->printer->Begun() && !run->printer->End() && !run->printer->Cancelled());
    if (printServices_)
        printServices_->CloseProgress();
    if (failed) {
        // A failed PDF run reports a file-access error, a failed printer run the no-printer text.
        if (run->target == PrintTarget::Pdf)
            fileError("GI_Mess_FileErr_FileAccess");
        else
            noPrinter();
    }
    run.reset();
    refreshToolBar();
    if (menu_)
        menu_->RefreshStates();
}
