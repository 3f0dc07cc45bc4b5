#pragma once

#include "markup/cmcCellObj.h"

#include <cstdint>

// One grid cell of a sheet: its parsed cell and the multi-selection marks.
struct cmcCellCapsule {
    static constexpr uint8_t kMarked = 0x01;  // part of a multi-selection
    static constexpr uint8_t kRowMark = 0x02; // its row is marked (Line mode)

    cmcCellObj cell;
    uint8_t marks = 0;

    [[nodiscard]] bool AnyMark() const { return marks != 0; }
};
