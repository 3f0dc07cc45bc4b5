/*
 * Checks the automatic-mode table that maps a frequency to a mode and a step. The first test reads
 * each entry's raw eight bytes, folds runs of entries with one mode into half-open segments and
 * compares them with kMerged. The second probes AutoModeOf at the first and last hertz of every
 * segment and AutoStepOf at three frequencies. The third walks the decoded entries and checks that
 * two particular steps stay inside their bands and that no entry holds Step::Auto.
 */
#include "image/data/AutoModeTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using imagedata::Mode;
using imagedata::Step;

// One row of the expected map: every frequency from fromHz up to, but not including, toHz gets
// mode.
struct Segment {
    uint32_t fromHz;
    uint32_t toHz; // exclusive
    Mode mode;
};

// The receiver's mode segments, merged by mode.
const std::vector<Segment> kMerged = {
    {0, 290'000, Mode::FM},
    {290'000, 30'000'000, Mode::AM},
    {30'000'000, 35'530'000, Mode::FM},
    {35'530'000, 51'000'000, Mode::AM},
    {51'000'000, 76'000'000, Mode::FM},
    {76'000'000, 108'000'000, Mode::WFM},
    {108'000'000, 136'000'000, Mode::AM},
    {136'000'000, 175'750'000, Mode::FM},
    {175'750'000, 221'800'000, Mode::WFM},
    {221'800'000, 251'000'000, Mode::AM},
    {251'000'000, 255'000'000, Mode::FM},
    {255'000'000, 262'000'000, Mode::AM},
    {262'000'000, 266'000'000, Mode::FM},
    {266'000'000, 271'000'000, Mode::AM},
    {271'000'000, 275'000'000, Mode::FM},
    {275'000'000, 336'000'000, Mode::AM},
    {336'000'000, 470'000'000, Mode::FM},
    {470'000'000, 769'800'000, Mode::WFM},
    {769'800'000, 940'000'000, Mode::FM},
    {940'000'000, 1'260'000'000, Mode::WFM},
    {1'260'000'000, 4'294'967'295u, Mode::FM},
};

// Assembles four bytes low byte first; for example 0x40, 0x42, 0x0F, 0x00 gives 1'000'000.
uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

TEST(AutoModeTable, BytesMergeByModeToTheReceiversSegments)
{
    std::vector<Segment> merged;
    uint32_t from = 0;
    // Entry i covers frequencies from the previous entry's upper bound, or 0 Hz for the first, up
    // to its own bound; byte 4 holds the step code, byte 5 the mode, and bytes 6 and 7 must be
    // zero.
    for (int i = 0; i < imagedata::kAutoModeEntries; ++i) {
        const auto bytes = imagedata::AutoModeEntryBytes(i);
        const uint32_t upper = le32(bytes.data());
        const Mode mode = Mode(bytes[5]);
        // Bounds must rise strictly, because an equal bound would give an entry an empty range.
        EXPECT_GT(upper, from) << "entry " << i << " is not above the one before";
        EXPECT_LE(bytes[4], 14) << "entry " << i << " step code";
        EXPECT_EQ(bytes[6], 0) << i;
        EXPECT_EQ(bytes[7], 0) << i;
        // Entries that share a mode, whatever their steps, extend the last row instead of starting
        // a new one, so kMerged lists only mode changes.
        if (!merged.empty() && merged.back().mode == mode)
            merged.back().toHz = upper;
        else
            merged.push_back({from, upper, mode});
        from = upper;
    }
    // The last bound must be the largest 32-bit value, so that every lower frequency falls inside
    // some entry.
    EXPECT_EQ(from, 4'294'967'295u);
    ASSERT_EQ(merged.size(), kMerged.size());
    for (size_t i = 0; i < merged.size(); ++i) {
        EXPECT_EQ(merged[i].fromHz, kMerged[i].fromHz) << "row " << i;
        EXPECT_EQ(merged[i].toHz, kMerged[i].toHz) << "row " << i;
        EXPECT_EQ(merged[i].mode, kMerged[i].mode) << "row " << i;
    }
}

TEST(AutoModeTable, LookupTakesTheFirstBoundAboveTheFrequency)
{
    for (const Segment& s : kMerged) {
        EXPECT_EQ(imagedata::AutoModeOf(s.fromHz), s.mode) << s.fromHz;
        // toHz is exclusive, so toHz - 1 is the highest frequency that still belongs to the
        // segment.
        EXPECT_EQ(imagedata::AutoModeOf(s.toHz - 1), s.mode) << s.toHz - 1;
    }
    // This equals the last bound, so no bound lies above it, and the lookup must still answer with
    // the last segment's mode.
    EXPECT_EQ(imagedata::AutoModeOf(4'294'967'295u), Mode::FM); // past the last bound
    EXPECT_EQ(imagedata::AutoStepOf(1'000'000), Step::k9);
    EXPECT_EQ(imagedata::AutoStepOf(120'000'000), Step::k25);
    EXPECT_EQ(imagedata::AutoStepOf(82'500'000), Step::k100);
}

// 9 kHz belongs to the MW band (0.495..1.625 MHz) and 8.33 kHz to the air band (108..136 MHz)
// alone; an entry with either step must lie wholly inside its band.
TEST(AutoModeTable, StepsFitTheirSegments)
{
    uint32_t from = 0;
    for (const auto& e : imagedata::AutoModeEntries()) {
        if (e.step == Step::k9) {
            EXPECT_GE(from, 495'000u);
            EXPECT_LE(e.upperHz, 1'625'000u);
        }
        if (e.step == Step::k8_33) {
            EXPECT_GE(from, 108'000'000u);
            EXPECT_LE(e.upperHz, 136'000'000u);
        }
        // The table must name a concrete step for every range, never the automatic one.
        EXPECT_NE(e.step, Step::Auto);
        from = e.upperHz;
    }
}

} // namespace
