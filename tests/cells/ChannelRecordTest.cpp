/*
 * Tests how datCh maps a channel's fields onto a 38185-byte image. Image wraps a cmcEeprom with
 * raw byte and bit helpers, so each test can set or read addresses directly and compare them with
 * what Load and Store do. The cases cover the packed head shared by several record kinds, names,
 * the bank-slot table, the skip and blank bitmaps, codes kept only for some destinations, grid
 * classes, out-of-range kinds and indices, Commit, band defaults and the normalising of typed
 * values.
 */
#include "cells/datCh.h"

#include "cells/ImageMap.h"
#include "image/cmcEeprom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kEurope = 1;
constexpr int kJapan = 0;

struct Image {
    cmcEeprom image;
    Image() { image.SetSize(38185); }
    void bytes(int32_t address, std::vector<uint8_t> values)
    {
        image.Write(address, values.data(), int32_t(values.size()));
    }
    std::vector<uint8_t> bytesAt(int32_t address, int32_t n) const
    {
        std::vector<uint8_t> out(static_cast<size_t>(n));
        image.Read(address, out.data(), n);
        return out;
    }
    // Bit item of a bitmap at base: byte item / 8, bit item % 8 from the low end.
    bool bit(int32_t base, int item) const { return (image.GetByte(base + item / 8) >> (item % 8)) & 1; }
};

// Copies exactly 8 bytes, so text must be at least 8 characters long; shorter names are written
// padded with spaces.
std::array<uint8_t, 8> name(const char* text)
{
    std::array<uint8_t, 8> out;
    std::memcpy(out.data(), text, 8);
    return out;
}

// A channel with every packed field off zero, so a field in the wrong place shows.
void fillSample(datCh& ch)
{
    ch.SetInUse(true);
    ch.Frequency = 145012500;
    ch.Offset = 600000;
    ch.FmStep = 8;
    ch.SsbStep = 2;
    ch.TrainTone = 2550;
    ch.ToneMode = 4;
    ch.Duplex = 1;
    ch.Polarity = 1;
    ch.DtcsIndex = 103;
    ch.ToneIndex = 49;
    ch.Mode = 5;
    ch.Bank = 3;
    ch.Slot = 42;
    ch.Skip = 3;
    ch.Name = name("REPEATER");
}

// 145012500 and 600000 share 6.25 kHz; train 255 = 0x0FF; tone word bits: mode 4 << 9,
// duplex 1 << 12, polarity << 14; code word: 103 | 49 << 7 | 5 << 13.
const std::vector<uint8_t> kSampleHead = {0x14, 0xB7, 0xA4, 0x08, 0xC0, 0x27, 0x09, 0x00, 0x28, 0x11,
                                          0xFF, 0x58, 0xE7, 0xB8};

