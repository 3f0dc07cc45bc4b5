#pragma once

#include <cstdint>
#include <functional>

class datCh;

// The destination the program is set up for: code 0..15 (16 = none), and the two flags of the
// clone information.
struct DestinationState {
    int destination = 16;
    bool rxExpansion = false;
    bool fccInhibit = false;
};

// Which values a field may not take on a channel, by the band of the channel's frequency.
// The selection options are marked with these; the destination checks use them for the
// field marks.

// Step 6 (9k) outside band 1, step 5 (8.33k) outside band 5.
[[nodiscard]] bool StepIsError(uint32_t step, uint32_t frequency, int destination);
// WFM in bands 0 and 1; LSB, USB and CW in bands 9 to 12.
[[nodiscard]] bool ModeIsError(uint32_t mode, uint32_t frequency, int destination);
// A tone mode other than OFF and VSC on a channel whose mode is not FM; Auto takes the mode of
// the automatic-mode table for the frequency.
[[nodiscard]] bool ToneIsError(uint32_t toneMode, uint32_t mode, uint32_t frequency);

// The marks a field of a channel carries beyond those the active cell knows itself (an invalid
// frequency, a bank slot claimed twice): the destination checks, unless a test installs a
// check of its own.
struct FieldCheckMarks {
    bool warning = false;
    bool error = false;
};
using FieldCheck = std::function<FieldCheckMarks(const datCh& record, int32_t logic, const DestinationState& state)>;
void SetFieldCheck(FieldCheck check);
[[nodiscard]] FieldCheckMarks CheckField(const datCh& record, int32_t logic, const DestinationState& state);
