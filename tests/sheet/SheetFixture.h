/*
 * Fixtures for the sheet tests. Texts installs a line store and an event manager as globals for as
 * long as it lives. TestHost stands in for the panels, holding a RecordingGrid, the editor state
 * and counters. RecordingLogic logs every activation and answers through an optional callback.
 * Built puts these together and builds a BasedSheet named "GI_Sheet_T" from the three blocks that
 * SheetLines produces. Built's members are declared so that the globals are installed before the
 * sheet is constructed, and its destructor resets the sheet first.
 */
#pragma once

#include "markup/clsSheetCellId.h"
#include "markup/cmcCellHandler.h"
#include "markup/cmcCellObj.h"
#include "markup/cuiSheet.h"
#include "platform/Clock.h"
#include "base/cmcEvMan.h"
#include "text/Overlay.h"
#include "text/cmcGTex.h"
#include "ui/cuiGrid.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sheettest {

// A grid that remembers which cells were invalidated.
class RecordingGrid final : public cuiGrid {
public:
    // Records the cell and then lets the base grid invalidate it, so drawing behaves as it would
    // normally.
    void InvalidateCell(int32_t col, int32_t row) override
    {
        invalidated.insert({col, row});
        cuiGrid::InvalidateCell(col, row);
    }
    std::set<std::pair<int32_t, int32_t>> invalidated;
};

// A host without panels: a bare grid, an editor that is a flag and a text, and a record of
// popup menus and hides.
class TestHost final : public cmcSheetHost {
public:
    void SetHostEvents(cmcSheetHostEvents* events) override { events_ = events; }
    void CreateTitle(const std::string& title, const std::optional<cmcFont>&, uint32_t) override { titles.push_back(title); }
    // Remembers the requested frame and replaces any earlier grid with a new 600x400 one that is
    // shown. That fixed size lets wide columns scroll horizontally.
    cmcGridPort& CreateGrid(Frame frame) override
    {
        this->frame = frame;
        grid = std::make_unique<RecordingGrid>();
        grid->resize(600, 400);
        grid->show();
        return *grid;
    }
    void SetGridFont(const cmcFont&) override {}
    void DestroyPanels() override { grid.reset(); }
    void ShowPanels() override {}
    void HideOwner() override { ++hides; }
    // Stores the editor's rectangle, text and selection and marks it as showing. Tests overwrite
    // editorText afterwards to stand for typing, because EditorText returns that field.
    void ShowEditor(const cmcRect& rect, const cmcFont&, const std::string& text, int32_t start, int32_t length) override
    {
        editorRect = rect, editorText = text, editorStart = start, editorLength = length, editorShowing = true;
    }
    void HideEditor() override { editorShowing = false; }
    [[nodiscard]] bool EditorShowing() const override { return editorShowing; }
    [[nodiscard]] std::string EditorText() const override { return editorText; }
    void SetPopupMenu(const std::string& name) override { popups.push_back(name); }
    void PopupAt(int32_t, int32_t) override { ++popupOpens; }
    void SetAutoPopup(bool) override {}

    cmcSheetHostEvents* events_ = nullptr;
    std::unique_ptr<RecordingGrid> grid;
    Frame frame = Frame::Lowered;
    std::vector<std::string> titles;
    std::vector<std::string> popups;
    int hides = 0;
    int popupOpens = 0;
    bool editorShowing = false;
    std::string editorText;
    cmcRect editorRect;
    int32_t editorStart = 0, editorLength = 0;
};

// A cell logic that records every activation and answers as told.
class RecordingLogic final : public cmcCellHandler {
public:
    // One activation: the cell's logic and argument, the id's command, menu value, origin and
    // input text, the clock tick when it arrived, and the caller.
    struct Call {
        int32_t logic = 0;
        int32_t argument = 0;
        int32_t command = 0;
        int32_t menuValue = 0;
        uint8_t origin = 0;
        std::string input;
        uint32_t at = 0;
        const clsSheetCellId* caller = nullptr;
    };

