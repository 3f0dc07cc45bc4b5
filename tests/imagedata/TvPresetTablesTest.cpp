/*
 * Checks the generated TV preset tables, one per region, in three ways. First, each table is read
 * record by record through TvPresetRecordOf and compared with its expected channel count and end
 * points. Second, chosen channels are looked up by name and their frequency is compared with the
 * region's raster. Third, the raw bytes from TvPresetTableBytes are checked for one record. The
 * record walk relies on one layout: used records come first, in ascending frequency, and empty
 * records follow them with zero frequency, an all-NUL name and no skip.
 */
#include "image/data/TvPresetTables.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using imagedata::Mode;

// Builds the string from the whole fixed-size name field rather than stopping at a NUL, so an
// empty record's name compares equal to four NUL characters and a real name keeps its leading
// blank, as in " 1CH".
std::string nameOf(const imagedata::TvPresetRecord& r)
{
    return std::string(r.name.data(), r.name.size());
}

// One region's expected table: its index for TvPresetRecordOf, the number of used records, and the
// frequency and name of the first and the last of them.
struct Expected {
    int n;
    int channels;
    uint32_t firstHz;
    const char* firstName;
    uint32_t lastHz;
    const char* lastName;
};

// The regions' rows as the receiver's list gives them.
const Expected kTables[] = {
    {0, 10, 49'250'000, " 1CH", 229'250'000, "10CH"},   // ANGOLA
    {1, 55, 51'750'000, " 0CH", 819'750'000, "69CH"},   // AUSTRALIA
    {2, 61, 46'750'000, " 1CH", 860'750'000, "69CH"},   // CCIR
    {3, 68, 56'250'000, " 1CH", 957'750'000, "68CH"},   // CHINA
    {4, 6, 181'750'000, " 4CH", 221'750'000, " 9CH"},   // FOT
    {5, 58, 49'250'000, " 2CH", 861'750'000, "69CH"},   // FRANCE
    {6, 60, 53'750'000, "1ACH", 860'750'000, "69CH"},   // INDONESIA
    {7, 9, 51'750'000, " ACH", 221'250'000, " JCH"},    // IRELAND
    {8, 59, 59'250'000, " ACH", 860'750'000, "69CH"},   // ITALY
    {9, 9, 49'250'000, " 1CH", 221'250'000, " 9CH"},    // IVORY COAST
    {10, 62, 95'750'000, " 1CH", 769'750'000, "62CH"},  // JAPAN
    {11, 7, 168'750'000, " 4CH", 216'750'000, "10CH"},  // MOROCCO
    {12, 11, 50'750'000, " 1CH", 229'750'000, "11CH"},  // NEW ZEALAND
    {13, 12, 56'250'000, " 1CH", 229'750'000, "12CH"},  // OIRT
    {14, 9, 181'250'000, " 4CH", 253'430'000, "13CH"},  // SOUTH AFRICA
    {15, 6, 179'750'000, " 7CH", 209'750'000, "12CH"},  // TAIWAN
    {16, 49, 477'250'000, "21CH", 861'250'000, "69CH"}, // U.K.
    {17, 68, 59'750'000, " 2CH", 805'750'000, "69CH"},  // USA
};

// The characters seen in the first two name positions across the tables: a blank, a digit, or A to
// J, as in " ACH", "5ACH", "H1CH" or " JCH".
bool isTvNameCharacter(char c)
{
    return c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'J');
}

