/*
 * Keeps an image in step with a destination by rewriting it against the destination's default
 * image. ApplyDestinationFixUp copies the fixed common-area blocks and the destination-bound
 * bytes, then normalises every record of the four lists and recounts their header bytes. It then
 * cleans the bank names, rebuilds and announces the bank link index, and rewrites the voice
 * directory and format tag. CleanTonesAfterRead and PrepareWriteCopy walk the same lists through
 * one datCh bound to the image.
 */
#include "cells/DestinationFixUp.h"

#include "cells/DestinationChecks.h"
#include "cells/ImageMap.h"
#include "cells/NameRules.h"
#include "cells/VoiceTrack.h"
#include "cells/datCh.h"
#include "cells/indBankIndex.h"
#include "cells/indDestination.h"
#include "image/CloneMap.h"
#include "image/cmcEeprom.h"
#include "base/cmcEvMan.h"

#include <algorithm>

namespace {

// The three bytes from here are reset from the default image before the auto-write list is walked;
// the first is then lowered once per auto-write record in use.
constexpr int32_t kAutoWriteFree = 30408; // count of free auto-write records, then 2 more bytes
constexpr int32_t kTvStart = 30411;
constexpr int32_t kPresetStart = 30415;     // 3 bytes

struct Block {
    int32_t address;
    int32_t length;
};

// The common-area blocks that follow the destination whatever the file held.
constexpr Block kCopiedBlocks[] = {{30016, 210}, {30226, 28}, {30283, 4},   {30287, 3}, {30290, 6},
                                   {30296, 3},   {30299, 2},  {30312, 3},   {30315, 3}, {30318, 78},
                                   {30396, 6},   {30402, 6},  {30412, 3},   {30418, 2}, {30420, 16},
                                   {30436, 16},  {30456, 1},  {29131, 210}, {29341, 2}};

struct ChannelList {
    int kind;
    int count;
};
constexpr ChannelList kLists[] = {{datCh::KindChannel, imagemap::kChannelCount},
                                  {datCh::KindAutoWrite, imagemap::kAutoWriteCount},
                                  {datCh::KindTv, imagemap::kTvCount},
                                  {datCh::KindPreset, imagemap::kPresetCount}};

void copy(cmcEeprom& target, const cmcEeprom& defaults, int32_t address, int32_t length)
{
    for (int32_t a = address; a < address + length; ++a)
        target.SetByte(a, defaults.GetByte(a));
}

// Bits in `fromDefaults` take the default image's value, the others keep the target's.
void mergeBits(cmcEeprom& target, const cmcEeprom& defaults, int32_t address, uint8_t fromDefaults)
{
    // Example with mask 0xBE: defaults 0x00 and target 0xFF give 0x41, which is only the target's
    // bits 0 and 6.
    target.SetByte(address, uint8_t((defaults.GetByte(address) & fromDefaults) |
                                    (target.GetByte(address) & ~fromDefaults)));
}

// datCh binds an image it may write to; loading from the default image only reads it.
cmcEeprom& readOnly(const cmcEeprom& image) { return const_cast<cmcEeprom&>(image); }

void copyDestinationAreas(cmcEeprom& target, const cmcEeprom& defaults, const indDestination& destination)
{
    copy(target, defaults, 30254, 1);
    copy(target, defaults, 30255, 2);
    // Destination code 6 keeps the target's three bytes at 30257, and Japanese destinations keep
    // their byte at 30279; all others take the default image's bytes.
    if (destination.Code() != 6)
        copy(target, defaults, 30257, 3);
    if (!destination.IsJapanese())
        copy(target, defaults, 30279, 1);
    mergeBits(target, defaults, 30301, 0xBE); // bits 0 and 6 are the user's
    mergeBits(target, defaults, 30302, 0x63); // bits 2, 3 and 7 are the user's; bit 4 below
    // The 0x63 mask left bit 4 as the target had it; it is now set when the destination allows the
    // receive expansion and cleared when not.
    uint8_t expansion = destination.RxExpansion() ? 0x10 : 0x00;
    target.SetByte(30302, uint8_t((target.GetByte(30302) & ~0x10) | expansion));
    copy(target, defaults, 30303, 2);
    for (int32_t a = 30305; a <= 30307; ++a)
        mergeBits(target, defaults, a, 0xDF); // bit 5 is the user's
    for (const Block& block : kCopiedBlocks)
        copy(target, defaults, block.address, block.length);
}

// Resets each list's header bytes from the default image, rewrites every record of the list
// normalised, and rebuilds the header from the records in use. TV records go by the TV frequency
// rule, the others by the frequency, offset and name rules. A list with no record in use keeps the
// default header.
void normaliseLists(cmcEeprom& target, const cmcEeprom& defaults, const indDestination& destination)
{
    datCh record(target, destination.Code());
    for (const ChannelList& list : kLists) {
        if (list.kind == datCh::KindAutoWrite)
            copy(target, defaults, kAutoWriteFree, 3);
        else if (list.kind == datCh::KindTv)
            copy(target, defaults, kTvStart, 1);
        else if (list.kind == datCh::KindPreset)
            copy(target, defaults, kPresetStart, 3);

        bool firstSeen = false;
        for (int index = 0; index < list.count; ++index) {
            record.Load(list.kind, index);
            if (list.kind == datCh::KindTv) {
                record.Frequency = NormaliseTvFrequency(record.Frequency);
            } else {
                record.Frequency = NormaliseFrequency(record.Frequency);
                record.Offset = NormaliseOffset(record.Offset);
                ApplyNameRule(record.Name.data(), record.Name.size(), destination.Code());
            }
            // Stored before the in-use test, so records not in use are normalised too.
            record.Store(list.kind, index);
            if (!record.InUse())
                continue;
            if (list.kind == datCh::KindAutoWrite) {
                // Never below 0: a count that wrapped round would claim 255 free records.
                uint8_t free = target.GetByte(kAutoWriteFree);
                // Example: a default count of 2 with four auto-write records in use goes 1, 0, 0,
                // 0.
                target.SetByte(kAutoWriteFree, uint8_t(free > 0 ? free - 1 : 0));
            } else if (!firstSeen && list.kind == datCh::KindTv) {
                // Example: with TV records 0 to 2 not in use and 3 in use, the TV start byte
                // becomes 3, and later records leave it alone.
                target.SetByte(kTvStart, uint8_t(index));
            } else if (!firstSeen && list.kind == datCh::KindPreset) {
                for (int32_t a = kPresetStart; a < kPresetStart + 3; ++a)
                    target.SetByte(a, uint8_t(index));
            }
            firstSeen = true;
        }
    }
}

} // namespace

