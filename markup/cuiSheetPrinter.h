#pragma once

#include "markup/cmcPrintDevice.h"
#include "markup/cmcPrintLayout.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class cmcGTex;
class cmcSheetHost;
class cuiSheet;

// Prints sheets onto a print device, each from its call text. Printing does not copy the
// screen: for every sheet it builds a print copy on a hidden owner, with the device's canvas,
// the device scale and the printer font size ("GI_Sys_Printer_FontPoints"), cuts it into pages
// that repeat the fixed rows and columns (spanned headings kept together), and draws each page's
// frame and cells with the sheet's own cell drawing in its printing variant. A sheet marked
// "NoPrint" prints nothing.
//
// One printer serves one document, be it one sheet or all sheets in turn; pages are counted
// over the whole document. It owns each print copy only while that sheet prints, and the
// device stays the caller's. Cancel stops before the next page; the hook run after every page
// is where the caller lets a Cancel button be pressed.
class cuiSheetPrinter {
public:
    // A print copy with the owner it is built on; the sheet goes before its owner.
    struct PrintCopy {
        std::unique_ptr<cmcSheetHost> owner;
        std::unique_ptr<cuiSheet> sheet;
    };
    // Makes the sheet of a call text as the main window would, not yet built.
    using CopyFactory = std::function<PrintCopy(const std::string& callText)>;

    static constexpr uint32_t kBlack = 0x00000000;

    // The edges come from "GI_Sys_Printer_Margins" and the device's page. store null: the
    // global text store.
    cuiSheetPrinter(cmcPrintDevice& device, CopyFactory factory, cmcGTex* store = nullptr);

    // Starts the document; false when the device cannot start one (nothing prints then).
    bool Begin();
    void PrintSheet(const std::string& callText);
    // Ends the document, which the device keeps unless it was cancelled; false when it failed.
    bool End();

    void Cancel() { cancelled_ = true; }
    [[nodiscard]] bool Cancelled() const { return cancelled_; }
    [[nodiscard]] bool Begun() const { return begun_; }
    [[nodiscard]] int32_t Pages() const { return pages_; }
    [[nodiscard]] const cmcPrintEdges& Edges() const { return edges_; }
    void SetPageDone(std::function<void()> hook) { pageDone_ = std::move(hook); }

private:
    void printPages(cuiSheet& sheet);
    void drawFrame(cuiSheet& sheet, const cmcPrintFrame& frame);
    void drawRegion(cuiSheet& sheet, const cmcRect& area, int32_t firstCol, int32_t cols, int32_t firstRow,
                    int32_t rows);
    [[nodiscard]] cmcGTex& store() const;

    cmcPrintDevice& device_;
    CopyFactory factory_;
    cmcGTex* store_ = nullptr;
    cmcPrintEdges edges_;
    bool begun_ = false;
    bool cancelled_ = false;
    int32_t pages_ = 0;
    std::function<void()> pageDone_;
};