TEST(TvPresetTables, EachTableMatchesItsRegionsRows)
{
    // Ties the expected rows to the number of tables at compile time, so a table added without its
    // row here stops the build instead of going unchecked.
    static_assert(std::size(kTables) == imagedata::kTvPresetTables);
    for (const Expected& t : kTables) {
        SCOPED_TRACE("table " + std::to_string(t.n));
        // Table 5 is the one table whose records are expected in AM; every other table is expected
        // in WFM.
        const Mode mode = t.n == 5 ? Mode::AM : Mode::WFM;
        int used = 0;
        // Starts at zero so that any non-zero first frequency passes the ascending check.
        uint32_t previousHz = 0;
        for (int i = 0; i < imagedata::kTvPresetRecords; ++i) {
            const auto r = imagedata::TvPresetRecordOf(t.n, i);
            // A zero frequency marks an empty record.
            if (r.frequencyHz == 0) {
                // Empty records follow the used ones and carry nothing.
                EXPECT_EQ(nameOf(r), std::string(4, '\0')) << i;
                EXPECT_EQ(r.skip, 0) << i;
                continue;
            }
            // used only keeps pace with i while no empty record has come before. After a skipped
            // empty record, a later used record would have i greater than used and fail here, so a
            // gap inside a table is caught.
            EXPECT_EQ(used, i) << "used record after a gap";
            ++used;
            // Strictly greater, so two records with the same frequency fail as well as a
            // descending pair.
            EXPECT_GT(r.frequencyHz, previousHz) << "record " << i << " not ascending";
            previousHz = r.frequencyHz;
            EXPECT_EQ(r.mode, mode) << i;
            EXPECT_EQ(nameOf(r).substr(2), "CH") << i;
            EXPECT_TRUE(isTvNameCharacter(r.name[0]) && isTvNameCharacter(r.name[1])) << nameOf(r);
            // Only Japan's last used record is skipped: index channels - 1 = 61, named "62CH".
            const bool lastOfJapan = t.n == 10 && i == t.channels - 1;
            EXPECT_EQ(r.skip, lastOfJapan ? 1 : 0) << i;
        }
        // After the walk, the number of used records must equal the region's expected channel
        // count.
        EXPECT_EQ(used, t.channels);
        const auto first = imagedata::TvPresetRecordOf(t.n, 0);
        const auto last = imagedata::TvPresetRecordOf(t.n, t.channels - 1);
        EXPECT_EQ(first.frequencyHz, t.firstHz);
        EXPECT_EQ(nameOf(first), t.firstName);
        EXPECT_EQ(last.frequencyHz, t.lastHz);
        EXPECT_EQ(nameOf(last), t.lastName);
        // Records 70 and 71 lie past the 68 used records of the longest tables (3 and 17), so they
        // must be empty in every table.
        EXPECT_EQ(imagedata::TvPresetRecordOf(t.n, 70).frequencyHz, 0u);
        EXPECT_EQ(imagedata::TvPresetRecordOf(t.n, 71).frequencyHz, 0u);
    }
}

