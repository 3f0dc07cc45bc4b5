/*
 * Holds the value rules by band for step, mode and tone, and a replaceable field-check hook that
 * defaults to the destination checks.
 */
#include "cells/FieldRules.h"

#include "cells/BandIndex.h"
#include "cells/DestinationChecks.h"
#include "image/data/AutoModeTable.h"

namespace {
FieldCheck& installed()
{
    static FieldCheck check;
    return check;
}
} // namespace

bool StepIsError(uint32_t step, uint32_t frequency, int destination)
{
    int band = BandIndex(frequency, destination);
    return (step == 6 && band != 1) || (step == 5 && band != 5);
}

bool ModeIsError(uint32_t mode, uint32_t frequency, int destination)
{
    int band = BandIndex(frequency, destination);
    if (mode == 1)
        return band == 0 || band == 1;
    if (mode >= 3 && mode <= 5)
        return band >= 9;
    return false;
}

bool ToneIsError(uint32_t toneMode, uint32_t mode, uint32_t frequency)
{
    // Auto (6) is judged by the mode that the automatic-mode table gives for the frequency.
    if (mode == 6)
        mode = uint32_t(imagedata::AutoModeOf(frequency));
    return mode != 0 && toneMode != 0 && toneMode != 7;
}

void SetFieldCheck(FieldCheck check) { installed() = std::move(check); }

FieldCheckMarks CheckField(const datCh& record, int32_t logic, const DestinationState& state)
{
    // An empty function falls back to DestinationFieldCheck; that covers the time before any
    // SetFieldCheck and the case where an empty one was installed.
    return installed() ? installed()(record, logic, state) : DestinationFieldCheck(record, logic, state);
}