    // Display requests answer "v" followed by the cell's argument and are not recorded. Every
    // other mode is logged and then returns whatever answer gives, or Nothing when no answer is
    // set. id.cell is dereferenced, so it must be set.
    int Dispatch(clsSheetCellId& id, int mode) override
    {
        if (mode == Display) {
            id.outputText = "v" + std::to_string(id.cell->argument);
            return Nothing;
        }
        calls.push_back(Call{id.cell->logic, id.cell->argument, id.command, id.menuValue, id.origin, id.inputText,
                             platform::clock().tickMs(), id.caller});
        return answer ? answer(id) : Nothing;
    }

    std::vector<Call> calls;
    std::function<int(clsSheetCellId&)> answer;
};

// A text store of the test's own lines, with an event manager, installed globally.
class Texts {
public:
    // "#End_Of_Ovl" is appended before any pointer is taken, so no later push_back moves the
    // strings the pointers refer to. Copying is deleted because pointers_ points into lines_ and
    // the globals point at these members.
    explicit Texts(std::vector<std::string> lines) : lines_(std::move(lines))
    {
        lines_.push_back("#End_Of_Ovl");
        for (const std::string& line : lines_)
            pointers_.push_back(line.c_str());
        overlay_ = Overlay{pointers_.data(), pointers_.size()};
        store_.AttachOverlay(overlay_);
        SetGTex(&store_);
        SetEvMan(&events_);
    }
    ~Texts()
    {
        SetEvMan(nullptr);
        SetGTex(nullptr);
    }
    Texts(const Texts&) = delete;
    Texts& operator=(const Texts&) = delete;

    cmcEvMan& Events() { return events_; }

private:
    std::vector<std::string> lines_;
    std::vector<const char*> pointers_;
    Overlay overlay_;
    cmcGTex store_;
    cmcEvMan events_;
};

// The three blocks of a sheet "GI_Sheet_T".
inline std::vector<std::string> SheetLines(const std::string& style, const std::string& basic,
                                           const std::vector<std::string>& cells)
{
    // Each block starts with a "#GI_Sheet_T_..." header, and a lone "#" closes the cell block.
    std::vector<std::string> lines{"#GI_Sheet_T_Style", style, "#GI_Sheet_T_BasicCell", basic, "#GI_Sheet_T_Cells"};
    lines.insert(lines.end(), cells.begin(), cells.end());
    lines.push_back("#");
    return lines;
}

// A sheet whose argument base is its first parameter.
class BasedSheet : public cuiSheet {
public:
    using cuiSheet::cuiSheet;
    void SetParameters(const std::string& parameters) override
    {
        cuiSheet::SetParameters(parameters);
        // atoi reads the leading number of the parameters, so "100" gives base 100 and an empty
        // string gives 0.
        argumentBase_ = std::atoi(parameters.c_str());
    }
};

// Texts, host, logic and a built sheet over them.
struct Built {
    // texts is the first member, so the store and event manager are installed before the sheet is
    // built. The handler is set before Build because building already asks the logic for display
    // text.
    explicit Built(const std::string& style, const std::string& basic, const std::vector<std::string>& cells,
                   bool framed = false, const std::string& parameters = {}, const clsSheetCellId* caller = nullptr)
        : texts(SheetLines(style, basic, cells))
    {
        sheet = std::make_unique<BasedSheet>(host, caller, 0, 0, nullptr, "GI_Sheet_T", nullptr);
        sheet->SetHandler(&logic);
        sheet->SetFramed(framed);
        sheet->SetParameters(parameters);
        sheet->Build();
    }
    ~Built() { sheet.reset(); }

    RecordingGrid& Grid() { return *host.grid; }
    // Returns (column, row), the same order SelectCell takes.
    [[nodiscard]] std::pair<int32_t, int32_t> Current() { return {host.grid->Col(), host.grid->Row()}; }

    Texts texts;
    TestHost host;
    RecordingLogic logic;
    std::unique_ptr<BasedSheet> sheet;
};

} // namespace sheettest
