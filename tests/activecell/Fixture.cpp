/*
 * Builds clone-image test documents in a cmcEeprom for the cell-logic and command-line tests.
 * MakeEmptyDocument sizes the image and fills its blank-bit areas, order and slot tables and
 * voice-track table with 0xFF and its name and comment areas with spaces. It then copies the
 * destination-1 band defaults, the fixed block, the TV default record and the format tag.
 * MakeVariedDocument starts from that and stores records of every kind through one reused datCh,
 * and WriteVariedFile saves the result as a file. Both builders call RebuildBankIndex last, after
 * every store, so the index matches the final bank slots.
 */
#include "Fixture.h"

#include "cells/ImageMap.h"
#include "cells/datCh.h"
#include "cells/indBankIndex.h"
#include "image/CloneMap.h"
#include "image/cmcEeprom.h"
#include "image/data/DestinationTables.h"
#include "shell/indMain.h"

#include <algorithm>
#include <cstring>

namespace activecelltest {

namespace {

// Writes length bytes, one SetByte per address from address upward; a length of 0 writes nothing.
void fill(cmcEeprom& image, int32_t address, int32_t length, uint8_t value)
{
    for (int32_t i = 0; i < length; ++i)
        image.SetByte(address + i, value);
}

void name(datCh& r, const char* text)
{
    r.Name.fill(' ');
    // Pads with spaces first, then copies at most eight bytes with no terminator: "WX" leaves six
    // trailing spaces, longer text is cut at eight, and "" leaves the name all spaces.
    std::memcpy(r.Name.data(), text, std::min<size_t>(8, std::strlen(text)));
}

} // namespace

void MakeEmptyDocument(cmcEeprom& image)
{
    using namespace imagemap;
    image.SetSize(int32_t(indMain::kImageSize));
    fill(image, kChannelBlankBits, 132, 0xFF);
    fill(image, kAutoWriteBlankBits, 25, 0xFF);
    fill(image, kAutoWriteOrder, kAutoWriteCount, 0xFF);
    fill(image, kTvBlankBits, 9, 0xFF);
    fill(image, kPresetBlankBits, 2, 0xFF);
    fill(image, kBankSlots, kChannelCount * 2, 0xFF);
    fill(image, kVoiceTrackTable, kVoiceTrackCount * 3, 0xFF);
    fill(image, kBankNames, kBankCount * kNameLength, ' ');
    fill(image, kCloneComment, 16, ' ');
    const imagedata::BandDefaultRow& bands = imagedata::BandDefaults(1);
    image.Write(kBandDefaults, bands.data(), imagedata::kBandDefaultImageBytes);
    // The common settings reuse the first kBandDefaultRowSize bytes of the same destination-1 row
    // written just above.
    image.Write(kCommonSettings, bands.data(), imagedata::kBandDefaultRowSize);
    const auto& fixed = imagedata::FixedBlock30254();
    image.Write(imagedata::kFixedBlock30254Address, fixed.data(), int32_t(fixed.size()));
    image.Write(kTvDefault, imagedata::TvDefaultRecord().data(), imagedata::kTvDefaultSize);
    image.Write(clonemap::kFormatTagAddress, reinterpret_cast<const uint8_t*>(clonemap::kFormatTag.data()), 16);
    // Must come after every fill and write above, because the bank index is derived from the bank
    // slots already in the image.
    RebuildBankIndex(image);
}

void MakeVariedDocument(cmcEeprom& image)
{
    MakeEmptyDocument(image);
    datCh r(image, 1);
    // Clears r on each call so nothing carries over from the previous record; fields set between
    // this call and store() apply to that one record only.
    auto channel = [&](int index, uint32_t hz, uint32_t mode, const char* text) {
        r.Clear();
        r.Kind = datCh::KindChannel;
        r.Index = uint32_t(index);
        r.SetInUse(true);
        r.Frequency = hz;
        r.Mode = mode;
        r.FmStep = 3;  // 5k
        r.SsbStep = 2; // 1k
        r.TrainTone = 300;
        name(r, text);
    };
    auto store = [&] { r.Store(datCh::KindChannel, int(r.Index)); };

    channel(0, 145000000, 0, "CALL");
    store();
    channel(1, 118100000, 2, "TOWER");
    r.FmStep = 8; // 12.5k
    store();
    channel(2, 433500000, 0, "REPEATER");
    r.Duplex = 1;
    r.Offset = 5000000;
    r.ToneMode = 2;
    r.ToneIndex = 8; // 88.5
    store();
    channel(3, 446006250, 0, "PMR 1");
    r.FmStep = 4; // 6.25k
    r.ToneMode = 4;
    r.DtcsIndex = 0; // 023
    r.Polarity = 1;
    store();
    channel(4, 1000000, 2, "AM 1000");
    r.FmStep = 6; // 9k
    r.Skip = 1;
    store();
    channel(5, datCh::kNoFrequencyYet, 0, "");
    store();
    channel(6, 162550000, 0, "WX");
    // Channels 6 and 7 both claim bank 0 slot 0, so the rebuilt index sees that slot claimed
    // twice.
    r.Bank = 0, r.Slot = 0, r.Skip = 3;
    store();
    channel(7, 162400000, 0, "WX2");
    r.Bank = 0, r.Slot = 0;
    store();
    channel(8, 7050000, 3, "40M");
    r.Bank = 1, r.Slot = 12;
    store();
    // A name holding bytes outside printable ASCII.
    channel(9, 127525000, 2, "\xF0 AIR\x1C");
    store();
    channel(99, 1295000000, 0, "LAST");
    store();
    // Scan edge pair 0 (00A, 00B).
    channel(1000, 108000000, 2, "AIRBAND");
    store();
    channel(1001, 137000000, 2, "AIRBAND");
    store();

    // Bank names.
    const char* bankA = "WEATHER ";
    image.Write(imagemap::kBankNames, reinterpret_cast<const uint8_t*>(bankA), 8);

    // Two auto-write records, written as records 5 and 2.
    for (int i = 0; i < 2; ++i) {
        r.Clear();
        r.SetInUse(true);
        r.Frequency = i == 0 ? 154570000 : 462562500;
        r.FmStep = i == 0 ? 3 : 8;
        r.Store(datCh::KindAutoWrite, i == 0 ? 5 : 2);
    }
    // Order entries 198 and 199 name records 5 and 2, matching the two Store calls in the loop.
    image.SetByte(imagemap::kAutoWriteOrder + 198, 5);
    image.SetByte(imagemap::kAutoWriteOrder + 199, 2);

    // TV channel 0 and preset channel 0.
    r.Clear();
    r.SetInUse(true);
    r.Frequency = 95750000;
    r.Mode = 1;
    name(r, "1A");
    r.Store(datCh::KindTv, 0);
    // Reuses the channel lambda only to reset and fill r; Store below puts it into preset 0, not
    // memory channel 0.
    channel(0, 7200000, 2, "RADIO");
    r.Store(datCh::KindPreset, 0);

    RebuildBankIndex(image);
}

bool WriteVariedFile(const std::string& fileName)
{
    cmcEeprom image;
    MakeVariedDocument(image);
    // True only when WriteFile returns 0.
    return clonemap::WriteFile(fileName, image) == 0;
}

} // namespace activecelltest
