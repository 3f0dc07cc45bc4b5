/*
 * Tests the destination fix-up: ApplyDestinationFixUp reworks a document image against a freshly
 * built image of defaults, CleanTonesAfterRead tidies tones after a read, and PrepareWriteCopy
 * readies a copy for writing. The FixUp fixture builds both images with BuildNewDocumentImage, so
 * Prepare has to run before each Run, and Run hands over the fixture's event manager so listeners
 * can be checked. Records go in and come back out through the desttest Put and Loaded helpers,
 * while raw bytes are checked at fixed common-area addresses and at the image-map constants. Each
 * test edits the image, runs a fix-up, and compares the result with the defaults or with worked
 * values.
 */
#include "DestFixture.h"

#include "cells/DestinationFixUp.h"
#include "cells/ImageMap.h"
#include "cells/indDestination.h"
#include "image/CloneMap.h"
#include "base/cmcEvMan.h"
#include "tests/support/Responder.h"
#include "tests/support/Texts.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <vector>

using desttest::Channel;
using desttest::Loaded;
using desttest::Put;

namespace {

// In the Channel initialisers used here, mode codes go in the second field and tone codes in the
// third. That is why AM and TSQL can both be 2 without clashing.
constexpr uint32_t FM = 0, AM = 2, AUTO = 6, TSQL = 2, VSC = 7;

class FixUp : public ::testing::Test {
protected:
    // The document as a file of destination `fileDestination` holds it, and the defaults of `d`.
    void Prepare(int fileDestination, int d)
    {
        BuildNewDocumentImage(image, fileDestination);
        BuildNewDocumentImage(defaults, d);
    }
    // With no slots given, the fix-up is run as if no voice memory were recorded.
    void Run(const indDestination& destination, std::vector<VoiceSlot> voice = {})
    {
        ApplyDestinationFixUp(image, defaults, destination, voice, &events);
    }
    // Reads a little-endian 16-bit value: the byte at a is the low half and the byte at a + 1 the
    // high half, so bytes 0x07, 0x00 give 7.
    uint32_t U16(int32_t a) const { return image.GetByte(a) | image.GetByte(a + 1) << 8; }

