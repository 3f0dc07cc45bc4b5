/*
 * Builds one sheet in a window of its own: the constructor makes a panel that fills the window,
 * creates the sheet for the call text over it with tree icons as marks and the document's current
 * image, applies the font size, builds it and focuses the grid. ParseArguments and CheckCall are
 * static helpers for the command line.
 */
#include "app/SheetWindow.h"

#include "app/Icons.h"
#include "cells/ReceiverSheets.h"
#include "markup/CellParser.h"
#include "markup/cuiSheet.h"
#include "platform/TextCodec.h"
#include "base/Environ.h"
#include "base/indEnviron.h"
#include "shell/indMain.h"
#include "text/cmcGTex.h"
#include "ui/QtImageList.h"
#include "ui/cuiGrid.h"
#include "ui/cuiSheetPanel.h"

#include <QApplication>
#include <QPixmap>

SheetWindow::SheetWindow(const std::string& callText, int fontPercentage, QWidget* parent)
    : QMainWindow(parent), marks_(std::make_unique<QtImageList>(icons::treeList()))
{
    setWindowTitle(platform::toQString(callText));
    panel_ = new cuiSheetPanel(this);
    setCentralWidget(panel_);
    resize(1000, 640);
    // marks_ is set in the initialiser list, so it exists before the sheet that keeps a pointer to
    // it.
    sheet_ = CreateSheetForCallText(*panel_, callText, marks_.get(), Environ().Destination, Main().CurrentImage());
    sheet_->SetViewFontPercentage(fontPercentage);
    sheet_->Build();
    if (panel_->Grid())
        panel_->Grid()->setFocus();
}

// The sheet goes before its panel, which Qt deletes with the window.
SheetWindow::~SheetWindow() { sheet_.reset(); }

SheetWindow::Options SheetWindow::ParseArguments(const std::vector<std::string>& arguments)
{
    Options options;
    // Each switch takes the next argument; a switch in last place is ignored and a repeated switch
    // keeps its last value.
    for (size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "--sheet")
            options.callText = arguments[++i];
        else if (arguments[i] == "--screenshot")
            options.screenshot = arguments[++i];
        else if (arguments[i] == "--open")
            options.openFile = arguments[++i];
        else if (arguments[i] == "--select")
            options.select = arguments[++i];
    }
    return options;
}

std::string SheetWindow::CheckCall(const std::string& callText)
{
    SheetCall call = ParseSheetCall(callText);
    // All three keys must exist; the first missing one is reported, e.g. key "GI_Sheet_MemoryCH"
    // without "GI_Sheet_MemoryCH_Style". An empty key fails on the first suffix.
    for (const char* suffix : {"_Style", "_BasicCell", "_Cells"})
        if (call.key.empty() || !GTex().HasKey(call.key + suffix))
            return "No sheet '" + call.key + "' in the texts (missing '" + call.key + suffix + "').";
    return {};
}

bool SheetWindow::SaveScreenshot(const std::string& path)
{
    show();
    activateWindow();
    if (panel_->Grid())
        panel_->Grid()->setFocus();
    // Several event passes let layout and painting finish before grab renders the window.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    return grab().save(QString::fromStdString(path), "PNG");
}