// Channels inside the tables, against published rasters: vision carrier plus the standard's
// sound offset (M 4.5, B/G 5.5, I 6.0, D/K and L 6.5 MHz; L' band I sound 6.5 below vision).
TEST(TvPresetTables, ChannelsSitOnTheirRegionsRaster)
{
    // A channel looked up by name in table n, and the sound carrier frequency its record must
    // hold.
    struct Case {
        int n;
        const char* name;
        uint32_t soundHz;
    };
    // Each row's comment gives the derivation, vision carrier plus or minus the sound offset. For
    // example, table 5's " 3CH" is 60.50 - 6.5 = 54.00 MHz, with the sound below the vision
    // carrier.
    const Case cases[] = {
        {17, "14CH", 475'750'000}, // 471.25 + 4.5
        {17, " 5CH", 81'750'000},  // 77.25 + 4.5
        {17, "13CH", 215'750'000}, // 211.25 + 4.5
        {10, " 4CH", 175'750'000}, // 171.25 + 4.5
        {10, " 8CH", 197'750'000}, // 193.25 + 4.5
        {10, "13CH", 475'750'000}, // 471.25 + 4.5
        {2, " 2CH", 53'750'000},   // E2 48.25 + 5.5
        {2, " 5CH", 180'750'000},  // E5 175.25 + 5.5
        {2, "21CH", 476'750'000},  // 471.25 + 5.5
        {1, "5ACH", 143'750'000},  // 138.25 + 5.5
        {1, "10CH", 214'750'000},  // 209.25 + 5.5
        {1, "28CH", 532'750'000},  // 527.25 + 5.5
        {8, "H1CH", 222'750'000},  // 217.25 + 5.5
        {8, " CCH", 87'750'000},   // 82.25 + 5.5
        {5, " 3CH", 54'000'000},   // L' 60.50 - 6.5
        {5, " 5CH", 182'500'000},  // 176.00 + 6.5
        {3, " 6CH", 174'750'000},  // DS-6 168.25 + 6.5
        {3, "25CH", 613'750'000},  // DS-25 607.25 + 6.5
        {13, " 3CH", 83'750'000},  // R3 77.25 + 6.5
        {13, " 5CH", 99'750'000},  // R5 93.25 + 6.5
        {3, "12CH", 222'750'000},  // DS-12 216.25 + 6.5
        {3, "24CH", 565'750'000},  // DS-24 559.25 + 6.5
        {0, " 3CH", 65'250'000},   // 59.25 + 6.0
        {9, " 5CH", 189'250'000},  // 183.25 + 6.0
        {7, " CCH", 67'750'000},   // 61.75 + 6.0
        {12, " 2CH", 60'750'000},  // 55.25 + 5.5
        {10, " 3CH", 107'750'000}, // 103.25 + 4.5
        {10, " 7CH", 193'750'000}, // 189.25 + 4.5
        {10, "12CH", 221'750'000}, // 217.25 + 4.5
        {17, " 4CH", 71'750'000},  // 67.25 + 4.5
        {17, " 6CH", 87'750'000},  // 83.25 + 4.5
        {2, "12CH", 229'750'000},  // E12 224.25 + 5.5
        {15, " 9CH", 191'750'000}, // 187.25 + 4.5
        {4, " 6CH", 197'750'000},  // 191.25 + 6.5
        {7, " DCH", 181'250'000},  // 175.25 + 6.0
        {16, "40CH", 629'250'000}, // 623.25 + 6.0
        {14, "11CH", 237'250'000}, // 231.25 + 6.0
        {11, " 7CH", 192'750'000}, // 187.25 + 5.5
        {12, " 3CH", 67'750'000},  // 62.25 + 5.5
        {6, " 3CH", 60'750'000},   // E3 55.25 + 5.5
    };
    for (const Case& c : cases) {
        bool found = false;
        // Stops at the first record whose name matches, so only the first of any repeated name is
        // compared; a name that is absent leaves found false.
        for (int i = 0; i < imagedata::kTvPresetRecords && !found; ++i) {
            const auto r = imagedata::TvPresetRecordOf(c.n, i);
            if (nameOf(r) == c.name) {
                found = true;
                EXPECT_EQ(r.frequencyHz, c.soundHz) << "table " << c.n << " " << c.name;
            }
        }
        EXPECT_TRUE(found) << "table " << c.n << " has no " << c.name;
    }
}

TEST(TvPresetTables, RecordBytesAreLittleEndianWithSpareBytesClear)
{
    // The 18-table index 17, the USA table, as raw bytes; its first 12 bytes are record 0.
    const auto& usa = imagedata::TvPresetTableBytes(17);
    // " 2CH" 59.75 MHz = 0x038FB670, WFM, not skipped.
    const uint8_t expected[12] = {0x70, 0xB6, 0x8F, 0x03, ' ', '2', 'C', 'H', 0x10, 0, 0, 0};
    // Each record takes 12 bytes. The frequency comes first, low byte first (59,750,000 =
    // 0x038FB670 gives 70 B6 8F 03). The four name bytes follow, then byte 8 for mode and skip,
    // then three zero bytes.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(usa[size_t(i)], expected[i]) << i;
    const auto& japan = imagedata::TvPresetTableBytes(10);
    // Byte 8 of record 61, at offset 61 * 12 + 8 = 740. It differs from the unskipped USA record's
    // 0x10 only in its lowest bit.
    EXPECT_EQ(japan[61 * 12 + 8], 0x11); // 62CH: WFM, Skip
}

} // namespace