TEST(ChannelRecord, StoresEveryFieldWhereTheReceiverKeepsIt)
{
    struct Case {
        int kind;
        int index;
        int32_t head;
        int32_t name; // -1: the kind keeps no name
    };
    // Channels and presets use 22-byte records with the name 14 bytes after the head; auto-write
    // records are 14 bytes and carry no name.
    const Case cases[] = {
        {datCh::KindChannel, 7, 7 * 22, 7 * 22 + 14},
        {datCh::KindChannel, 1049, 1049 * 22, 1049 * 22 + 14},
        {datCh::KindPreset, 9, 29649 + 9 * 22, 29663 + 9 * 22},
        {datCh::KindAutoWrite, 199, 23100 + 199 * 14, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " index " << c.index);
        Image fx;
        datCh ch(fx.image, kJapan);
        fillSample(ch);
        ch.Store(c.kind, c.index);
        // Every kind shares the same 14-byte packed head, so one expected byte vector fits all
        // four.
        EXPECT_EQ(fx.bytesAt(c.head, 14), kSampleHead);
        if (c.name >= 0) {
            EXPECT_EQ(fx.bytesAt(c.name, 8), std::vector<uint8_t>(ch.Name.begin(), ch.Name.end()));
        }

        datCh back(fx.image, kJapan);
        back.Load(c.kind, c.index);
        EXPECT_TRUE(back.InUse());
        EXPECT_EQ(back.Frequency, 145012500u);
        EXPECT_EQ(back.Offset, 600000u);
        EXPECT_EQ(back.FmStep, 8u);
        EXPECT_EQ(back.SsbStep, 2u);
        // Both values are multiples of 6.25 kHz, so both grid classes come out as 1.
        EXPECT_EQ(back.FrequencyGrid, 1u);
        EXPECT_EQ(back.OffsetGrid, 1u);
        EXPECT_EQ(back.TrainTone, 2550u);
        EXPECT_EQ(back.ToneMode, 4u);
        EXPECT_EQ(back.Duplex, 1u);
        EXPECT_EQ(back.Polarity, 1u);
        EXPECT_EQ(back.DtcsIndex, 103u);
        EXPECT_EQ(back.ToneIndex, 49u);
        EXPECT_EQ(back.Mode, 5u);
        if (c.kind == datCh::KindChannel) {
            EXPECT_EQ(back.Bank, 3u);
            EXPECT_EQ(back.Slot, 42u);
            EXPECT_EQ(back.Skip, 3u);
            EXPECT_EQ(back.Name, name("REPEATER"));
            // Bank and slot sit in two bytes per channel at 27031 + index * 2.
            EXPECT_EQ(fx.bytesAt(27031 + c.index * 2, 2), (std::vector<uint8_t>{3, 42}));
            // Skip 3 sets the channel's bit in both skip bitmaps.
            EXPECT_TRUE(fx.bit(26522, c.index));
            EXPECT_TRUE(fx.bit(26654, c.index));
        } else {
            // Preset and auto-write records keep no bank or skip of their own.
            EXPECT_EQ(back.Bank, datCh::kNoBank);
            EXPECT_EQ(back.Skip, 0u);
            EXPECT_EQ(back.Name, c.kind == datCh::KindPreset ? name("REPEATER") : name("        "));
        }
    }
}

TEST(ChannelRecord, SpareBitSurvivesAStoreAndEveryOtherByteIsLeftAlone)
{
    Image fx;
    fx.image.Fill(0xA5);
    datCh ch(fx.image, kJapan);
    ch.Load(datCh::KindChannel, 12);
    fillSample(ch);
    ch.Store(datCh::KindChannel, 12);
    // The fill left the top bit of byte 11 set; the store keeps that bit and writes neither
    // neighbouring record.
    EXPECT_EQ(fx.image.GetByte(12 * 22 + 11), 0x58 | 0x80);
    EXPECT_EQ(fx.image.GetByte(12 * 22 - 1), 0xA5);
    EXPECT_EQ(fx.image.GetByte(13 * 22), 0xA5);

    fx.image.SetByte(12 * 22 + 11, 0x58);
    // Once the bit is cleared, another store leaves it clear: Store preserves the bit rather than
    // setting it.
    ch.Store(datCh::KindChannel, 12);
    EXPECT_EQ(fx.image.GetByte(12 * 22 + 11), 0x58);
}

TEST(ChannelRecord, SkipAndBankComeFromTheirOwnTables)
{
    struct Case {
        bool skip;
        bool pskip;
        uint8_t bank;
        uint8_t slot;
        uint32_t wantSkip;
        uint32_t wantSlot;
    };
    // Read back, a p-skip bit gives 3 whether or not the skip bit is set, and the skip bit alone
    // gives 1. The bank comes back as stored, even 255, but the slot is read only for banks up to
    // 25.
    const Case cases[] = {
        {false, false, 0, 99, 0, 99},
        {true, false, 25, 0, 1, 0},
        {false, true, 25, 1, 3, 1},
        {true, true, 26, 7, 3, 0}, // no bank: the slot is not read
        {false, false, 255, 255, 0, 0},
    };
    for (const Case& c : cases) {
        Image fx;
        const int index = 1013;
        // Index 1013 is byte 126, bit 5 of each bitmap.
        fx.image.SetByte(26522 + index / 8, uint8_t(c.skip << (index % 8)));
        fx.image.SetByte(26654 + index / 8, uint8_t(c.pskip << (index % 8)));
        fx.bytes(27031 + index * 2, {c.bank, c.slot});
        datCh ch(fx.image, kEurope);
        ch.Load(datCh::KindChannel, index);
        EXPECT_EQ(ch.Skip, c.wantSkip) << int(c.bank);
        EXPECT_EQ(ch.Bank, c.bank);
        EXPECT_EQ(ch.Slot, c.wantSlot) << int(c.bank);
    }
}

