/*
 * Builds the image of a new document for one destination, falling back to destination 0 when the
 * number is out of range. It sizes the image, zeroes the cloned memory map and then writes the
 * destination's defaults and the empty-list markers over it. The zero fill has to come first,
 * because every later write lands inside the zeroed range or after it.
 */
#include "cells/NewDocument.h"

#include "cells/ImageMap.h"
#include "image/CloneMap.h"
#include "image/cmcEeprom.h"
#include "image/data/DestinationTables.h"
#include "image/data/RxCodes.h"
#include "image/ReceiverModel.h"

namespace {

constexpr int32_t kMapEnd = 30528; // first address past the cloned memory map
constexpr int32_t kBankLinkIndexBytes = imagemap::kBankCount * imagemap::kSlotsPerBank * 2;
constexpr int32_t kListFlagsFirst = 26786; // auto-write bitmap .. preset bitmap
constexpr int32_t kListFlagsLast = 27030;
constexpr int32_t kVoiceTrackCount = 29343; // 16 bits
constexpr int32_t kVoiceTrackTableEnd = 29440;
constexpr int32_t kBankNamesEnd = 29648;

void fill(cmcEeprom& image, int32_t first, int32_t last, uint8_t value)
{
    for (int32_t a = first; a <= last; ++a)
        image.SetByte(a, value);
}

template <typename Row> void put(cmcEeprom& image, int32_t address, const Row& row, int32_t length)
{
    image.Write(address, row.data(), length);
}

} // namespace

void BuildNewDocumentImage(cmcEeprom& image, int destination)
{
    const int v = destination >= 0 && destination < imagedata::kDestinations ? destination : 0;
    image.SetSize(int32_t(receiver::kImageSize));

    fill(image, 0, kMapEnd - 1, 0);
    // Every entry of the bank link index becomes 0xFFFF, which slotChannels reads as an empty slot
    // because it is at least 1050.
    fill(image, imagemap::kBankLinkIndex, imagemap::kBankLinkIndex + kBankLinkIndexBytes - 1, 0xFF);
    put(image, imagemap::kBandDefaults, imagedata::BandDefaults(v), imagedata::kBandDefaultImageBytes);
    put(image, imagedata::kMemoryDefaultAddress, imagedata::MemoryDefaults(v),
        imagedata::kMemoryDefaultRowSize);
    put(image, imagedata::kScanEdgeAddress, imagedata::ScanEdgeDefaults(v), imagedata::kScanEdgeImageBytes);
    put(image, imagemap::kTvDefault, imagedata::TvDefaultRecord(), imagedata::kTvDefaultSize);
    for (int32_t k = 0; k < imagemap::kChannelCount; ++k) {
        // Each channel's pair at kBankSlots gets a bank byte of 0xFF and a slot of 0.
        image.SetByte(imagemap::kBankSlots + 2 * k, 0xFF);
        image.SetByte(imagemap::kBankSlots + 2 * k + 1, 0);
    }
    put(image, imagedata::kChannelFlagAddress, imagedata::ChannelFlagDefaults(v),
        imagedata::kChannelFlagRowSize);
    // Sets every bit from the auto-write bitmap through the preset bitmap to 1. This span also
    // holds the auto-write order list, where each 0xFF byte (255, at least 200) marks an empty
    // entry.
    fill(image, kListFlagsFirst, kListFlagsLast, 0xFF);
    put(image, imagedata::kBlock29131Address, imagedata::Block29131Defaults(v), imagedata::kBlock29131Size);
    // Zeroes the two-byte voice track count.
    fill(image, kVoiceTrackCount, kVoiceTrackCount + 1, 0);
    // Bytes 29345..29440 are the 96 bytes of 32 three-byte voice track entries.
    fill(image, imagemap::kVoiceTrackTable, kVoiceTrackTableEnd, 0xFF);
    // Bytes 29441..29648 are the 26 × 8 = 208 bank name characters.
    fill(image, imagemap::kBankNames, kBankNamesEnd, ' ');
    fill(image, clonemap::kCommentAddress, clonemap::kCommentAddress + clonemap::kCommentLength - 1, ' ');
    put(image, imagedata::kCommonSettingsAddress, imagedata::BandDefaults(v), imagedata::kBandDefaultRowSize);
    put(image, imagedata::kFixedBlock30254Address, imagedata::FixedBlock30254(),
        imagedata::kFixedBlock30254Size);
    image.Write(clonemap::kFormatTagAddress, reinterpret_cast<const uint8_t*>(clonemap::kFormatTag.data()),
                int32_t(clonemap::kFormatTag.size()));
}
