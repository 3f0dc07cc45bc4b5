#pragma once

#include "cells/VoiceTrack.h"

#include <cstdint>
#include <span>
#include <vector>

class cmcEeprom;
class cmcEvMan;
class indDestination;

// The track slots that the image's own voice track table describes. Used while no voice
// memory is loaded, so that the fix-up keeps the table the document came with.
[[nodiscard]] std::vector<VoiceSlot> VoiceSlotsOf(const cmcEeprom& image);

// Brings an image that enters or leaves the program into line with the destination: the areas
// that depend on the destination and that the user cannot edit take the default image's bytes,
// every channel record is normalised and its name cleaned, the bank names are cleaned, the
// voice track table is rebuilt from the track slots, and the format tag is restored. The bank
// link index of the target is rebuilt and event 39 sent to `events` (when given), so that
// whoever keeps an index of their own hears of it too. `defaults` is the new-document image of
// the destination.
void ApplyDestinationFixUp(cmcEeprom& target, const cmcEeprom& defaults, const indDestination& destination,
                           std::span<const VoiceSlot> voiceSlots, cmcEvMan* events);

// After a clone read, before the fix-up: a channel whose mode is not FM keeps no tone other
// than OFF or VSC (Auto resolves through the automatic-mode table on Japanese destinations).
// Every memory, scan-edge and auto-write record is stored again, normalised.
void CleanTonesAfterRead(cmcEeprom& image, const indDestination& destination);

// Just before a clone write, on a copy of the document: a channel in use whose frequency the
// destination does not allow is replaced by the default image's record of the same number, so
// the receiver never gets it; the document itself keeps its records.
void PrepareWriteCopy(cmcEeprom& copy, const cmcEeprom& defaults, const indDestination& destination);