TEST(ChannelRecord, GridClassesPreferAClassBothShare)
{
    struct Case {
        uint32_t frequency;
        uint32_t offset;
        uint32_t wantFrequency;
        uint32_t wantOffset;
    };
    // A class both values fit is chosen when one exists; otherwise each value gets its own, as for
    // 145000003 Hz with 600000 Hz, giving 2 and 0. A zero frequency and offset give class 0.
    const Case cases[] = {
        {145000000, 600000, 0, 0},
        {118008330, 0, 4, 4},       // 10 Hz is all they share
        {145000000, 9000, 4, 4},    // likewise
        {145006250, 0, 1, 1},
        {145000000, 6250, 1, 1},    // 5 kHz is not the offset's
        {118008333, 0, 2, 2},       // a final 3 counts as 8.33 kHz
        {118016666, 16666, 2, 2},
        {1620000, 9000, 3, 3},
        {145000003, 600000, 2, 0},  // nothing shared: each its own
        {145000001, 600001, 4, 4},
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frequency << " / " << c.offset);
        GridClasses g = GridClassesOf(c.frequency, c.offset);
        EXPECT_EQ(g.frequency, c.wantFrequency);
        EXPECT_EQ(g.offset, c.wantOffset);

        Image fx;
        datCh ch(fx.image, kEurope);
        ch.Frequency = c.frequency;
        ch.Offset = c.offset;
        ch.Store(datCh::KindChannel, 0);
        // Byte 9 holds the frequency class in its low nibble and the offset class in its high
        // nibble.
        EXPECT_EQ(fx.image.GetByte(9), c.wantFrequency | c.wantOffset << 4);
    }
}

TEST(ChannelRecord, JapaneseOnlyCodesReadAndWriteAsZeroElsewhere)
{
    // Mode 6 (Auto), tone mode 5 (TRAIN) and 6 (MSK), step 15 (Auto).
    struct Case {
        int destination;
        uint8_t toneMode;
        bool kept;
    };
    // Destinations 0, 14 and 15 keep the codes; 1, 6 and 16 read them as zero and store zero in
    // their place.
    const Case cases[] = {{0, 5, true}, {14, 6, true}, {15, 5, true}, {1, 5, false}, {6, 6, false}, {16, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "destination " << c.destination);
        Image fx;
        // Raw bytes from address 8: byte 8 is 0xFF, byte 11 holds the tone mode in bits 1..3 and
        // byte 13 holds 6 in its top three bits; these are the bytes the checks below read back.
        fx.bytes(8, {0xFF, 0x00, 0x00, uint8_t(c.toneMode << 1), 0x00, uint8_t(6 << 5)});
        datCh ch(fx.image, c.destination);
        ch.Load(datCh::KindChannel, 0);
        EXPECT_EQ(ch.Mode, c.kept ? 6u : 0u);
        EXPECT_EQ(ch.ToneMode, c.kept ? c.toneMode : 0u);
        EXPECT_EQ(ch.FmStep, c.kept ? 15u : 0u);
        EXPECT_EQ(ch.SsbStep, c.kept ? 15u : 0u);

        ch.Mode = 6;
        ch.ToneMode = c.toneMode;
        ch.FmStep = ch.SsbStep = 15;
        ch.Store(datCh::KindChannel, 0);
        EXPECT_EQ(fx.image.GetByte(8), c.kept ? 0xFF : 0x00);
        EXPECT_EQ(fx.image.GetByte(11) >> 1 & 7, c.kept ? c.toneMode : 0);
        EXPECT_EQ(fx.image.GetByte(13) >> 5, c.kept ? 6 : 0);
    }
}