    // Passed to every Run, so listeners registered on it hear what the fix-up announces.
    cmcEvMan events;
    cmcEeprom image;
    cmcEeprom defaults;
};

TEST_F(FixUp, DestinationAreasFollowTheDefaultImage)
{
    // The file holds destination 1's layout while the defaults and the Run use destination 6, so
    // anything the fix-up takes from the defaults comes from 6.
    Prepare(1, 6);
    // What the user set in the file's common area outside the destination's blocks stays.
    image.SetByte(30016 + 244, 0); // beep (editable): kept
    image.SetByte(30257, 0xA5);    // kept for the USA
    image.SetByte(30254, 0x5A);    // always the default's
    image.SetByte(30301, 0xFF);    // bits 0 and 6 are the file's
    image.SetByte(30302, 0xFF);    // bits 2, 3, 7 are the file's, bit 4 the Rx expansion
    image.SetByte(30306, 0xFF);    // bit 5 is the file's
    image.SetByte(30420, 0x33);    // copied block
    // The format tag is spoiled on purpose; HasFormatTag afterwards shows that the fix-up writes
    // it back.
    image.SetByte(clonemap::kFormatTagAddress, 'X');
    for (int32_t a = 30257; a <= 30259; ++a)
        image.SetByte(a, uint8_t(0xA0 + a - 30257));

    Run(indDestination(6, false, false));

    EXPECT_EQ(image.GetByte(30016 + 244), 0);
    EXPECT_EQ(image.GetByte(30254), defaults.GetByte(30254));
    for (int32_t a = 30257; a <= 30259; ++a)
        EXPECT_EQ(image.GetByte(a), 0xA0 + a - 30257);
    // 0x41 is bits 0 and 6, the file's bits, all set because the file byte was 0xFF. The mask 0xBE
    // takes every other bit from the defaults.
    EXPECT_EQ(image.GetByte(30301), (defaults.GetByte(30301) & 0xBE) | 0x41);
    // 0x8C is bits 2, 3 and 7 from the file. 0x63 takes bits 0, 1, 5 and 6 from the defaults, and
    // bit 4 stays clear because this destination runs without the Rx expansion.
    EXPECT_EQ(image.GetByte(30302), (defaults.GetByte(30302) & 0x63) | 0x8C);
    // Only bit 5 (0x20) comes from the file. Mask 0xDF keeps the defaults' other seven bits.
    EXPECT_EQ(image.GetByte(30306), (defaults.GetByte(30306) & 0xDF) | 0x20);
    EXPECT_EQ(image.GetByte(30420), defaults.GetByte(30420));
    EXPECT_TRUE(clonemap::HasFormatTag(image));

    // Another destination takes 30257..30259 from its defaults too; the Rx expansion goes to bit 4.
    Prepare(1, 8);
    image.SetByte(30257, 0xA5);
    // The second constructor argument switches the Rx expansion on, and the check on 0x10 shows it
    // lands in bit 4 of 30302.
    Run(indDestination(8, true, false));
    EXPECT_EQ(image.GetByte(30257), defaults.GetByte(30257));
    EXPECT_EQ(image.GetByte(30302) & 0x10, 0x10);
}

TEST_F(FixUp, ChannelsAreNormalised)
{
    Prepare(8, 8);
    // TV frequencies end up on a multiple of 25000 by dropping the remainder. 3304999990 becomes
    // 3304975000 and 253430000 becomes 253425000.
    Put(image, 8, datCh::KindTv, 0, {3304999990u, 1});
    Put(image, 8, datCh::KindTv, 1, {253430000, 1});
    // Channel frequencies round to a multiple of 10, half up. 145000004 goes down to 145000000,
    // while 145000005 on channel 8 goes up to 145000010.
    Put(image, 8, datCh::KindChannel, 7, {145000004});
    datCh record = Loaded(image, 8, datCh::KindChannel, 8);
    record.SetInUse(true);
    record.Frequency = 145000005;
    // An offset far above the largest allowed is clamped to datCh::kMaxOffset rather than wrapped.
    record.Offset = 4000000000u;
    record.Store(datCh::KindChannel, 8);

    Run(indDestination(8));

    EXPECT_EQ(Loaded(image, 8, datCh::KindTv, 0).Frequency, 3304975000u);
    EXPECT_EQ(Loaded(image, 8, datCh::KindTv, 1).Frequency, 253425000u);
    EXPECT_EQ(Loaded(image, 8, datCh::KindChannel, 7).Frequency, 145000000u);
    EXPECT_EQ(Loaded(image, 8, datCh::KindChannel, 8).Frequency, 145000010u);
    EXPECT_EQ(Loaded(image, 8, datCh::KindChannel, 8).Offset, datCh::kMaxOffset);
}

TEST_F(FixUp, CountBytesFollowTheLists)
{
    Prepare(8, 8);
    // Five auto-write entries go in, and the count byte at 30408 is expected to be the defaults'
    // value minus these five.
    for (int i : {3, 4, 10, 50, 199})
        Put(image, 8, datCh::KindAutoWrite, i, {145000000});
    Put(image, 8, datCh::KindTv, 12, {100000000, 1});
    Put(image, 8, datCh::KindTv, 30, {200000000, 1});
    // These count bytes start with arbitrary values, so the results below show they are recomputed
    // from the lists and not kept from the file.
    image.SetByte(30408, 17);
    image.SetByte(30411, 44);
    image.SetByte(30415, 9);

    Run(indDestination(8));

    EXPECT_EQ(image.GetByte(30408), defaults.GetByte(30408) - 5);
    EXPECT_EQ(image.GetByte(30411), 12);
    // No preset channel in use: the defaults' values stay.
    for (int32_t a = 30415; a <= 30417; ++a)
        EXPECT_EQ(image.GetByte(a), defaults.GetByte(a));

    // With presets 6 and 8 in use, all three bytes 30415..30417 become 6, the lower of the two
    // indices.
    Put(image, 8, datCh::KindPreset, 6, {145000000});
    Put(image, 8, datCh::KindPreset, 8, {146000000});
    Run(indDestination(8));
    for (int32_t a = 30415; a <= 30417; ++a)
        EXPECT_EQ(image.GetByte(a), 6);
}

TEST_F(FixUp, NamesKeepOnlyWhatTheReceiverShows)
{
    struct Case {
        int destination;
        std::array<uint8_t, 8> name;
        std::array<uint8_t, 8> expected;
    };
    // The same raw name is filtered differently by each destination. 177 and 200 survive for
    // destination 0 but become spaces for 1. A second 241 becomes a space for 8 while the first
    // stays. 28 and 'z' survive everywhere.
    const Case cases[] = {
        {8, {'A', 241, 'B', 241, 'C', ' ', ' ', ' '}, {'A', 241, 'B', ' ', 'C', ' ', ' ', ' '}},
        {1, {177, 'K', '`', 0, 200, 127, 28, 'z'}, {' ', 'K', ' ', ' ', ' ', ' ', 28, 'z'}},
        {0, {177, 'K', '`', 0, 200, 127, 28, 'z'}, {177, 'K', ' ', ' ', 200, ' ', 28, 'z'}},
    };
    for (const Case& c : cases) {
        Prepare(c.destination, c.destination);
        datCh record = Loaded(image, c.destination, datCh::KindChannel, 0);
        record.Name = c.name;
        record.Store(datCh::KindChannel, 0);
        // Bank names are 8 bytes each, so bank 25 starts at kBankNames + 200. The same filter is
        // expected on channel, preset and bank names.
        image.Write(imagemap::kBankNames + 8 * 25, c.name.data(), 8);
        datCh preset = Loaded(image, c.destination, datCh::KindPreset, 1);
        preset.SetInUse(true);
        preset.Frequency = 145000000;
        preset.Name = c.name;
        preset.Store(datCh::KindPreset, 1);

        Run(indDestination(c.destination));

        EXPECT_EQ(Loaded(image, c.destination, datCh::KindChannel, 0).Name, c.expected) << c.destination;
        EXPECT_EQ(Loaded(image, c.destination, datCh::KindPreset, 1).Name, c.expected) << c.destination;
        std::array<uint8_t, 8> bank{};
        image.Read(imagemap::kBankNames + 8 * 25, bank.data(), 8);
        EXPECT_EQ(bank, c.expected) << c.destination;
    }
}

TEST_F(FixUp, VoiceTrackTableComesFromTheSlots)
{
    Prepare(8, 8);
    // The third slot is empty. Only the two slots before it get table entries, and the entry after
    // them stays 0xFFFF even though a fourth slot follows. The count at 29343 still comes out as 7
    // and the flag at 30311 as 1.
    Run(indDestination(8), {{1, 1024}, {2, 2048}, {0, 0}, {1, 4096}});
    EXPECT_EQ(U16(29343), 7u);
    EXPECT_EQ(U16(imagemap::kVoiceTrackTable), 2u);
    EXPECT_EQ(image.GetByte(imagemap::kVoiceTrackTable + 2), 1);
    EXPECT_EQ(U16(imagemap::kVoiceTrackTable + 3), 6u);
    EXPECT_EQ(image.GetByte(imagemap::kVoiceTrackTable + 5), 2);
    EXPECT_EQ(U16(imagemap::kVoiceTrackTable + 6), 0xFFFFu); // the slot after the gap is not a track
    EXPECT_EQ(image.GetByte(30311), 1);

    // A single 511 slot yields a zero count, an empty table and a clear flag, so a slot this short
    // is not treated as a track.
    Run(indDestination(8), {{1, 511}});
    EXPECT_EQ(U16(29343), 0u);
    EXPECT_EQ(U16(imagemap::kVoiceTrackTable), 0xFFFFu);
    EXPECT_EQ(image.GetByte(30311), 0);
}

TEST_F(FixUp, WithoutVoiceMemoryTheDocumentKeepsItsTrackTable)
{
    Prepare(8, 8);
    Run(indDestination(8), {{1, 1024}, {2, 2048}});
    cmcEeprom before;
    before.Assign(image);
    ASSERT_EQ(VoiceSlotsOf(image).size(), 2u);
    // VoiceSlotsOf reads the two slots back from the table just written. Feeding them into a
    // second Run must reproduce the image byte for byte.
    Run(indDestination(8), VoiceSlotsOf(image));
    EXPECT_TRUE(image.IsSame(before)) << "a save without voice memory must not drop the recorded tracks";
}

// Listener for cmcEvMan: it counts only channel-data-changed events, in the int that was
// registered as the context.
void countEvents(void* context, const cmcEvent& event)
{
    if (event.id == bankindex::kChannelDataChanged)
        ++*static_cast<int*>(context);
}

TEST_F(FixUp, RebuildsTheBankIndexAndTellsListeners)
{
    Prepare(8, 8);
    // The last two initialiser fields are bank and slot, so this channel sits at bank 4, slot 9.
    Put(image, 8, datCh::KindChannel, 40, {145000000, FM, 0, 3, 2, 4, 9});
    // The index holds 2 bytes per bank and slot at (bank * 100 + slot) * 2. Writing 0xFFFF there
    // leaves an entry that the rebuild must replace with 40.
    image.SetByte(imagemap::kBankLinkIndex + (4 * 100 + 9) * 2, 0xFF); // stale index
    image.SetByte(imagemap::kBankLinkIndex + (4 * 100 + 9) * 2 + 1, 0xFF);
    int heard = 0;
    // Unregistered straight after the Run, so the count covers this fix-up alone, and exactly one
    // notification is expected.
    events.Register(&countEvents, &heard);
    Run(indDestination(8));
    events.Unregister(&countEvents, &heard);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(BankIndexEntry(image, 4, 9), 40);
}

TEST_F(FixUp, WhatTheUserEnteredSurvivesSaveAndOpen)
{
    testsupport::ScopedTexts texts;
    // Records any message box raised. The empty list at the end shows that save, write, read and
    // open run without asking the user anything.
    testsupport::Responder responder;
    Prepare(1, 1);
    Put(image, 1, datCh::KindChannel, 123, {145550000, FM, TSQL, 3, 2, 7, 42});
    Put(image, 1, datCh::KindPreset, 4, {433500000});
    Put(image, 1, datCh::KindTv, 9, {479250000, 1});
    const std::string bank = "REPEATER";
    image.Write(imagemap::kBankNames + 7 * 8, reinterpret_cast<const uint8_t*>(bank.data()), 8);
    image.SetByte(imagemap::kCommonSettings + 244, 0); // beep off
    image.SetByte(imagemap::kCommonSettings + 262, 3); // contrast
    const std::string comment = "my scanner";
    image.Write(clonemap::kCommentAddress, reinterpret_cast<const uint8_t*>(comment.data()),
                int32_t(comment.size()));

    // The fix-up is run once as a save would before writing, so the image written is the one the
    // reopened copy is compared with.
    Run(indDestination(1)); // Save
    QTemporaryDir dir;
    std::string file = dir.filePath("round.icf").toStdString();
    ASSERT_EQ(clonemap::WriteFile(file, image), 0);

    cmcEeprom opened;
    // The target is sized like the image before reading the file into it.
    opened.SetSize(image.GetSize());
    ASSERT_EQ(clonemap::ReadChecked(file, opened), 0);
    // No event manager is passed, so this open path runs without notifying anyone.
    ApplyDestinationFixUp(opened, defaults, indDestination(1), {}, nullptr); // Open
    // Every byte up to 30527 must match, so a second fix-up on a saved file changes nothing there.
    for (int32_t a = 0; a <= 30527; ++a)
        ASSERT_EQ(opened.GetByte(a), image.GetByte(a)) << a;
    datCh channel = Loaded(opened, 1, datCh::KindChannel, 123);
    EXPECT_EQ(channel.Frequency, 145550000u);
    EXPECT_EQ(channel.ToneMode, TSQL);
    EXPECT_EQ(channel.Bank, 7u);
    EXPECT_EQ(channel.Slot, 42u);
    EXPECT_EQ(BankIndexEntry(opened, 7, 42), 123);
    EXPECT_EQ(Loaded(opened, 1, datCh::KindTv, 9).Frequency, 479250000u);
    EXPECT_EQ(opened.GetByte(imagemap::kCommonSettings + 262), 3);
    EXPECT_EQ(clonemap::CloneComment(opened), comment);
    EXPECT_TRUE(responder.Boxes().empty());
}

TEST(ToneCleanUp, ToneOnlyWhereTheModeIsFm)
{
    struct Case {
        int destination;
        Channel channel;
        uint32_t tone;
    };
    // A tone is kept only where the mode resolves to FM, except VSC, which survives under AM. AUTO
    // resolves by frequency for destination 0: at 120 MHz it counts as AM and the tone clears, at
    // 145 MHz as FM and the tone stays.
    const Case cases[] = {
        {8, {120000000, AM, TSQL}, 0},      {8, {145000000, FM, TSQL}, TSQL},
        {8, {120000000, AM, VSC}, VSC},     {0, {120000000, AUTO, TSQL}, 0}, // Auto is AM there
        {0, {145000000, AUTO, TSQL}, TSQL},                                  // Auto is FM there
    };
    for (const Case& c : cases) {
        cmcEeprom image;
        BuildNewDocumentImage(image, c.destination);
        Put(image, c.destination, datCh::KindChannel, 500, c.channel);
        // Both the channel list and the auto-write list are checked, so the clean-up covers each
        // of them.
        Put(image, c.destination, datCh::KindAutoWrite, 20, c.channel);
        CleanTonesAfterRead(image, indDestination(c.destination));
        EXPECT_EQ(Loaded(image, c.destination, datCh::KindChannel, 500).ToneMode, c.tone)
            << c.channel.frequency;
        EXPECT_EQ(Loaded(image, c.destination, datCh::KindAutoWrite, 20).ToneMode, c.tone)
            << c.channel.frequency;
    }
}

TEST(WriteCopy, NotAllowedChannelsGoOutAsTheDefaults)
{
    // copy is a separate image, so the checks at the end can show that the document itself stays
    // as it was.
    cmcEeprom document, defaults, copy;
    BuildNewDocumentImage(document, 1);
    BuildNewDocumentImage(defaults, 1);
    Put(document, 1, datCh::KindChannel, 2, {60000000, FM, 0, 3, 2, 1, 4}); // a factory channel's number
    Put(document, 1, datCh::KindChannel, 700, {60000000});                  // blank in the defaults
    Put(document, 1, datCh::KindChannel, 701, {145000000});
    Put(document, 1, datCh::KindPreset, 0, {60000000});
    copy.SetSize(document.GetSize());
    copy.Assign(document);

    // Channel 2's 60 MHz frequency is replaced by the factory record. Channel 700, blank in the
    // defaults, and preset 0 go out unused, and the 145 MHz channel 701 passes unchanged.
    PrepareWriteCopy(copy, defaults, indDestination(1));

    datCh sent = Loaded(copy, 1, datCh::KindChannel, 2);
    datCh factory = Loaded(defaults, 1, datCh::KindChannel, 2);
    EXPECT_EQ(sent.Frequency, factory.Frequency);
    EXPECT_EQ(sent.Mode, factory.Mode);
    EXPECT_EQ(sent.Bank, factory.Bank);
    EXPECT_FALSE(Loaded(copy, 1, datCh::KindChannel, 700).InUse());
    EXPECT_EQ(Loaded(copy, 1, datCh::KindChannel, 701).Frequency, 145000000u);
    EXPECT_FALSE(Loaded(copy, 1, datCh::KindPreset, 0).InUse());
    EXPECT_EQ(Loaded(document, 1, datCh::KindChannel, 700).Frequency, 60000000u);

    // With the Rx expansion the receiver may have it.
    copy.Assign(document);
    // With the Rx expansion on, the same 60 MHz channel 700 is sent as entered.
    PrepareWriteCopy(copy, defaults, indDestination(1, true, false));
    EXPECT_EQ(Loaded(copy, 1, datCh::KindChannel, 700).Frequency, 60000000u);
}

} // namespace
