#include "image/data/TvPresetTables.h"

#include "platform/Fatal.h"

#include <string>
#include <vector>

namespace imagedata {
namespace {

// Sound carrier above the vision carrier, per television standard.
constexpr int32_t kSoundM = 4'500'000;       // M
constexpr int32_t kSoundBG = 5'500'000;      // B, G
constexpr int32_t kSoundI = 6'000'000;       // I
constexpr int32_t kSoundDK = 6'500'000;      // D, K, K1, L
constexpr int32_t kSoundLBand1 = -6'500'000; // L' in band I: sound below vision

// A run of channels on a regular raster, or one channel with a name of its own.
struct Run {
    char name[3]; // empty for a numbered run
    int first;    // channel numbers of a numbered run
    int last;
    uint32_t visionHz; // vision carrier of the (first) channel
    uint32_t spacingHz;
    int32_t soundHz;
    uint8_t skip;
};

constexpr Run numbered(int first, int last, uint32_t visionHz, uint32_t spacingHz, int32_t soundHz)
{
    return {{}, first, last, visionHz, spacingHz, soundHz, 0};
}

constexpr Run single(const char (&name)[3], uint32_t visionHz, int32_t soundHz, uint8_t skip = 0)
{
    return {{name[0], name[1], 0}, 0, 0, visionHz, 0, soundHz, skip};
}

struct Plan {
    Mode mode;
    std::vector<Run> runs;
};

// Vision carriers of each region's channel raster; the README names the plans.
const Plan& planOf(int n)
{
    static const Plan kPlans[kTvPresetTables] = {
        // 0 ANGOLA: 8 MHz African VHF raster, system I.
        {Mode::WFM,
         {numbered(1, 3, 43'250'000, 8'000'000, kSoundI), numbered(4, 10, 175'250'000, 8'000'000, kSoundI)}},
        // 1 AUSTRALIA: 7 MHz VHF with the irregular channels 0 to 5A, UHF 28..69; system B.
        {Mode::WFM,
         {single(" 0", 46'250'000, kSoundBG), single(" 1", 57'250'000, kSoundBG),
          single(" 2", 64'250'000, kSoundBG), single(" 3", 86'250'000, kSoundBG),
          single(" 4", 95'250'000, kSoundBG), single(" 5", 102'250'000, kSoundBG),
          single("5A", 138'250'000, kSoundBG), numbered(6, 9, 175'250'000, 7'000'000, kSoundBG),
          numbered(10, 11, 209'250'000, 7'000'000, kSoundBG),
          numbered(28, 69, 527'250'000, 7'000'000, kSoundBG)}},
        // 2 CCIR: Western European E1..E12 and UHF 21..69; systems B and G.
        {Mode::WFM,
         {numbered(1, 4, 41'250'000, 7'000'000, kSoundBG), numbered(5, 12, 175'250'000, 7'000'000, kSoundBG),
          numbered(21, 69, 471'250'000, 8'000'000, kSoundBG)}},
        // 3 CHINA: DS-1..DS-68; systems D and K.
        {Mode::WFM,
         {numbered(1, 3, 49'750'000, 8'000'000, kSoundDK), numbered(4, 5, 77'250'000, 8'000'000, kSoundDK),
          numbered(6, 12, 168'250'000, 8'000'000, kSoundDK),
          numbered(13, 24, 471'250'000, 8'000'000, kSoundDK),
          numbered(25, 68, 607'250'000, 8'000'000, kSoundDK)}},
        // 4 FOT: French overseas territories, band III 4..9; system K1.
        {Mode::WFM, {numbered(4, 9, 175'250'000, 8'000'000, kSoundDK)}},
        // 5 FRANCE: system L with AM sound; band I channels are L' (sound below vision).
        {Mode::AM,
         {single(" 2", 55'750'000, kSoundLBand1), single(" 3", 60'500'000, kSoundLBand1),
          single(" 4", 63'750'000, kSoundLBand1), numbered(5, 10, 176'000'000, 8'000'000, kSoundDK),
          numbered(21, 69, 471'250'000, 8'000'000, kSoundDK)}},
        // 6 INDONESIA: the CCIR raster from E2 (listed as 1A), UHF 21..69; systems B and G.
        {Mode::WFM,
         {single("1A", 48'250'000, kSoundBG), numbered(3, 4, 55'250'000, 7'000'000, kSoundBG),
          numbered(5, 12, 175'250'000, 7'000'000, kSoundBG),
          numbered(21, 69, 471'250'000, 8'000'000, kSoundBG)}},
        // 7 IRELAND: VHF A..J (no I); system I.
        {Mode::WFM,
         {single(" A", 45'750'000, kSoundI), single(" B", 53'750'000, kSoundI),
          single(" C", 61'750'000, kSoundI), single(" D", 175'250'000, kSoundI),
          single(" E", 183'250'000, kSoundI), single(" F", 191'250'000, kSoundI),
          single(" G", 199'250'000, kSoundI), single(" H", 207'250'000, kSoundI),
          single(" J", 215'250'000, kSoundI)}},
        // 8 ITALY: VHF A..H2, UHF 21..69; systems B and G.
        {Mode::WFM,
         {single(" A", 53'750'000, kSoundBG), single(" B", 62'250'000, kSoundBG),
          single(" C", 82'250'000, kSoundBG), single(" D", 175'250'000, kSoundBG),
          single(" E", 183'750'000, kSoundBG), single(" F", 192'250'000, kSoundBG),
          single(" G", 201'250'000, kSoundBG), single(" H", 210'250'000, kSoundBG),
          single("H1", 217'250'000, kSoundBG), single("H2", 224'250'000, kSoundBG),
          numbered(21, 69, 471'250'000, 8'000'000, kSoundBG)}},
        // 9 IVORY COAST: 8 MHz African VHF raster 1..9, sound 6.0 MHz above vision.
        {Mode::WFM,
         {numbered(1, 3, 43'250'000, 8'000'000, kSoundI), numbered(4, 9, 175'250'000, 8'000'000, kSoundI)}},
        // 10 JAPAN: VHF 1..12, UHF 13..62; system M. Channel 62 is set to Skip.
        {Mode::WFM,
         {numbered(1, 3, 91'250'000, 6'000'000, kSoundM), numbered(4, 7, 171'250'000, 6'000'000, kSoundM),
          numbered(8, 12, 193'250'000, 6'000'000, kSoundM),
          numbered(13, 61, 471'250'000, 6'000'000, kSoundM), single("62", 765'250'000, kSoundM, 1)}},
        // 11 MOROCCO: band III M4..M10; system B.
        {Mode::WFM, {numbered(4, 10, 163'250'000, 8'000'000, kSoundBG)}},
        // 12 NEW ZEALAND: VHF 1..11; system B.
        {Mode::WFM,
         {single(" 1", 45'250'000, kSoundBG), numbered(2, 3, 55'250'000, 7'000'000, kSoundBG),
          numbered(4, 11, 175'250'000, 7'000'000, kSoundBG)}},
        // 13 OIRT: R1..R12; systems D and K.
        {Mode::WFM,
         {single(" 1", 49'750'000, kSoundDK), single(" 2", 59'250'000, kSoundDK),
          numbered(3, 5, 77'250'000, 8'000'000, kSoundDK), numbered(6, 12, 175'250'000, 8'000'000, kSoundDK)}},
        // 14 SOUTH AFRICA: band III 4..11 and the offset channel 13; system I.
        {Mode::WFM, {numbered(4, 11, 175'250'000, 8'000'000, kSoundI), single("13", 247'430'000, kSoundI)}},
        // 15 TAIWAN: VHF 7..12; system M.
        {Mode::WFM, {numbered(7, 12, 175'250'000, 6'000'000, kSoundM)}},
        // 16 U.K.: UHF 21..69; system I.
        {Mode::WFM, {numbered(21, 69, 471'250'000, 8'000'000, kSoundI)}},
        // 17 USA: VHF 2..13, UHF 14..69; system M.
        {Mode::WFM,
         {numbered(2, 4, 55'250'000, 6'000'000, kSoundM), numbered(5, 6, 77'250'000, 6'000'000, kSoundM),
          numbered(7, 13, 175'250'000, 6'000'000, kSoundM),
          numbered(14, 69, 471'250'000, 6'000'000, kSoundM)}},
    };
    return kPlans[n];
}

void checkTable(int n)
{
    if (n < 0 || n >= kTvPresetTables)
        platform::fatal("Preset TV table " + std::to_string(n) + " does not exist.");
}

TvPresetTable build(int n)
{
    TvPresetTable bytes{};
    const Plan& plan = planOf(n);
    int record = 0;
    const auto add = [&](const char name0, const char name1, uint32_t hz, uint8_t skip) {
        if (record >= kTvPresetRecords - 2)
            platform::fatal("Preset TV table " + std::to_string(n) + " has more than 70 channels.");
        uint8_t* r = bytes.data() + record * kTvPresetRecordSize;
        for (int i = 0; i < 4; ++i)
            r[i] = uint8_t(hz >> (8 * i));
        r[4] = uint8_t(name0);
        r[5] = uint8_t(name1);
        r[6] = 'C';
        r[7] = 'H';
        r[8] = uint8_t((skip & 0x0F) | uint8_t(plan.mode) << 4);
        ++record;
    };
    for (const Run& run : plan.runs) {
        if (run.name[0] != 0) {
            add(run.name[0], run.name[1], uint32_t(int64_t(run.visionHz) + run.soundHz), run.skip);
            continue;
        }
        for (int ch = run.first; ch <= run.last; ++ch) {
            const uint32_t vision = run.visionHz + uint32_t(ch - run.first) * run.spacingHz;
            add(ch < 10 ? ' ' : char('0' + ch / 10), char('0' + ch % 10),
                uint32_t(int64_t(vision) + run.soundHz), run.skip);
        }
    }
    return bytes;
}

} // namespace

const TvPresetTable& TvPresetTableBytes(int n)
{
    checkTable(n);
    static const std::vector<TvPresetTable> kTables = [] {
        std::vector<TvPresetTable> tables;
        for (int t = 0; t < kTvPresetTables; ++t)
            tables.push_back(build(t));
        return tables;
    }();
    return kTables[size_t(n)];
}

TvPresetRecord TvPresetRecordOf(int n, int i)
{
    if (i < 0 || i >= kTvPresetRecords)
        platform::fatal("Preset TV record " + std::to_string(i) + " does not exist.");
    const uint8_t* r = TvPresetTableBytes(n).data() + i * kTvPresetRecordSize;
    TvPresetRecord record;
    record.frequencyHz = uint32_t(r[0]) | uint32_t(r[1]) << 8 | uint32_t(r[2]) << 16 | uint32_t(r[3]) << 24;
    for (int c = 0; c < 4; ++c)
        record.name[size_t(c)] = char(r[4 + c]);
    record.skip = r[8] & 0x0F;
    record.mode = Mode(r[8] >> 4);
    return record;
}

} // namespace imagedata