TEST(ChannelRecord, BlankStoreDropsBankAndName)
{
    for (int kind : {int(datCh::KindChannel), int(datCh::KindPreset)}) {
        SCOPED_TRACE(kind);
        Image fx;
        datCh ch(fx.image, kEurope);
        fillSample(ch);
        // Stored in use first, so the blank store that follows has a bank and a name to drop.
        ch.Store(kind, 4);
        ch.SetInUse(false);
        ch.Store(kind, 4);
        EXPECT_EQ(ch.Bank, datCh::kNoBank);
        EXPECT_EQ(ch.Name, name("        "));

        datCh back(fx.image, kEurope);
        back.Load(kind, 4);
        EXPECT_FALSE(back.InUse());
        EXPECT_EQ(back.Name, name("        "));
        EXPECT_EQ(back.Bank, datCh::kNoBank);
        // Only the name and bank are dropped; the frequency and the rest of the record stay in the
        // image.
        EXPECT_EQ(back.Frequency, 145012500u); // the rest stays for the receiver's sake
        if (kind == datCh::KindChannel) {
            // A channel's blank store sets its blank bit and writes bank 255 and slot 0 to the
            // bank table.
            EXPECT_TRUE(fx.bit(26390, 4));
            EXPECT_EQ(fx.bytesAt(27031 + 8, 2), (std::vector<uint8_t>{255, 0}));
        } else {
            // A preset's blank bit lives in another bitmap, and the bank table is not touched.
            EXPECT_TRUE(fx.bit(27029, 4));
            EXPECT_EQ(fx.bytesAt(27031 + 8, 2), (std::vector<uint8_t>{0, 0})); // no bank table
        }
    }
}

TEST(ChannelRecord, AutoWriteStoreTouchesOnlyItsRecordAndBitmap)
{
    Image fx;
    cmcEeprom before;
    before.Assign(fx.image);
    datCh ch(fx.image, kEurope);
    fillSample(ch);
    ch.SetInUse(false);
    ch.Store(datCh::KindAutoWrite, 10);
    int changed = 0;
    for (int32_t a = 0; a < fx.image.GetSize(); ++a)
        if (fx.image.GetByte(a) != before.GetByte(a)) {
            ++changed;
            // Index 10 of 14-byte records starting at 23100 covers 23240..23253; its bitmap bit is
            // bit 2 of byte 26786 + 1.
            bool inRecord = a >= 23100 + 140 && a < 23100 + 154;
            EXPECT_TRUE(inRecord || a == 26786 + 1) << a;
        }
    // More than ten changed bytes show that the record itself was written, not only the bitmap.
    EXPECT_GT(changed, 10);
    EXPECT_TRUE(fx.bit(26786, 10));
}

TEST(ChannelRecord, TvRecordsKeepFrequencyModeSkipAndTwoCharacters)
{
    Image fx;
    datCh ch(fx.image, kEurope);
    ch.Frequency = 471250000;
    ch.Mode = 2;
    ch.Skip = 1;
    ch.Name = name("21xxxxxx");
    ch.Store(datCh::KindTv, 69);
    // A TV record is 7 bytes: four frequency bytes, the mode and the first two name characters.
    EXPECT_EQ(fx.bytesAt(25900 + 69 * 7, 7), (std::vector<uint8_t>{0x50, 0xB4, 0x16, 0x1C, 2, '2', '1'}));
    EXPECT_TRUE(fx.bit(27020, 69));
    EXPECT_FALSE(fx.bit(27011, 69));

    datCh back(fx.image, kEurope);
    back.Load(datCh::KindTv, 69);
    EXPECT_TRUE(back.InUse());
    EXPECT_EQ(back.Frequency, 471250000u);
    EXPECT_EQ(back.Mode, 2u);
    EXPECT_EQ(back.Skip, 1u);
    // Only two name characters are kept; the other six load as spaces, and TV records load grid
    // class 0.
    EXPECT_EQ(back.Name, name("21      "));
    EXPECT_EQ(back.FrequencyGrid, 0u);

    // The TV default of the defaults image carries no skip.
    fx.bytes(38178, {0x50, 0xB4, 0x16, 0x1C, 1, 'T', 'V'});
    back.Load(datCh::KindTvDefault, 0);
    EXPECT_EQ(back.Frequency, 471250000u);
    EXPECT_EQ(back.Skip, 0u);
    EXPECT_EQ(back.Name, name("TV      "));
}

