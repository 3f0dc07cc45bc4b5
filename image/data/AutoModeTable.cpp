#include "image/data/AutoModeTable.h"

#include "platform/Fatal.h"

#include <algorithm>
#include <string>

namespace imagedata {
namespace {

// Merged by mode, these give the receiver's 21 mode segments; the finer cuts only change the
// step to the channel raster of the services found there.
constexpr std::array<AutoModeEntry, kAutoModeEntries> kTable{{
    {290'000, Step::k1, Mode::FM},               // LF
    {520'000, Step::k1, Mode::AM},               // LW broadcast and beacons
    {1'620'000, Step::k9, Mode::AM},             // MW broadcast, 9 kHz raster
    {30'000'000, Step::k5, Mode::AM},            // HF
    {35'530'000, Step::k10, Mode::FM},           // low VHF mobile
    {51'000'000, Step::k10, Mode::AM},
    {54'000'000, Step::k10, Mode::FM},           // 6 m amateur
    {76'000'000, Step::k12_5, Mode::FM},         // VHF mobile
    {108'000'000, Step::k100, Mode::WFM},        // FM broadcast
    {118'000'000, Step::k50, Mode::AM},          // VOR and ILS localiser, 50 kHz raster
    {136'000'000, Step::k25, Mode::AM},          // air band
    {144'000'000, Step::k12_5, Mode::FM},        // VHF mobile
    {148'000'000, Step::k20, Mode::FM},          // 2 m amateur
    {156'000'000, Step::k12_5, Mode::FM},        // VHF mobile
    {162'025'000, Step::k25, Mode::FM},          // maritime VHF
    {175'750'000, Step::k12_5, Mode::FM},        // VHF mobile and weather
    {221'800'000, Step::k50, Mode::WFM},         // TV band III sound
    {251'000'000, Step::k25, Mode::AM},          // military air
    {255'000'000, Step::k12_5, Mode::FM},
    {262'000'000, Step::k25, Mode::AM},
    {266'000'000, Step::k12_5, Mode::FM},
    {271'000'000, Step::k25, Mode::AM},
    {275'000'000, Step::k12_5, Mode::FM},
    {328'600'000, Step::k25, Mode::AM},          // military air
    {336'000'000, Step::k50, Mode::AM},          // ILS glide path
    {430'000'000, Step::k12_5, Mode::FM},        // UHF mobile
    {440'000'000, Step::k20, Mode::FM},          // 70 cm amateur
    {470'000'000, Step::k12_5, Mode::FM},        // UHF mobile
    {769'800'000, Step::k50, Mode::WFM},         // TV UHF sound
    {940'000'000, Step::k12_5, Mode::FM},        // UHF mobile
    {1'260'000'000, Step::k100, Mode::WFM},      // air navigation
    {1'300'000'000, Step::k20, Mode::FM},        // 23 cm amateur
    {4'294'967'295u, Step::k100, Mode::FM},      // microwave, to the end of the range
}};

static_assert(std::is_sorted(kTable.begin(), kTable.end(),
                             [](const AutoModeEntry& a, const AutoModeEntry& b) { return a.upperHz < b.upperHz; }));

const AutoModeEntry& entryFor(uint32_t frequencyHz)
{
    auto it = std::upper_bound(kTable.begin(), kTable.end(), frequencyHz,
                               [](uint32_t f, const AutoModeEntry& e) { return f < e.upperHz; });
    return it == kTable.end() ? kTable.back() : *it;
}

} // namespace

const std::array<AutoModeEntry, kAutoModeEntries>& AutoModeEntries()
{
    return kTable;
}

std::array<uint8_t, kAutoModeEntrySize> AutoModeEntryBytes(int i)
{
    if (i < 0 || i >= kAutoModeEntries)
        platform::fatal("Automatic-mode entry " + std::to_string(i) + " does not exist.");
    const AutoModeEntry& e = kTable[size_t(i)];
    return {uint8_t(e.upperHz), uint8_t(e.upperHz >> 8), uint8_t(e.upperHz >> 16), uint8_t(e.upperHz >> 24),
            uint8_t(e.step),    uint8_t(e.mode),         0,                         0};
}

Mode AutoModeOf(uint32_t frequencyHz)
{
    return entryFor(frequencyHz).mode;
}

Step AutoStepOf(uint32_t frequencyHz)
{
    return entryFor(frequencyHz).step;
}

} // namespace imagedata
