#include "image/data/DestinationTables.h"

#include "image/data/ChannelBytes.h"
#include "image/data/RxCodes.h"
#include "platform/Fatal.h"

#include <string>
#include <vector>

namespace imagedata {
namespace {

// --- Channel descriptions -------------------------------------------------------------------

// SSB tuning is finer than the FM step everywhere; below 30 MHz it is 100 Hz.
constexpr Step ssbStepFor(uint32_t hz)
{
    return hz < 30'000'000 ? Step::k0_1 : Step::k1;
}

constexpr ChannelSpec channel(uint32_t hz, Mode mode, Step fmStep)
{
    ChannelSpec spec;
    spec.frequencyHz = hz;
    spec.mode = mode;
    spec.fmStep = fmStep;
    spec.ssbStep = ssbStepFor(hz);
    return spec;
}

constexpr ChannelSpec am(uint32_t hz, Step step) { return channel(hz, Mode::AM, step); }
constexpr ChannelSpec fm(uint32_t hz, Step step) { return channel(hz, Mode::FM, step); }
constexpr ChannelSpec wfm(uint32_t hz) { return channel(hz, Mode::WFM, Step::k100); }
constexpr ChannelSpec usb(uint32_t hz) { return channel(hz, Mode::USB, Step::k5); }
constexpr ChannelSpec lsb(uint32_t hz) { return channel(hz, Mode::LSB, Step::k5); }

// --- Band defaults --------------------------------------------------------------------------

// Where a band starts and what it is used for; what a first frequency typed into an empty
// channel of that band gets. Band 4 starts at the destination's FM broadcast edge.
constexpr ChannelSpec kBandBase[kBandCount] = {
    am(150'000, Step::k1),                      // 0  LF, LW
    am(531'000, Step::k9),                      // 1  MW broadcast, 9 kHz raster
    am(1'625'000, Step::k5),                    // 2  HF
    fm(30'000'000, Step::k10),                  // 3  low VHF
    wfm(88'000'000),                            // 4  FM broadcast
    am(118'000'000, Step::k25),                 // 5  air band
    fm(144'000'000, Step::k12_5),               // 6  VHF
    am(255'100'000, Step::k25),                 // 7  military air
    fm(430'000'000, Step::k12_5),               // 8  UHF
    channel(470'000'000, Mode::WFM, Step::k50), // 9  UHF TV sound
    fm(770'000'000, Step::k12_5),               // 10 UHF
    fm(1'240'000'000, Step::k20),               // 11 23 cm
    fm(1'305'000'000, Step::k100),              // 12 microwave
};

bool isEuropean(int d)
{
    // EUR, UK, DEN, ITA1, ITA2, ESP, FRA: the air band uses the 8.33 kHz raster.
    return d == 1 || d == 2 || d == 3 || d == 4 || d == 5 || d == 12 || d == 13;
}

ChannelSpec bandDefault(int d, int band)
{
    ChannelSpec spec = kBandBase[band];
    if (band == 1 && d == kUsa)
        spec = am(530'000, Step::k10); // 10 kHz MW raster of the Americas
    if (band == 4)
        spec.frequencyHz = FmBroadcastEdgeHz(d);
    if (band == 5 && isEuropean(d))
        spec.fmStep = Step::k8_33;
    if (IsJapanese(d)) {
        // The Japanese sets let the automatic-mode table choose.
        spec.mode = Mode::Auto;
        spec.fmStep = Step::Auto;
    }
    return spec;
}

// --- Factory channels -----------------------------------------------------------------------

// Four memory channels and four scan-edge pairs per destination, all inside the frequencies
// the destination may receive without the Rx expansion.
struct Factory {
    std::array<ChannelSpec, 4> memory;
    std::array<ChannelSpec, 8> edges; // pairs: lower edge, upper edge
};

const Factory& factoryOf(int d)
{
    const auto air = [](Step step) { return std::array{am(118'000'000, step), am(135'975'000, step)}; };
    const auto pair = [](ChannelSpec a, ChannelSpec b) { return std::array{a, b}; };
    const auto edges = [](std::array<ChannelSpec, 2> p0, std::array<ChannelSpec, 2> p1,
                          std::array<ChannelSpec, 2> p2, std::array<ChannelSpec, 2> p3) {
        return std::array{p0[0], p0[1], p1[0], p1[1], p2[0], p2[1], p3[0], p3[1]};
    };
    const auto mw = pair(am(531'000, Step::k9), am(1'602'000, Step::k9));
    const auto twoMetre = [](Step step) {
        return std::array{fm(144'000'000, step), fm(146'000'000, step)};
    };
    const auto seventyCm = [](uint32_t low, uint32_t high, Step step) {
        return std::array{fm(low, step), fm(high, step)};
    };

    static const std::vector<Factory> kFactory = [&] {
        const Factory japan{
            {am(594'000, Step::k9), wfm(82'500'000), fm(145'000'000, Step::k20), fm(433'000'000, Step::k20)},
            edges(pair(wfm(76'000'000), wfm(90'000'000)), air(Step::k25), twoMetre(Step::k20),
                  seventyCm(430'000'000, 440'000'000, Step::k20))};
        // Amateur-only sets: no broadcast or air band without the Rx expansion.
        const Factory amateurUk{
            {am(909'000, Step::k9), usb(14'200'000), fm(145'500'000, Step::k12_5), fm(433'500'000, Step::k12_5)},
            edges(mw, pair(usb(50'000'000), usb(52'000'000)), twoMetre(Step::k12_5),
                  seventyCm(430'000'000, 440'000'000, Step::k12_5))};
        Factory amateurDen = amateurUk;
        amateurDen.edges[6] = fm(432'000'000, Step::k12_5);
        amateurDen.edges[7] = fm(438'000'000, Step::k12_5);
        const Factory amateurOnly{
            {usb(144'300'000), fm(145'500'000, Step::k12_5), usb(432'200'000), fm(433'500'000, Step::k12_5)},
            edges(twoMetre(Step::k12_5), pair(usb(144'000'000), usb(144'400'000)),
                  seventyCm(430'000'000, 440'000'000, Step::k12_5), pair(usb(432'000'000), usb(432'400'000)))};
        Factory italy2 = amateurOnly; // 434..435 MHz is closed there
        italy2.edges[4] = fm(430'000'000, Step::k12_5);
        italy2.edges[5] = fm(434'000'000, Step::k12_5);
        italy2.edges[6] = fm(435'000'000, Step::k12_5);
        italy2.edges[7] = fm(438'000'000, Step::k12_5);

        return std::vector<Factory>{
            japan, // 0 JPN_0000
            // 1 EUR_0001
            {{am(999'000, Step::k9), wfm(99'000'000), fm(145'500'000, Step::k12_5), fm(433'500'000, Step::k12_5)},
             edges(pair(wfm(88'000'000), wfm(107'900'000)), air(Step::k8_33), twoMetre(Step::k12_5),
                   seventyCm(430'000'000, 440'000'000, Step::k12_5))},
            amateurUk,  // 2 UK_0010
            amateurDen, // 3 DEN_0011
            // 4 ITA1_0100
            {{am(999'000, Step::k9), wfm(99'000'000), fm(145'500'000, Step::k12_5), fm(433'500'000, Step::k12_5)},
             edges(pair(wfm(88'000'000), wfm(107'900'000)), mw, twoMetre(Step::k12_5),
                   seventyCm(430'000'000, 434'000'000, Step::k12_5))},
            italy2, // 5 ITA2_0101
            // 6 USA_0110: NOAA weather channels and the 2 m calling frequency
            {{fm(162'550'000, Step::k25), fm(162'400'000, Step::k25), fm(162'475'000, Step::k25),
              fm(146'520'000, Step::k5)},
             edges(pair(wfm(88'000'000), wfm(108'000'000)), air(Step::k25),
                   std::array{fm(144'000'000, Step::k5), fm(148'000'000, Step::k5)},
                   seventyCm(420'000'000, 450'000'000, Step::k12_5))},
            // 7 AUS_0111
            {{am(774'000, Step::k9), am(121'500'000, Step::k25), fm(146'500'000, Step::k12_5),
              fm(439'000'000, Step::k12_5)},
             edges(mw, air(Step::k25), std::array{fm(144'000'000, Step::k12_5), fm(148'000'000, Step::k12_5)},
                   seventyCm(420'000'000, 450'000'000, Step::k12_5))},
            // 8 EXP_1000
            {{am(999'000, Step::k9), wfm(98'000'000), am(121'500'000, Step::k25), fm(145'500'000, Step::k12_5)},
             edges(pair(wfm(88'000'000), wfm(108'000'000)), air(Step::k25), twoMetre(Step::k12_5),
                   seventyCm(430'000'000, 440'000'000, Step::k12_5))},
            // 9 TPE_1001
            {{usb(50'100'000), wfm(98'000'000), fm(145'000'000, Step::k10), fm(435'000'000, Step::k10)},
             edges(pair(wfm(76'000'000), wfm(107'900'000)), pair(usb(50'000'000), usb(50'200'000)),
                   twoMetre(Step::k10), seventyCm(430'000'000, 440'000'000, Step::k10))},
            // 10 KOR_1010
            {{am(972'000, Step::k9), wfm(98'000'000), fm(145'000'000, Step::k12_5), fm(433'000'000, Step::k12_5)},
             edges(pair(wfm(88'000'000), wfm(107'900'000)), mw, twoMetre(Step::k12_5),
                   seventyCm(430'000'000, 440'000'000, Step::k12_5))},
            // 11 THA_1011: broadcast and amateur HF, 2 m
            {{am(891'000, Step::k9), lsb(7'050'000), usb(14'200'000), fm(145'000'000, Step::k12_5)},
             edges(mw, pair(lsb(7'000'000), lsb(7'200'000)), pair(usb(14'000'000), usb(14'350'000)),
                   twoMetre(Step::k12_5))},
            amateurOnly, // 12 ESP_1100
            // 13 FRA_1101
            {{am(162'000, Step::k1), wfm(98'000'000), fm(145'500'000, Step::k12_5), fm(433'500'000, Step::k12_5)},
             edges(pair(wfm(87'500'000), wfm(107'900'000)), mw, twoMetre(Step::k12_5),
                   seventyCm(430'000'000, 440'000'000, Step::k12_5))},
            japan, // 14 JPN_1110
            japan, // 15 JPN_1111
        };
    }();
    return kFactory[size_t(d)];
}

void checkDestination(int d)
{
    if (d < 0 || d >= kDestinations)
        platform::fatal("No factory tables for destination " + std::to_string(d) + ".");
}

template <size_t N>
void put(std::array<uint8_t, N>& row, size_t at, const uint8_t* bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        row[at + i] = bytes[i];
}

// Records 0..12 of the band-default row: one per band index.
template <size_t N>
void putBandRecords(std::array<uint8_t, N>& row, int d)
{
    for (int band = 0; band < kBandCount; ++band)
        put(row, size_t(band * kBandRecordSize), EncodeChannel(bandDefault(d, band)).data(), kBandRecordSize);
}

template <typename Row, typename Build>
const Row& rowOf(int d, Build build)
{
    checkDestination(d);
    static const std::vector<Row> kRows = [&] {
        std::vector<Row> rows;
        for (int v = 0; v < kDestinations; ++v)
            rows.push_back(build(v));
        return rows;
    }();
    return kRows[size_t(d)];
}

// --- Common settings 238..439 ---------------------------------------------------------------

struct Setting {
    int offset; // from 30016
    uint8_t value;
};

// Everything not listed is 0. The values are option numbers of the selection sheets.
constexpr Setting kSettings[] = {
    {241, 0},    // WX alert, dual mode A: OFF (USA only; the others keep this value)
    {242, 0},    // WX alert, dual mode B: OFF
    {243, 0},    // WX alert, single mode: OFF
    {244, 1},    // key-touch beep: ON
    {245, 20},   // beep level 0..39
    {246, 2},    // backlight: Auto
    {247, 1},    // power save: Auto
    {248, 0},    // noise blanker: OFF
    {249, 0},    // ANL: OFF
    {250, 0},    // AF filter: OFF
    {251, 1},    // AM antenna: Bar
    {252, 0},    // FM antenna: External
    {253, 0},    // set expand: OFF
    {254, 0},    // key lock: Normal
    {255, 1},    // dial speed-up: ON
    {256, 0},    // monitor: Push
    {257, 0},    // auto power OFF: OFF
    {258, 4},    // scan pause: 10sec
    {259, 2},    // scan resume: 2sec
    {260, 0},    // scan stop beep: OFF
    {261, 0},    // scope AF output: OFF
    {262, 7},    // LCD contrast 8 (stored as value - 1)
    {263, 0},    // language: English (Japanese sets keep their own choice)
    {264, 0x30}, // remote control address 01..7F
    {265, 5},    // RC baud rate: Auto
    {266, 1},    // RC transceive: ON
    {285, 0},    // bit 0 dial func: Tuning Dial; bit 6 RF attenuator: OFF
    {286, 0x04}, // bits 2..3 display type: Memory Name; bit 4 Rx expansion (set by the fix-up)
    {289, 0x20}, // bit 5 skip scan: ON, kept alike in 289, 290 and 291
    {290, 0x20},
    {291, 0x20},
    {292, 2},    // playback speed: x1.00
    {293, 0},    // REC remote: OFF
    {294, 1},    // REC quality: Normal
    {295, 0},    // voice tracks present: none
    {392, 200},  // auto-write records free: all 200
    {395, 0},    // TV channel the receiver starts on
    {399, 0},    // preset channel the receiver starts on, kept in 399..401
    {400, 0},
    {401, 0},
};

constexpr int kFixedBlockFirstOffset = 238;

} // namespace

uint32_t FmBroadcastEdgeHz(int destination)
{
    switch (destination) {
    case 0: case 6: case 8: case 9: case 11: case 14: case 15:
        return 76'000'000;
    case 13:
        return 87'500'000;
    default:
        return 88'000'000;
    }
}

const BandDefaultRow& BandDefaults(int destination)
{
    return rowOf<BandDefaultRow>(destination, [](int d) {
        BandDefaultRow row{};
        putBandRecords(row, d);
        // Records 13..16 lie past the last band: well-formed records all the same.
        const std::array<ChannelSpec, 4>& memory = factoryOf(d).memory;
        for (size_t m = 0; m < memory.size(); ++m)
            put(row, size_t(kBandCount + m) * kBandRecordSize, EncodeChannel(memory[m]).data(), kBandRecordSize);
        return row;
    });
}

const MemoryDefaultRow& MemoryDefaults(int destination)
{
    return rowOf<MemoryDefaultRow>(destination, [](int d) {
        MemoryDefaultRow row{};
        const std::array<ChannelSpec, 4>& memory = factoryOf(d).memory;
        for (size_t m = 0; m < memory.size(); ++m)
            put(row, m * kChannelRecordSize, EncodeChannel(memory[m]).data(), kChannelRecordSize);
        return row;
    });
}

const ScanEdgeRow& ScanEdgeDefaults(int destination)
{
    return rowOf<ScanEdgeRow>(destination, [](int d) {
        ScanEdgeRow row{};
        const std::array<ChannelSpec, 8>& edges = factoryOf(d).edges;
        for (size_t e = 0; e < edges.size(); ++e)
            put(row, e * kChannelRecordSize, EncodeChannel(edges[e]).data(), kChannelRecordSize);
        // Edges 1008..1011 stay blank: zero fields, as the rest of the image starts.
        return row;
    });
}

const ChannelFlagRow& ChannelFlagDefaults(int destination)
{
    return rowOf<ChannelFlagRow>(destination, [](int d) {
        ChannelFlagRow row{};
        const size_t memoryInUse = factoryOf(d).memory.size();
        const size_t edgesInUse = factoryOf(d).edges.size();
        // Blank bitmap: every record blank (also the six bits past record 1049) ...
        for (size_t i = 0; i < 132; ++i)
            row[i] = 0xFF;
        // ... except the factory channels. Skip and PSkip bitmaps: all clear.
        const auto inUse = [&row](size_t record) { row[record / 8] &= uint8_t(~(1u << (record % 8))); };
        for (size_t m = 0; m < memoryInUse; ++m)
            inUse(m);
        for (size_t e = 0; e < edgesInUse; ++e)
            inUse(1000 + e);
        return row;
    });
}

const Block29131Row& Block29131Defaults(int destination)
{
    return rowOf<Block29131Row>(destination, [](int d) {
        // The same 15 records as the common settings start with, then two zero bytes.
        Block29131Row row{};
        put(row, 0, BandDefaults(d).data(), kBandDefaultImageBytes);
        return row;
    });
}

const std::array<uint8_t, kFixedBlock30254Size>& FixedBlock30254()
{
    static const std::array<uint8_t, kFixedBlock30254Size> kBlock = [] {
        std::array<uint8_t, kFixedBlock30254Size> block{};
        for (const Setting& s : kSettings)
            block[size_t(s.offset - kFixedBlockFirstOffset)] = s.value;
        return block;
    }();
    return kBlock;
}

const std::array<uint8_t, kTvDefaultSize>& TvDefaultRecord()
{
    // The bottom of the UHF TV band, WFM, no name.
    static constexpr uint32_t kHz = 470'000'000;
    static const std::array<uint8_t, kTvDefaultSize> kRecord{
        uint8_t(kHz), uint8_t(kHz >> 8), uint8_t(kHz >> 16), uint8_t(kHz >> 24), uint8_t(Mode::WFM), ' ', ' '};
    return kRecord;
}

} // namespace imagedata