// The bank index is rebuilt only after the records and bank names are rewritten, and the event is
// sent only after the rebuild; the format tag is copied last.
void ApplyDestinationFixUp(cmcEeprom& target, const cmcEeprom& defaults, const indDestination& destination,
                           std::span<const VoiceSlot> voiceSlots, cmcEvMan* events)
{
    copyDestinationAreas(target, defaults, destination);
    normaliseLists(target, defaults, destination);
    for (int bank = 0; bank < imagemap::kBankCount; ++bank) {
        uint8_t name[imagemap::kNameLength];
        int32_t address = imagemap::kBankNames + bank * imagemap::kNameLength;
        target.Read(address, name, imagemap::kNameLength);
        ApplyNameRule(name, imagemap::kNameLength, destination.Code());
        target.Write(address, name, imagemap::kNameLength);
    }
    RebuildBankIndex(target);
    if (events)
        events->Send(bankindex::kChannelDataChanged);
    WriteVoiceDirectory(target, voiceSlots);
    copy(target, defaults, clonemap::kFormatTagAddress, int32_t(clonemap::kFormatTag.size()));
}

void CleanTonesAfterRead(cmcEeprom& image, const indDestination& destination)
{
    // Auto is left as Auto only on Japanese destinations; elsewhere the record reads it as FM.
    datCh record(image, destination.Code());
    for (const ChannelList& list : kLists) {
        // Only memory and auto-write records are visited; TV and preset records are left as they
        // are.
        if (list.kind != datCh::KindChannel && list.kind != datCh::KindAutoWrite)
            continue;
        for (int index = 0; index < list.count; ++index) {
            record.Load(list.kind, index);
            // A tone that the record's mode cannot carry falls back to 0 (OFF); every visited
            // record is stored again whether or not it changed.
            if (ToneIsError(record.ToneMode, record.Mode, record.Frequency))
                record.ToneMode = 0;
            record.Store(list.kind, index);
        }
    }
}

void PrepareWriteCopy(cmcEeprom& copy, const cmcEeprom& defaults, const indDestination& destination)
{
    datCh record(copy, destination.Code());
    // The default image is only read through this record: it is loaded, never stored.
    datCh factory(readOnly(defaults), destination.Code());
    for (const ChannelList& list : kLists) {
        for (int index = 0; index < list.count; ++index) {
            record.Load(list.kind, index);
            if (!record.InUse())
                continue;
            // A record the destination does not allow takes every field of the default record at
            // the same list and index.
            if (!destination.Allows(record.Frequency, list.kind)) {
                factory.Load(list.kind, index);
                record.AssignFields(factory);
            }
            // Stored even when the factory record is blank: the channel must not go out as it was.
            record.Store(list.kind, index);
        }
    }
}

std::vector<VoiceSlot> VoiceSlotsOf(const cmcEeprom& image)
{
    std::vector<VoiceSlot> slots;
    for (int t = 0; t < imagemap::kVoiceTrackCount; ++t) {
        std::optional<uint32_t> bytes = VoiceTrackBytes(image, t);
        // The table ends at the first track with no byte count; tracks after it are not looked at.
        if (!bytes)
            break;
        slots.push_back(VoiceSlot{VoiceTrackQuality(image, t), *bytes});
    }
    return slots;
}