TEST(ChannelRecord, OutsideItsListARecordLoadsBlankAndStoresNowhere)
{
    struct Case {
        int kind;
        int index;
    };
    // Indices one past each list or below zero, and kinds with no records, all count as outside.
    const Case cases[] = {{datCh::KindChannel, 1050}, {datCh::KindChannel, -1}, {datCh::KindAutoWrite, 200},
                          {datCh::KindTv, 70},        {datCh::KindPreset, 10},  {datCh::KindBandDefault, 13},
                          {datCh::KindNone, 0},       {datCh::KindBankSlot, 3}, {6, 0},
                          {10, 0},                    {datCh::KindTvDefault, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " index " << c.index);
        Image fx;
        // The 0x11 fill makes any stray write visible in the compare at the end.
        fx.image.Fill(0x11);
        cmcEeprom before;
        before.Assign(fx.image);
        datCh ch(fx.image, kEurope);
        ch.Load(c.kind, c.index);
        EXPECT_FALSE(ch.InUse());
        EXPECT_EQ(ch.Frequency, 0u);
        EXPECT_EQ(ch.Bank, datCh::kNoBank);
        fillSample(ch);
        ch.Store(c.kind, c.index);
        ch.Commit();
        EXPECT_TRUE(fx.image.IsSame(before));
    }
}

TEST(ChannelRecord, CommitShowsWhatTheImageKept)
{
    Image fx;
    datCh ch(fx.image, kEurope);
    // Index 1000 of the channel kind is kept as loaded, as Kind and Index show.
    ch.Load(datCh::KindChannel, 1000);
    ch.Frequency = 145000000;
    ch.Offset = 9000;
    ch.Mode = 6;
    ch.Bank = 30;
    ch.Slot = 12;
    // Commit leaves the fields as the image would give them back for Europe: the offset of 9000 Hz
    // forces grid class 4, Auto mode reads as 0, and with bank 30 the slot reads as 0.
    ch.Commit();
    EXPECT_EQ(ch.Kind, datCh::KindChannel);
    EXPECT_EQ(ch.Index, 1000u);
    EXPECT_EQ(ch.FrequencyGrid, 4u);
    EXPECT_EQ(ch.OffsetGrid, 4u);
    EXPECT_EQ(ch.Mode, 0u);
    EXPECT_EQ(ch.Bank, 30u);
    EXPECT_EQ(ch.Slot, 0u);
}

