#pragma once

#include "cells/NewDocument.h"
#include "cells/datCh.h"
#include "cells/indBankIndex.h"
#include "image/cmcEeprom.h"

#include <cstdint>

namespace desttest {

// A channel record as a test describes it; everything else is the band's plain FM default.
struct Channel {
    uint32_t frequency = 145000000;
    uint32_t mode = 0;
    uint32_t toneMode = 0;
    uint32_t fmStep = 3;  // 5k
    uint32_t ssbStep = 2; // 1k
    uint32_t bank = datCh::kNoBank;
    uint32_t slot = 0;
};

// Stores the channel as record (kind, index) in use, and keeps the bank link index current.
inline void Put(cmcEeprom& image, int destination, int kind, int index, const Channel& c)
{
    datCh record(image, destination);
    record.Load(kind, index);
    record.SetInUse(true);
    record.Frequency = c.frequency;
    record.Mode = c.mode;
    record.ToneMode = c.toneMode;
    record.FmStep = c.fmStep;
    record.SsbStep = c.ssbStep;
    record.Bank = c.bank;
    record.Slot = c.slot;
    record.Store(kind, index);
    RebuildBankIndex(image);
}

inline datCh Loaded(cmcEeprom& image, int destination, int kind, int index)
{
    datCh record(image, destination);
    record.Load(kind, index);
    return record;
}

} // namespace desttest
