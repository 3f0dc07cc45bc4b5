/*
 * Tests two lists kept in the image. The auto-write order is 200 one-byte entries at kOrder that
 * map rows to records. The voice track table is 32 three-byte entries at kTracks whose ends give
 * each track's size in bytes, and the recording time shown follows from a size and a quality.
 */
#include "cells/AutoWriteOrder.h"
#include "cells/VoiceTrack.h"

#include "image/cmcEeprom.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

constexpr int32_t kOrder = 26811;
constexpr int32_t kTracks = 29345;

TEST(AutoWriteOrder, RowsCountFromTheFirstWrittenEntry)
{
    struct Case {
        std::vector<uint8_t> tail; // the last entries of the list
        uint8_t filler;            // every entry before the tail
        int first;
        std::vector<int> rows;     // records of rows 0, 1, ...
    };
    // 200 and 255 count as empty. The first written position is one past the last empty entry: 0
    // if none is empty, 200 if the last entry is. Row r is the entry at first + r, so in the first
    // case first is 197 and rows 0 to 2 are 3, 7 and 199.
    const Case cases[] = {
        {{255, 3, 7, 199}, 255, 197, {3, 7, 199, -1}},
        {{200, 0}, 5, 199, {0, -1}},
        {{9, 8}, 5, 0, {5, 5}},           // nothing empty: the whole list is written
        {{4, 200}, 5, 200, {-1}},         // the last entry empty: nothing written
    };
    for (const Case& c : cases) {
        cmcEeprom image;
        image.SetSize(38185);
        for (int i = 0; i < 200; ++i)
            image.SetByte(kOrder + i, c.filler);
        image.Write(kOrder + 200 - int32_t(c.tail.size()), c.tail.data(), int32_t(c.tail.size()));
        EXPECT_EQ(AutoWriteFirstPosition(image), c.first);
        for (size_t r = 0; r < c.rows.size(); ++r)
            EXPECT_EQ(AutoWriteRecordOfRow(image, int(r)), c.rows[r]) << "row " << r;
        EXPECT_EQ(AutoWriteRecordOfRow(image, 200), -1);
        EXPECT_EQ(AutoWriteRecordOfRow(image, -1), -1);
    }
}

TEST(VoiceTrack, LengthsRunFromThePreviousEnd)
{
    cmcEeprom image;
    image.SetSize(38185);
    for (int t = 0; t < 32; ++t) {
        image.SetByte(kTracks + t * 3, 0xFF);
        image.SetByte(kTracks + t * 3 + 1, 0xFF);
        image.SetByte(kTracks + t * 3 + 2, 0xFF);
    }
    // Each entry is a little-endian end in 512-byte units followed by a quality byte. Track 0 ends
    // at 8 (4096 bytes) and track 1 runs from 8 to 24 (8192 bytes). Track 3 ends below the
    // previous end and gives 0, track 4 is unused, and track 5 after it gives none.
    const uint8_t table[] = {8, 0, 1,  24, 0, 0,  0x10, 0x27, 2,  5, 0, 1,  0xFF, 0xFF, 0xFF,  40, 0, 1};
    image.Write(kTracks, table, sizeof table);

    const std::optional<uint32_t> want[] = {4096, 8192, (10000 - 24) * 512u, 0u, std::nullopt, std::nullopt};
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ(VoiceTrackBytes(image, t), want[t]) << "track " << t;
    EXPECT_EQ(VoiceTrackBytes(image, 32), std::nullopt);
    EXPECT_EQ(VoiceTrackBytes(image, -1), std::nullopt);
    EXPECT_EQ(VoiceTrackQuality(image, 2), 2);
    EXPECT_EQ(VoiceTrackQuality(image, 40), 255);
}

TEST(VoiceTrack, TimeDependsOnTheQuality)
{
    struct Case {
        uint32_t bytes;
        uint8_t quality;
        const char* text;
    };
    // Quality 0 is 2048 bytes per second, 1 is 4096 and 2 is 8192. So 32194048 bytes at quality 0
    // is 15719 s, which shows as 4:21:59. Partial seconds are dropped, and unknown qualities give
    // zero.
    const Case cases[] = {
        {4096, 1, "0:00:01"},   {4096, 0, "0:00:02"},         {4095, 1, "0:00:00"},
        {3661 * 8192u, 2, "1:01:01"}, {32194048, 0, "4:21:59"}, {4096, 3, "0:00:00"},
        {4096, 255, "0:00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordingTimeText(c.bytes, c.quality), c.text) << c.bytes << " q" << int(c.quality);
}

} // namespace
