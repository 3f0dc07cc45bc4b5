#pragma once

#include <cstdint>
#include <string>
#include <vector>

class cmcCellHandler;

// One entry of the warning-check list ("GI_WarningCheckList"): the sheet call whose tree node
// it marks, and the marks the cell logic gave its check cell.
struct WarningCheck {
    std::string callText;
    bool error = false;
    bool warning = false;
};

// Asks the cell logic for the marks of every check cell of the list, in list order, up to the
// first line that begins with "#". `owner` is the asking object as the logic sees it. The tree
// marks and the command-line companion both run the checks through here.
[[nodiscard]] std::vector<WarningCheck> RunWarningChecks(cmcCellHandler& logic, void* owner);
