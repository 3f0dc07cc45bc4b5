/*
 * Checks the per-destination factory tables by copying them into a zeroed image at the offsets a
 * new document uses, then reading them back with a decoder written separately from the tables.
 * Channel records are 22 bytes with a name, and band records are 14 bytes without one. Every
 * decoded record goes through channelFault, which checks option ranges, band rules and grid
 * classes, and channels in use also go through destinationFault. The parameterised tests run for
 * destinations 0 to 15. Separate tests cover the TV default record, the grid classes, and the
 * fatal exit when a table index is out of range.
 */
#include "image/data/ChannelBytes.h"
#include "image/data/DestinationTables.h"
#include "image/data/TvPresetTables.h"
#include "image/data/AutoModeTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// --- A reader of the memory map, written from its description -------------------------------

constexpr int32_t kImageSize = 38185;

// Reads a little-endian 32-bit value, the same way as in the automatic-mode test.
uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// One unpacked record: every field stays a raw code except train, which decode scales to tens.
struct Channel {
    uint32_t frequency;
    uint32_t offset;
    unsigned fmStep, ssbStep, freqGrid, offsetGrid;
    unsigned train, toneMode, duplex, polarity, spare;
    unsigned dtcs, tone, mode;
    std::string name; // empty for a 14-byte record
};

// Bytes 0 to 3 hold the frequency and bytes 4 to 7 the offset. Bytes 8 and 9 each carry two
// nibbles. The 9-bit train value spans byte 10 and bit 0 of byte 11, so r[10]=0x58 with r[11]=0
// gives 880. The rest of byte 11 holds tone mode, duplex, polarity and the spare bit. In the
// 16-bit word at bytes 12 and 13, bits 0 to 6 are DTCS, bits 7 to 12 the tone and bits 13 to 15
// the mode. The name is the 8 bytes at offset 14.
Channel decode(const uint8_t* r, bool withName)
{
    Channel c{};
    c.frequency = le32(r);
    c.offset = le32(r + 4);
    c.fmStep = r[8] & 0x0F;
    c.ssbStep = r[8] >> 4;
    c.freqGrid = r[9] & 0x0F;
    c.offsetGrid = r[9] >> 4;
    const unsigned w10 = r[10] | unsigned(r[11]) << 8;
    c.train = (w10 & 0x1FF) * 10;
    c.toneMode = (r[11] >> 1) & 7;
    c.duplex = (r[11] >> 4) & 3;
    c.polarity = (r[11] >> 6) & 1;
    c.spare = r[11] >> 7;
    const unsigned w12 = r[12] | unsigned(r[13]) << 8;
    c.dtcs = w12 & 0x7F;
    c.tone = (w12 >> 7) & 0x3F;
    c.mode = r[13] >> 5;
    if (withName)
        c.name.assign(reinterpret_cast<const char*>(r + 14), 8);
    return c;
}

// Destinations 0, 14 and 15 allow one more step code, one more mode code and more tone modes in
// channelFault.
bool japanese(int d)
{
    return d == 0 || d == 14 || d == 15;
}

