/*
 * Works out the warning and error marks the sheets show, both for each field of one channel record
 * and for each check cell, which sums up a whole list, a bank or the auto-write rows. Every check
 * is false for a record not in use. The only warning is the destination's frequency check; the
 * errors come from the frequency, step, mode, tone and bank-slot checks. ScanCheckCell maps a
 * check cell's logic number to a range of records and the set of error checks that apply to it. It
 * loads each record into one reused datCh and folds its marks in through accumulate. Logic numbers
 * are looked up by name once, and the check cells are treated as consecutive numbers.
 */
#include "cells/DestinationChecks.h"

#include "cells/AutoWriteOrder.h"
#include "cells/ImageMap.h"
#include "cells/datCh.h"
#include "cells/indBankIndex.h"
#include "markup/NameTables.h"

namespace {

// The logic numbers this file acts on, looked up once by name.
struct Logics {
    int32_t freq = LookupLogic("CL_Mch_Freq");
    int32_t fmStep = LookupLogic("CL_Mch_FMTS_Pitch");
    int32_t ssbStep = LookupLogic("CL_Mch_SSBTS_Pitch");
    int32_t decode = LookupLogic("CL_Mch_Decode");
    int32_t mode = LookupLogic("CL_Mch_Mode");
    int32_t bankGroup = LookupLogic("CL_Mch_Bank_Group");
    int32_t bankSlot = LookupLogic("CL_Mch_Bank_ChNo");
    int32_t memory0 = LookupLogic("CL_Check_MemoryCH0");
    int32_t memory9 = LookupLogic("CL_Check_MemoryCH9");
    int32_t scanEdges = LookupLogic("CL_Check_MemoryCHS");
    int32_t bankA = LookupLogic("CL_Check_BankCHA");
    int32_t bankZ = LookupLogic("CL_Check_BankCHZ");
    int32_t autoWrite = LookupLogic("CL_Check_AmwCH");
    int32_t tv = LookupLogic("CL_Check_TVCH");
    int32_t preset = LookupLogic("CL_Check_PreSetCH");
};

// Built on the first call only; every later call returns the same numbers.
const Logics& logics()
{
    static const Logics ids;
    return ids;
}

// Which error checks a range applies besides the destination warning.
enum ErrorChecks : unsigned {
    // Bits of a check set. Channel is every per-record check except the bank one, 31, and Channel
    // | Bank is 63.
    Invalid = 1,
    FmStep = 2,
    SsbStep = 4,
    Mode = 8,
    Tone = 16,
    Bank = 32,
    Steps = FmStep | SsbStep,
    Channel = Invalid | Steps | Mode | Tone,
};

// Records not in use add nothing. Warnings keep adding up across a range, but once an error is
// found the error checks are skipped for later records, since one error is enough to mark the
// cell. The || chain also stops at the first failing check.
void accumulate(CheckMarks& marks, const datCh& record, unsigned checks, const indDestination& destination)
{
    if (!record.InUse())
        return;
    marks.warning = marks.warning || FailsDestinationCheck(record, destination);
    if (marks.error)
        return;
    marks.error = ((checks & Invalid) && FrequencyInvalid(record)) ||
                  ((checks & FmStep) && FmStepError(record, destination)) ||
                  ((checks & SsbStep) && SsbStepError(record, destination)) ||
                  ((checks & Mode) && ModeError(record, destination)) ||
                  ((checks & Tone) && ToneError(record)) || ((checks & Bank) && BankConflict(record));
}

// Loads each record from first to last, inclusive, into one reused datCh.
CheckMarks scanList(cmcEeprom& image, const indDestination& destination, int kind, int first, int last,
                    unsigned checks)
{
    CheckMarks marks;
    datCh record(image, destination.Code());
    for (int index = first; index <= last; ++index) {
        record.Load(kind, index);
        accumulate(marks, record, checks, destination);
    }
    return marks;
}

CheckMarks scanBank(cmcEeprom& image, const indDestination& destination, int bank)
{
    CheckMarks marks;
    datCh record(image, destination.Code());
    for (int slot = 0; slot < imagemap::kSlotsPerBank; ++slot) {
        uint16_t entry = BankIndexEntry(image, bank, slot);
        // A slot claimed twice shows its error on the bank sheet, so the bank's entry shows it too.
        if (entry == bankindex::kConflict)
            marks.error = true;
        // An entry at or above the channel count names no channel and is not loaded. Every other
        // slot's channel gets the channel checks but not the bank check.
        if (entry >= imagemap::kChannelCount)
            continue;
        record.Load(datCh::KindChannel, entry);
        accumulate(marks, record, Channel, destination);
    }
    return marks;
}

CheckMarks scanAutoWrite(cmcEeprom& image, const indDestination& destination)
{
    CheckMarks marks;
    datCh record(image, destination.Code());
    // The rows the sheet shows, so that every mark counted here can be found there.
    for (int row = 0; row < imagemap::kAutoWriteCount; ++row) {
        // A negative number is a row with no record behind it. Only the step checks apply to these
        // records.
        int number = AutoWriteRecordOfRow(image, row);
        if (number < 0)
            continue;
        record.Load(datCh::KindAutoWrite, number);
        accumulate(marks, record, Steps, destination);
    }
    return marks;
}

} // namespace

