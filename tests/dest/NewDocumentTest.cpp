/*
 * Tests what BuildNewDocumentImage produces for each destination number. Every check cell from
 * CheckCellLogics is run over each fresh image, with and without the Rx expansion, and no error or
 * warning mark may appear. The band and edge defaults are tried at both ends of each band against
 * the step, mode and tone checks. The layout of the factory areas is checked byte by byte, and
 * destination 16 is shown to give the same image as destination 0.
 */
#include "DestFixture.h"

#include "cells/DestinationChecks.h"
#include "cells/ImageMap.h"
#include "cells/indDestination.h"
#include "image/CloneMap.h"
#include "image/data/DestinationTables.h"
#include "markup/NameTables.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NewDocument, EveryDestinationStartsWithoutAMark)
{
    for (int d = 0; d < 16; ++d) {
        cmcEeprom image;
        BuildNewDocumentImage(image, d);
        // The bank index is rebuilt before scanning, so the checks see an index consistent with
        // the channels.
        RebuildBankIndex(image);
        for (bool rx : {false, true}) {
            // The third argument is set only for destination 6.
            indDestination destination(d, rx, d == 6);
            for (int32_t check : CheckCellLogics()) {
                CheckMarks marks = ScanCheckCell(check, image, destination);
                EXPECT_FALSE(marks.error) << "destination " << d << " " << LogicName(check);
                EXPECT_FALSE(marks.warning) << "destination " << d << " " << LogicName(check);
            }
        }
    }
}

// A first frequency typed into an empty channel takes its band's default: that default must
// fit every frequency of the band.
TEST(NewDocument, BandDefaultsFitTheirBands)
{
    for (int d = 0; d < 16; ++d) {
        cmcEeprom image;
        BuildNewDocumentImage(image, d);
        indDestination destination(d);
        const auto& edges = destination.Plan().Edges();
        for (int band = 0; band < imagemap::kBandCount; ++band) {
            // Band 0 starts at 150000 and every later band at the previous edge. The upper test
            // point is 10 below the band's own edge.
            uint32_t low = band == 0 ? 150000 : edges[size_t(band - 1)];
            uint32_t high = edges[size_t(band)] - 10;
            for (int kind : {datCh::KindBandDefault, datCh::KindEdgeDefault}) {
                datCh record = desttest::Loaded(image, d, kind, band);
                for (uint32_t f : {low, high}) {
                    record.Frequency = f;
                    record.SetInUse(true);
                    std::string where = "destination " + std::to_string(d) + " band " + std::to_string(band);
                    EXPECT_FALSE(FmStepError(record, destination)) << where;
                    EXPECT_FALSE(SsbStepError(record, destination)) << where;
                    EXPECT_FALSE(ModeError(record, destination)) << where;
                    EXPECT_FALSE(ToneError(record)) << where;
                }
            }
        }
    }
}

TEST(NewDocument, LaysOutTheFactoryAreas)
{
    cmcEeprom image;
    // The image starts at 100 bytes with a stray value, and the build must still size it to 38185
    // and lay out every area.
    image.SetSize(100);
    image.SetByte(50, 7);
    BuildNewDocumentImage(image, 6);
    EXPECT_EQ(image.GetSize(), 38185);
    EXPECT_TRUE(clonemap::HasFormatTag(image));
    EXPECT_EQ(clonemap::CloneComment(image), "");
    EXPECT_EQ(image.GetByte(imagemap::kBankNames), ' ');
    EXPECT_EQ(image.GetByte(imagemap::kBankNames + 207), ' ');
    EXPECT_EQ(BankIndexEntry(image, 25, 99), bankindex::kEmpty);
    for (int k : {0, 3, 1049}) {
        // Each bank slot is 2 bytes: 0xFF then 0 in a new document, checked at the first, fourth
        // and 1050th slots.
        EXPECT_EQ(image.GetByte(imagemap::kBankSlots + 2 * k), 0xFF);
        EXPECT_EQ(image.GetByte(imagemap::kBankSlots + 2 * k + 1), 0);
    }
    EXPECT_EQ(image.GetByte(imagemap::kAutoWriteOrder), 0xFF); // auto-write list empty
    EXPECT_EQ(image.GetByte(29343), 0);                        // no voice tracks
    EXPECT_EQ(image.GetByte(imagemap::kVoiceTrackTable), 0xFF);
    // The common settings: the band row first, the fixed block over its end.
    EXPECT_EQ(image.GetByte(30016), imagedata::BandDefaults(6)[0]);
    EXPECT_EQ(image.GetByte(30254), imagedata::FixedBlock30254()[0]);
    // The band row starts at 30016, so its element 237 lands at 30253, the last byte before the
    // fixed block starts at 30254.
    EXPECT_EQ(image.GetByte(30253), imagedata::BandDefaults(6)[237]);
    // Channels 0..3 are the factory channels, 4 is blank.
    EXPECT_TRUE(desttest::Loaded(image, 6, datCh::KindChannel, 3).InUse());
    EXPECT_FALSE(desttest::Loaded(image, 6, datCh::KindChannel, 4).InUse());
}

TEST(NewDocument, NoStoredDestinationBuildsDestinationZero)
{
    cmcEeprom zero, none;
    BuildNewDocumentImage(zero, 0);
    // 16 falls outside 0..15, and the result must equal destination 0's image exactly.
    BuildNewDocumentImage(none, 16);
    EXPECT_TRUE(zero.IsSame(none));
}

} // namespace
