/*
 * Derives the bank link index from the channel records and keeps it current. RebuildBankIndex
 * first sets every entry to kEmpty, then walks all channels, skipping blank ones and those whose
 * bank or slot lies outside the index, and writes each channel's number into its slot, or
 * kConflict once a second channel claims it. Entries are 16-bit, low byte first. indBankIndex
 * registers onEvent at construction and unregisters it in its destructor, rebuilding on every
 * channel-data event.
 */
#include "cells/indBankIndex.h"

#include "cells/ImageMap.h"
#include "image/cmcEeprom.h"
#include "base/cmcEvMan.h"

using namespace imagemap;

namespace {

int32_t entryAddress(int bank, int slot)
{
    // Two bytes per entry with banks laid end to end: bank 1, slot 3 sits at kBankLinkIndex +
    // (kSlotsPerBank + 3) * 2.
    return kBankLinkIndex + (bank * kSlotsPerBank + slot) * 2;
}

bool inIndex(int bank, int slot)
{
    return bank >= 0 && bank < kBankCount && slot >= 0 && slot < kSlotsPerBank;
}

} // namespace

void RebuildBankIndex(cmcEeprom& image)
{
    // The clearing must come first: the second loop reads each entry to tell a first claimant from
    // a later one.
    for (int entry = 0; entry < kBankCount * kSlotsPerBank; ++entry) {
        image.SetByte(kBankLinkIndex + entry * 2, uint8_t(bankindex::kEmpty));
        image.SetByte(kBankLinkIndex + entry * 2 + 1, uint8_t(bankindex::kEmpty >> 8));
    }
    for (int channel = 0; channel < kChannelCount; ++channel) {
        // One blank bit per channel, eight to a byte: channel 10 is bit 2 of byte 1.
        bool blank = (image.GetByte(kChannelBlankBits + channel / 8) >> (channel % 8)) & 1;
        int bank = image.GetByte(kBankSlots + channel * 2);
        int slot = image.GetByte(kBankSlots + channel * 2 + 1);
        if (blank || !inIndex(bank, slot))
            continue;
        int32_t address = entryAddress(bank, slot);
        // A third or later claimant finds kConflict, not kEmpty, so the entry stays kConflict.
        uint16_t value = BankIndexEntry(image, bank, slot) == bankindex::kEmpty ? uint16_t(channel)
                                                                                : bankindex::kConflict;
        image.SetByte(address, uint8_t(value));
        image.SetByte(address + 1, uint8_t(value >> 8));
    }
}

uint16_t BankIndexEntry(const cmcEeprom& image, int bank, int slot)
{
    if (!inIndex(bank, slot))
        return bankindex::kEmpty;
    int32_t address = entryAddress(bank, slot);
    return uint16_t(image.GetByte(address) | image.GetByte(address + 1) << 8);
}

indBankIndex::indBankIndex(cmcEeprom& image, cmcEvMan& events) : image_(image), events_(events)
{
    events_.Register(&indBankIndex::onEvent, this);
}

indBankIndex::~indBankIndex()
{
    events_.Unregister(&indBankIndex::onEvent, this);
}

void indBankIndex::onEvent(void* context, const cmcEvent& event)
{
    // Any other event is ignored; the context is the object registered in the constructor.
    if (event.id == bankindex::kChannelDataChanged)
        static_cast<indBankIndex*>(context)->Rebuild();
}