TEST(ChannelRecord, FirstFrequencyTakesTheBandDefaultButKeepsBankAndSlot)
{
    cmcEeprom defaults;
    defaults.SetSize(38185);
    // Band-default records: frequency = band number, FM step = band number.
    for (uint8_t band = 0; band < 13; ++band) {
        // Each band record carries its band number as the frequency and the FM step, so the band
        // that was picked can be read off the result.
        const uint8_t record[14] = {band, 0, 0, 0, 0, 0, 0, 0, band, 0, 0, 0, 0, uint8_t(2 << 5)};
        defaults.Write(37968 + band * 14, record, 14);
        const uint8_t label[8] = {'B', uint8_t('A' + band), ' ', ' ', ' ', ' ', ' ', ' '};
        // Each band's label is written into the name field of the channel record with the same
        // number, and the test reads it back from there.
        defaults.Write(band * 22 + 14, label, 8);
    }
    const uint8_t tv[7] = {99, 0, 0, 0, 1, 'T', 'V'};
    defaults.Write(38178, tv, 7);

    struct Case {
        int kind;
        int index;
        int destination;
        uint32_t frequency;
        uint32_t wantBand;
        uint32_t wantSkip;
    };
    // The band picked depends on the destination: 80 MHz falls in band 3 for Europe and band 4 for
    // Japan. Scan edge 1000 takes skip 1, and a TV channel takes the TV default, whose frequency
    // is 99.
    const Case cases[] = {
        {datCh::KindChannel, 5, kEurope, 145000000, 6, 0},
        {datCh::KindChannel, 999, kEurope, 80000000, 3, 0}, // below 88 MHz in Europe
        {datCh::KindChannel, 999, kJapan, 80000000, 4, 0},  // above 76 MHz in Japan
        {datCh::KindChannel, 1000, kEurope, 500000, 1, 1},  // scan edges skip by default
        {datCh::KindPreset, 2, 13, 87600000, 4, 0},
        {datCh::KindTv, 3, kEurope, 145000000, 99, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " index " << c.index << " at " << c.frequency);
        Image fx;
        datCh ch(fx.image, c.destination);
        ch.Load(c.kind, c.index);
        ch.SetInUse(false);
        ch.Bank = 4;
        ch.Slot = 17;
        // The frequency and other fields come from the default, while bank, slot, kind, index and
        // the image the record works on stay as they were.
        ch.TakeBandDefault(defaults, c.frequency);
        EXPECT_EQ(ch.Frequency, c.wantBand);
        EXPECT_EQ(ch.Skip, c.wantSkip);
        EXPECT_EQ(ch.Bank, 4u);
        EXPECT_EQ(ch.Slot, 17u);
        EXPECT_EQ(ch.Kind, c.kind);
        EXPECT_EQ(ch.Index, uint32_t(c.index));
        EXPECT_EQ(&ch.Image(), &fx.image);
        if (c.kind == datCh::KindTv) {
            EXPECT_EQ(ch.Name, name("TV      "));
        } else {
            EXPECT_EQ(ch.FmStep, c.wantBand);
            EXPECT_EQ(ch.Mode, 2u);
            EXPECT_EQ(ch.Name[1], 'A' + c.wantBand);
        }
    }
}

TEST(ChannelRecord, TypedValuesAreBroughtToWhatTheReceiverHolds)
{
    struct Case {
        uint32_t (*normalise)(uint64_t);
        uint64_t in;
        uint32_t out;
    };
    // TV frequencies round to 25 kHz, halves upward, and are capped at 3304975000. Frequencies and
    // offsets round to 10 Hz: 600005 becomes 600010, and an offset of 160000000 is capped at
    // 159999990. Train tones round to 10 within 300..3000, so 0 becomes 300 and 1235 becomes 1240.
    const Case cases[] = {
        {NormaliseTvFrequency, 3304999990u, 3304975000u},
        {NormaliseTvFrequency, 4294967295u, 3304975000u},
        {NormaliseTvFrequency, 471262500, 471275000}, // halves upward
        {NormaliseTvFrequency, 471262499, 471250000},
        {NormaliseFrequency, 145000005, 145000010},
        {NormaliseFrequency, 145000004, 145000000},
        {NormaliseFrequency, 4294967295u, 4294967290u},
        {NormaliseOffset, 600005, 600010},
        {NormaliseOffset, 160000000, 159999990},
        {NormaliseTrainTone, 0, 300},
        {NormaliseTrainTone, 1235, 1240},
        {NormaliseTrainTone, 1234, 1230},
        {NormaliseTrainTone, 3004, 3000},
        {NormaliseTrainTone, 99999, 3000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.normalise(c.in), c.out) << c.in;
}

} // namespace
