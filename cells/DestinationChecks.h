#pragma once

#include "cells/FieldRules.h"
#include "cells/indDestination.h"

#include <cstdint>
#include <vector>

class cmcEeprom;
class datCh;

// The checks behind the warning ('!') and error ('x') marks: per channel record, per field and
// per range of rows. Pure functions of the image and the destination, on the value rules of
// FieldRules.h (which the selection options are marked with too); every record check is false
// for a record that is not in use.

struct CheckMarks {
    bool warning = false;
    bool error = false;
};

// The destination as the active cell holds it.
[[nodiscard]] indDestination DestinationOf(const DestinationState& state);

[[nodiscard]] bool FailsDestinationCheck(const datCh& record, const indDestination& destination);
[[nodiscard]] bool FrequencyInvalid(const datCh& record);
[[nodiscard]] bool FmStepError(const datCh& record, const indDestination& destination);
[[nodiscard]] bool SsbStepError(const datCh& record, const indDestination& destination);
[[nodiscard]] bool ModeError(const datCh& record, const indDestination& destination);
[[nodiscard]] bool ToneError(const datCh& record);
// The record's (bank, slot) is claimed by another channel too; reads the bank link index of
// the record's image.
[[nodiscard]] bool BankConflict(const datCh& record);

// The marks of one field cell of a channel row: the frequency cell carries the destination
// warning and the invalid-frequency error, the step, mode and tone cells their checks, the
// bank cells the conflict. Other cells carry none.
[[nodiscard]] CheckMarks FieldMarks(int32_t logic, const datCh& record, const indDestination& destination);
// The same, as the active cell's field-check hook asks for it.
[[nodiscard]] FieldCheckMarks DestinationFieldCheck(const datCh& record, int32_t logic,
                                                    const DestinationState& state);

// The scan of one CL_Check_ cell over its rows (memory hundreds, scan edges, banks A..Z, auto
// write, TV, preset). A logic that is not a check cell gives no marks. The bank link index of
// the image must be current.
[[nodiscard]] CheckMarks ScanCheckCell(int32_t checkLogic, cmcEeprom& image,
                                       const indDestination& destination);

// Every check cell, in the order of the warning-check list.
[[nodiscard]] std::vector<int32_t> CheckCellLogics();

// What the clone write asks before it writes: how many check entries carry an error, and how
// many carry a warning but no error.
struct CheckCounts {
    int errors = 0;
    int warnings = 0;
};
[[nodiscard]] CheckCounts CountCheckMarks(cmcEeprom& image, const indDestination& destination);
