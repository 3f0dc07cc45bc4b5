#pragma once

#include <functional>
#include <memory>

struct clsSheetCellId;

// The cell logic as a sheet sees it: one entry that answers a display request (mode 0: fill
// the output text and the mark flags) or an activation (mode 1: act on the command, menu value
// or edited text). The result of an activation is 0 (nothing), 1 (consumed) or 2 (open the
// in-place editor with the output text and the selection start and length).
class cmcCellHandler {
public:
    enum Mode { Display = 0, Activation = 1 };
    enum Result { Nothing = 0, Consumed = 1, OpenEditor = 2 };

    virtual ~cmcCellHandler() = default;
    virtual int Dispatch(clsSheetCellId& id, int mode) = 0;
};

// Until a cell logic is installed, every bound cell shows "<logic id> *Yet*", as the cell logic
// itself does for an identifier it does not know; activations do nothing.
class cmcPendingCellLogic final : public cmcCellHandler {
public:
    int Dispatch(clsSheetCellId& id, int mode) override;
};

// Where sheets get their own active cell from. The cell-logic layer installs its factory; the
// default makes a cmcPendingCellLogic.
using cmcActiveCellFactory = std::function<std::unique_ptr<cmcCellHandler>()>;
void SetActiveCellFactory(cmcActiveCellFactory factory);
[[nodiscard]] std::unique_ptr<cmcCellHandler> CreateActiveCell();