indDestination DestinationOf(const DestinationState& state)
{
    return indDestination(state.destination, state.rxExpansion, state.fccInhibit);
}

bool FailsDestinationCheck(const datCh& record, const indDestination& destination)
{
    // The only warning: a record in use whose frequency the destination does not allow for its
    // kind.
    return record.InUse() && !destination.Allows(record.Frequency, record.Kind);
}

bool FrequencyInvalid(const datCh& record) { return record.InUse() && !record.HasValidFrequency(); }

bool FmStepError(const datCh& record, const indDestination& destination)
{
    return record.InUse() && StepIsError(record.FmStep, record.Frequency, destination.Code());
}

bool SsbStepError(const datCh& record, const indDestination& destination)
{
    return record.InUse() && StepIsError(record.SsbStep, record.Frequency, destination.Code());
}

bool ModeError(const datCh& record, const indDestination& destination)
{
    return record.InUse() && ModeIsError(record.Mode, record.Frequency, destination.Code());
}

bool ToneError(const datCh& record)
{
    return record.InUse() && ToneIsError(record.ToneMode, record.Mode, record.Frequency);
}

bool BankConflict(const datCh& record)
{
    // A bank number at or above the bank count means the record is in no bank, so it cannot
    // conflict. Otherwise the index entry for its bank and slot decides.
    return record.InUse() && record.Bank < uint32_t(imagemap::kBankCount) &&
           BankIndexEntry(record.Image(), int(record.Bank), int(record.Slot)) == bankindex::kConflict;
}

// Marks for one cell of one record. Only the frequency cell can carry a warning. The decode cell
// shows the tone check, and both bank cells show the conflict. Any other logic gets no marks.
CheckMarks FieldMarks(int32_t logic, const datCh& record, const indDestination& destination)
{
    const Logics& ids = logics();
    CheckMarks marks;
    if (logic == ids.freq) {
        marks.warning = FailsDestinationCheck(record, destination);
        marks.error = FrequencyInvalid(record);
    } else if (logic == ids.fmStep) {
        marks.error = FmStepError(record, destination);
    } else if (logic == ids.ssbStep) {
        marks.error = SsbStepError(record, destination);
    } else if (logic == ids.decode) {
        marks.error = ToneError(record);
    } else if (logic == ids.mode) {
        marks.error = ModeError(record, destination);
    } else if (logic == ids.bankGroup || logic == ids.bankSlot) {
        marks.error = BankConflict(record);
    }
    return marks;
}

FieldCheckMarks DestinationFieldCheck(const datCh& record, int32_t logic, const DestinationState& state)
{
    CheckMarks marks = FieldMarks(logic, record, DestinationOf(state));
    return {marks.warning, marks.error};
}

CheckMarks ScanCheckCell(int32_t checkLogic, cmcEeprom& image, const indDestination& destination)
{
    const Logics& ids = logics();
    if (checkLogic >= ids.memory0 && checkLogic <= ids.memory9) {
        // Each memory check cell covers 100 channels; for example, CL_Check_MemoryCH3 scans
        // channels 300 to 399.
        int first = (checkLogic - ids.memory0) * 100;
        return scanList(image, destination, datCh::KindChannel, first, first + 99, Channel | Bank);
    }
    // The channels after the memory channels, up to the last channel.
    if (checkLogic == ids.scanEdges)
        return scanList(image, destination, datCh::KindChannel, imagemap::kMemoryChannelCount,
                        imagemap::kChannelCount - 1, Channel | Bank);
    // Bank check cells count up from bank A as bank 0.
    if (checkLogic >= ids.bankA && checkLogic <= ids.bankZ)
        return scanBank(image, destination, checkLogic - ids.bankA);
    if (checkLogic == ids.autoWrite)
        return scanAutoWrite(image, destination);
    // TV records are checked for mode only.
    if (checkLogic == ids.tv)
        return scanList(image, destination, datCh::KindTv, 0, imagemap::kTvCount - 1, Mode);
    if (checkLogic == ids.preset)
        return scanList(image, destination, datCh::KindPreset, 0, imagemap::kPresetCount - 1, Channel);
    // A logic number that is not a check cell gets neither mark.
    return {};
}

std::vector<int32_t> CheckCellLogics()
{
    const Logics& ids = logics();
    std::vector<int32_t> all;
    // Every logic number from the first memory check to the preset check, taken as consecutive.
    for (int32_t id = ids.memory0; id <= ids.preset; ++id)
        all.push_back(id);
    return all;
}

CheckCounts CountCheckMarks(cmcEeprom& image, const indDestination& destination)
{
    CheckCounts counts;
    // Each check cell counts once: as an error if it has one, otherwise as a warning if it has
    // one.
    for (int32_t logic : CheckCellLogics()) {
        CheckMarks marks = ScanCheckCell(logic, image, destination);
        if (marks.error)
            ++counts.errors;
        else if (marks.warning)
            ++counts.warnings;
    }
    return counts;
}
