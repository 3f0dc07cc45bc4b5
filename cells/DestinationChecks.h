#pragma once

#include <cstdint>
#include <vector>

class cmcEeprom;
class datCh;
class indDestination;

// The checks behind the warning ('!') and error ('x') marks: per channel record, per field,
// per selection option and per range of rows. Pure functions of the image and the
// destination; every record check is false for a record that is not in use.

struct CheckMarks {
    bool warning = false;
    bool error = false;
};

// The rules by value, for a channel in band `band` (0..12).
[[nodiscard]] bool StepCodeIsError(uint32_t step, int band); // 9k outside band 1, 8.33k outside band 5
[[nodiscard]] bool ModeCodeIsError(uint32_t mode, int band); // WFM in bands 0-1, LSB/USB/CW in 9-12
[[nodiscard]] bool ToneModeIsError(uint32_t toneMode, uint32_t effectiveMode); // tone on a mode other than FM

// The record's mode, with Auto resolved through the automatic-mode table.
[[nodiscard]] uint32_t EffectiveMode(const datCh& record);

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

// CL_FlexMarking: whether choosing option `value` in the selection sheet of the parent cell
// (`parentLogic`, the step, mode or tone cell) would put an error on the parent's channel.
[[nodiscard]] bool OptionIsError(int32_t parentLogic, uint32_t value, const datCh& parent,
                                 const indDestination& destination);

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