// Band index: how many of the first twelve band edges are not above f.
int bandOf(uint32_t f, int d)
{
    // Only the fourth edge depends on the destination. For 80 MHz, destination 0 gives band 4
    // because 76 MHz is at or below it, while destination 1 gives band 3 because its edge is 88
    // MHz.
    uint32_t x = 88'000'000;
    if (d == 0 || d == 6 || d == 8 || d == 9 || d == 11 || d == 14 || d == 15)
        x = 76'000'000;
    else if (d == 13)
        x = 87'500'000;
    const uint32_t edges[12] = {495'000,     1'625'000,   30'000'000,  x,           108'000'000,   136'000'000,
                                255'100'000, 382'100'000, 470'000'000, 769'800'000, 960'100'000, 1'305'000'000};
    int band = 0;
    // Anything below 495 kHz is band 0, and anything at or above 1.305 GHz is band 12.
    while (band < 12 && edges[band] <= f)
        ++band;
    return band;
}

// Both ends are inclusive. An upper end such as 49.999999 becomes 49'999'999 Hz after hz(), so the
// range stops one hertz short of the next whole value.
struct Range {
    double lowMHz, highMHz;
};

// Frequencies each destination receives only with the Rx expansion.
std::vector<Range> restrictedRanges(int d)
{
    // Destination 8, and any value outside these cases, gets no restricted ranges.
    switch (d) {
    case 0: case 14: case 15:
        return {{252.9, 255.099999}, {261.9, 266.099999}, {270.9, 275.099999}, {379.9, 382.099999},
                {411.9, 415.099999}, {809.9, 834.099999}, {859.9, 889.099999}, {914.9, 960.099999}};
    case 1:
        return {{30, 49.999999}, {52.000001, 87.999999}, {136, 143.999999}, {146.000001, 429.999999},
                {440.000001, 1239.999999}, {1300.000001, 3304.999999}};
    case 2:
        return {{30, 49.999999}, {52.000001, 143.999999}, {146.000001, 429.999999}, {440.000001, 1239.999999},
                {1300.000001, 3304.999999}};
    case 3:
        return {{30, 49.999999}, {52.000001, 143.999999}, {146.000001, 431.999999}, {438.000001, 1239.999999},
                {1300.000001, 3304.999999}};
    case 4:
        return {{30, 49.999999}, {51.000001, 87.999999}, {108, 143.999999}, {146.000001, 429.999999},
                {434.000001, 434.999999}, {438.000001, 1239.999999}, {1245.000001, 1269.999999},
                {1298.000001, 3304.999999}};
    case 5:
        return {{0.15, 143.999999}, {146.000001, 429.999999}, {434.000001, 434.999999}, {438.000001, 3304.999999}};
    case 6:
        return {{822, 850.999999}, {867, 895.999999}};
    case 7:
        return {{54, 107.999999}, {136, 143.999999}, {148.000001, 419.999999}, {450.000001, 1239.999999},
                {1300.000001, 3304.999999}};
    case 9:
        return {{0.15, 49.999999}, {50.200001, 75.999999}, {108, 143.999999}, {146.000001, 429.999999},
                {440.000001, 1259.999999}, {1265.000001, 3304.999999}};
    case 10:
        return {{30, 49.999999}, {54, 87.999999}, {108, 143.999999}, {146.000001, 429.999999},
                {440.000001, 1260.099999}, {1300.000001, 3304.999999}};
    case 11:
        return {{30, 143.999999}, {146.000001, 3304.999999}};
    case 12:
        return {{0.15, 143.999999}, {146.000001, 429.999999}, {440.000001, 3304.999999}};
    case 13:
        return {{30, 50.199999}, {51.200001, 87.499999}, {108, 143.999999}, {146.000001, 429.999999},
                {440.000001, 1239.999999}, {1300.000001, 3304.999999}};
    default:
        return {};
    }
}

// Rounds to the nearest hertz, so 252.9 gives 252'900'000 and floating-point error in the product
// does not cut off a hertz.
uint32_t hz(double mhz)
{
    return uint32_t(mhz * 1e6 + 0.5);
}

// Both bounds are inclusive.
bool within(uint32_t f, uint32_t low, uint32_t high)
{
    return f >= low && f <= high;
}

// The destination check with the Rx expansion off and the FCC inhibit on: the strictest.
std::string destinationFault(uint32_t f, int d)
{
    // The checks run in order and return at the first failure: the overall receive range, then the
    // two cellular ranges shared by all destinations, then the destination's own list. An empty
    // string means the frequency passes.
    if (!within(f, 150'000, 3'304'999'990u))
        return "outside the receive range";
    if (within(f, 822'000'000, 850'999'999) || within(f, 867'000'000, 895'999'999))
        return "cellular";
    for (const Range& r : restrictedRanges(d))
        if (within(f, hz(r.lowMHz), hz(r.highMHz)))
            return "restricted";
    return {};
}

// Every value inside its option list, and the channel checks that raise an error mark.
std::string channelFault(const Channel& c, int d)
{
    const bool jp = japanese(d);
    const int band = bandOf(c.frequency, d);
    // This limit sits one hertz above the receive range's top in destinationFault.
    if (c.frequency >= 3'304'999'991u)
        return "frequency invalid";
    if (c.offset > 159'999'990u)
        return "offset too large";
    // Both step fields are checked. Step 6 is allowed only in band 1 (495 kHz to 1.625 MHz), and
    // step 5 only in band 5 (108 to 136 MHz).
    for (unsigned step : {c.fmStep, c.ssbStep}) {
        if (step > (jp ? 15u : 14u))
            return "step code " + std::to_string(step);
        if ((step == 6 && band != 1) || (step == 5 && band != 5))
            return "step " + std::to_string(step) + " in band " + std::to_string(band);
    }
    if (c.mode > (jp ? 6u : 5u))
        return "mode code " + std::to_string(c.mode);
    // Mode 1 is refused below 1.625 MHz (bands 0 and 1), and modes 3 to 5 are refused from 470 MHz
    // up (band 9 and above).
    if ((c.mode == 1 && band <= 1) || (c.mode >= 3 && c.mode <= 5 && band >= 9))
        return "mode " + std::to_string(c.mode) + " in band " + std::to_string(band);
    const std::set<unsigned> toneModes = jp ? std::set<unsigned>{0, 2, 4, 5, 6, 7} : std::set<unsigned>{0, 2, 4, 7};
    if (!toneModes.count(c.toneMode))
        return "tone mode " + std::to_string(c.toneMode);
    // Mode 6 is resolved through the automatic-mode table, so the tone check judges the mode the
    // frequency would actually get. Only effective mode 0 may carry a tone mode other than 0 or 7.
    const unsigned effective =
        c.mode == 6 ? unsigned(imagedata::AutoModeOf(c.frequency)) : c.mode;
    if (effective != 0 && c.toneMode != 0 && c.toneMode != 7)
        return "tone without FM";
    if (c.duplex > 2 || c.tone > 49 || c.dtcs > 103 || c.spare != 0)
        return "duplex, tone, DTCS or spare bit";
    // The scaled value must lie between 300 and 3000, which means a raw 9-bit field of 30 to 300.
    if (c.train < 300 || c.train > 3000)
        return "train tone " + std::to_string(c.train);
    // Both grid nibbles must equal the classes the shared rule derives from the frequency and
    // offset together.
    const auto grid = imagedata::GridClassesOf(c.frequency, c.offset);
    if (c.freqGrid != grid.frequency || c.offsetGrid != grid.offset)
        return "grid class";
    return {};
}

// The parts of the new-document image these tables fill, laid out as a new document lays
// them; the rest stays 0.
std::vector<uint8_t> newDocument(int d)
{
    // Each block ends at or before the next block's start, so the order of the put calls does not
    // matter. The TV record at 38178 ends exactly at kImageSize.
    std::vector<uint8_t> image(kImageSize, 0);
    const auto put = [&image](int32_t at, const uint8_t* bytes, int length) {
        std::copy(bytes, bytes + length, image.begin() + at);
    };
    // BandDefaults is copied twice: 210 bytes here (15 records of 14 bytes) and 238 bytes at 30016
    // (17 records).
    put(37968, imagedata::BandDefaults(d).data(), 210);
    put(0, imagedata::MemoryDefaults(d).data(), 88);
    // Offset 22000 is record 1000 at 22 bytes per record, which is where the scan edge pairs
    // begin.
    put(22000, imagedata::ScanEdgeDefaults(d).data(), 192);
    put(38178, imagedata::TvDefaultRecord().data(), 7);
    // Three 132-byte bitmaps of 1056 bits each follow one another, at 26390, 26522 and 26654.
    put(26390, imagedata::ChannelFlagDefaults(d).data(), 396);
    put(29131, imagedata::Block29131Defaults(d).data(), 212);
    put(30016, imagedata::BandDefaults(d).data(), 238);
    put(30254, imagedata::FixedBlock30254().data(), 202);
    return image;
}

// One bit per record, lowest bit first, and a set bit means the record is blank. For example,
// record 9 is bit 1 of byte 26391.
bool blank(const std::vector<uint8_t>& image, int record)
{
    return image[size_t(26390 + record / 8)] >> (record % 8) & 1;
}

class FactoryTables : public ::testing::TestWithParam<int> {};

TEST_P(FactoryTables, ChannelsInUsePassEveryCheckForTheirDestination)
{
    const int d = GetParam();
    const auto image = newDocument(d);
    std::vector<int> inUse;
    // Record r starts at r * 22, and any record whose blank bit is clear counts as in use and is
    // checked.
    for (int record = 0; record < 1050; ++record) {
        if (blank(image, record))
            continue;
        inUse.push_back(record);
        const Channel c = decode(&image[size_t(record * 22)], true);
        EXPECT_EQ(channelFault(c, d), "") << "channel " << record << " at " << c.frequency;
        EXPECT_EQ(destinationFault(c.frequency, d), "") << "channel " << record << " at " << c.frequency;
        EXPECT_EQ(c.name, "        ") << record;
        // The second and third bitmaps use the same bit layout and must be clear for every record
        // in use.
        EXPECT_FALSE(image[size_t(26522 + record / 8)] >> (record % 8) & 1) << "skip " << record;
        EXPECT_FALSE(image[size_t(26654 + record / 8)] >> (record % 8) & 1) << "pskip " << record;
    }
    // Memory channels 0..3 and the first four edge pairs; the bits past record 1049 stay set.
    EXPECT_EQ(inUse, (std::vector<int>{0, 1, 2, 3, 1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007}));
    // Byte 131 covers records 1048 to 1055, so 0xFF marks the six bits past the last record as
    // blank as well.
    EXPECT_EQ(image[26390 + 131], 0xFF);
    for (int pair = 0; pair < 4; ++pair) {
        // Each pair is a lower edge record followed by an upper edge record, and the lower one
        // must be strictly below.
        const uint32_t low = le32(&image[size_t((1000 + 2 * pair) * 22)]);
        const uint32_t high = le32(&image[size_t((1001 + 2 * pair) * 22)]);
        EXPECT_LT(low, high) << "edge pair " << pair;
    }
    // The 192-byte cut leaves edge 1008 untouched.
    for (int a = 1008 * 22; a < 1009 * 22; ++a)
        EXPECT_EQ(image[size_t(a)], 0) << a;
}

TEST_P(FactoryTables, BandDefaultsFitTheirBands)
{
    const int d = GetParam();
    const auto image = newDocument(d);
    // Record n of each 13-record block must decode to a frequency whose band index is n.
    for (int band = 0; band < 13; ++band) {
        for (int32_t base : {37968, 29131}) {
            const Channel c = decode(&image[size_t(base + band * 14)], false);
            SCOPED_TRACE("band " + std::to_string(band) + " at " + std::to_string(base));
            EXPECT_EQ(bandOf(c.frequency, d), band) << c.frequency;
            EXPECT_EQ(channelFault(c, d), "");
            EXPECT_EQ(c.toneMode, 0u);
            EXPECT_EQ(c.duplex, 0u);
            // The Japanese sets leave mode and step to the automatic-mode table; the others
            // name them, and a WFM or SSB default would be no use in the bands that forbid it.
            if (japanese(d)) {
                EXPECT_EQ(c.mode, 6u);
                EXPECT_EQ(c.fmStep, 15u);
            } else {
                EXPECT_LE(c.mode, 2u);
            }
        }
    }
    // Records 13 to 16 of the 238-byte copy lie past the band records but use the same 14-byte
    // layout.
    for (int r = 13; r < 17; ++r)
        EXPECT_EQ(channelFault(decode(&image[size_t(30016 + r * 14)], false), d), "") << "record " << r;
}

TEST_P(FactoryTables, CommonSettingsAreOptionsOfTheirSheets)
{
    const int d = GetParam();
    const auto image = newDocument(d);
    // A setting's value is (byte >> shift) & mask read from the block at 30016. For example,
    // display type reads byte 286 with shift 2 and mask 3, so the byte 0x08 gives 2.
    struct Setting {
        int offset;
        int shift;
        int mask;
        std::set<int> options;
    };
    const std::set<int> onOff{0, 1};
    std::set<int> level, contrast, address;
    for (int v = 0; v <= 39; ++v)
        level.insert(v);
    for (int v = 0; v <= 15; ++v)
        contrast.insert(v);
    for (int v = 1; v <= 0x7F; ++v)
        address.insert(v);
    const Setting settings[] = {
        {294, 0, 0xFF, {0, 1, 2}},                         // REC quality
        {293, 0, 0xFF, onOff},                             // REC remote
        {292, 0, 0xFF, {0, 1, 2, 3, 4}},                   // play speed
        {244, 0, 0xFF, onOff},                             // beep
        {245, 0, 0xFF, level},                             // beep level
        {246, 0, 0xFF, {0, 1, 2}},                         // backlight
        {286, 2, 3, {0, 1, 2}},                            // display type
        {285, 0, 1, onOff},                                // dial func
        {247, 0, 0xFF, onOff},                             // power save
        {248, 0, 0xFF, onOff},                             // noise blanker
        {249, 0, 0xFF, onOff},                             // ANL
        {263, 0, 0xFF, onOff},                             // language
        {250, 0, 0xFF, onOff},                             // AF filter
        {251, 0, 0xFF, onOff},                             // AM antenna
        {252, 0, 0xFF, onOff},                             // FM antenna
        {264, 0, 0xFF, address},                           // RC address
        {265, 0, 0xFF, {0, 1, 2, 3, 4, 5}},                // RC baud rate
        {266, 0, 0xFF, onOff},                             // RC transceive
        {253, 0, 0xFF, onOff},                             // set expand
        {254, 0, 0xFF, {0, 1, 2, 3}},                      // key lock
        {255, 0, 0xFF, onOff},                             // dial speed
        {256, 0, 0xFF, onOff},                             // monitor
        {257, 0, 0xFF, {0, 1, 2, 3, 4, 5}},                // auto power off
        {258, 0, 0xFF, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, // scan pause
        {259, 0, 0xFF, {0, 1, 2, 3, 4, 5, 6}},             // scan resume
        {260, 0, 0xFF, onOff},                             // scan stop beep
        {261, 0, 0xFF, onOff},                             // scope AF output
        {262, 0, 0xFF, contrast},                          // contrast, stored as value - 1
        {241, 0, 0xFF, onOff},                             // WX alert
        {242, 0, 0xFF, onOff},
        {243, 0, 0xFF, onOff},
        {289, 5, 1, onOff},                                // skip scan
        {285, 6, 1, onOff},                                // attenuator
    };
    for (const Setting& s : settings) {
        const int value = image[size_t(30016 + s.offset)] >> s.shift & s.mask;
        EXPECT_TRUE(s.options.count(value)) << "offset " << s.offset << " holds " << value;
    }
    // Skip scan is one setting kept in three bytes; the Rx expansion bit is the fix-up's.
    EXPECT_EQ(image[30016 + 289] & 0x20, image[30016 + 290] & 0x20);
    EXPECT_EQ(image[30016 + 289] & 0x20, image[30016 + 291] & 0x20);
    EXPECT_EQ(image[30302] & 0x10, 0);
    // The fix-up counts the auto-write records in use down from this: all 200 are free.
    EXPECT_EQ(image[30408], 200);
}

// Range's end is exclusive, so this covers destinations 0 to 15.
INSTANTIATE_TEST_SUITE_P(Destinations, FactoryTables, ::testing::Range(0, 16));

// The 7-byte record holds a little-endian frequency on a 25 kHz multiple and a byte that is 1 or
// 2. Its last two bytes must each be a space, a digit or a letter from A to J.
TEST(FactoryTables, TvDefaultIsAUsableTvRecord)
{
    const auto& r = imagedata::TvDefaultRecord();
    const uint32_t f = le32(r.data());
    EXPECT_EQ(f % 25'000, 0u);
    EXPECT_TRUE(within(f, 150'000, 3'304'999'990u));
    EXPECT_TRUE(r[4] == 1 || r[4] == 2) << int(r[4]);
    for (int i = 5; i < 7; ++i)
        EXPECT_TRUE(r[size_t(i)] == ' ' || (r[size_t(i)] >= '0' && r[size_t(i)] <= '9') ||
                    (r[size_t(i)] >= 'A' && r[size_t(i)] <= 'J'));
}

// The receiver keeps a grid class beside each frequency and offset.
TEST(ChannelBytes, GridClassesFollowTheSharedRaster)
{
    struct Case {
        uint32_t frequency, offset;
        uint8_t frequencyClass, offsetClass;
    };
    const Case cases[] = {
        {145'000'000, 600'000, 0, 0},
        {118'008'330, 0, 4, 4},      // only 10 Hz in common
        {145'000'000, 9'000, 4, 4},  // only 10 Hz in common
        {531'000, 0, 3, 3},          // MW on the 9 kHz raster; 0 shares every class
        {118'008'333, 0, 2, 2},      // 8.33 kHz raster
        {1'000'006, 5'000, 2, 0},    // no class in common: each its own
        {1'000'001, 1'000'007, 4, 4},
    };
    for (const Case& c : cases) {
        // Frequency and offset are classed together: a shared raster gives both the same class,
        // and each takes its own class when they share none.
        const auto g = imagedata::GridClassesOf(c.frequency, c.offset);
        EXPECT_EQ(g.frequency, c.frequencyClass) << c.frequency << " / " << c.offset;
        EXPECT_EQ(g.offset, c.offsetClass) << c.frequency << " / " << c.offset;
    }
}

TEST(DataTables, AskingForATableThatDoesNotExistIsFatal)
{
    // Each call runs in a child process and must exit with code 3 and print a message naming the
    // bad index. Here 16 is one past the last destination and -1 is one below the first.
    EXPECT_EXIT((void)imagedata::BandDefaults(16), ::testing::ExitedWithCode(3), "destination 16");
    EXPECT_EXIT((void)imagedata::ChannelFlagDefaults(-1), ::testing::ExitedWithCode(3), "destination -1");
    EXPECT_EXIT((void)imagedata::TvPresetTableBytes(18), ::testing::ExitedWithCode(3), "table 18");
    EXPECT_EXIT((void)imagedata::TvPresetRecordOf(0, 72), ::testing::ExitedWithCode(3), "record 72");
    EXPECT_EXIT((void)imagedata::AutoModeEntryBytes(33), ::testing::ExitedWithCode(3), "entry 33");
}

} // namespace
