#pragma once

#include "image/data/RxCodes.h"

#include <array>
#include <cstdint>

// One channel as the factory tables describe it, and its 22-byte channel record (the band
// records are the first 14 bytes). The encoding is the memory map's: little-endian words,
// steps and grid classes in nibbles, tone, duplex and mode packed into bytes 10..13.
namespace imagedata {

struct ChannelSpec {
    uint32_t frequencyHz = 0;
    Mode mode = Mode::FM;
    Step fmStep = Step::k5;
    Step ssbStep = Step::k1;
    Duplex duplex = Duplex::Simplex;
    uint32_t offsetHz = 0;
    ToneMode toneMode = ToneMode::Off;
    uint8_t toneIndex = 8;   // 88.5 Hz
    uint8_t dtcsIndex = 0;   // 023
    uint8_t dtcsReverse = 0; // Normal
    uint16_t trainHz = 1000;
};

inline constexpr int kChannelRecordSize = 22;
inline constexpr int kBandRecordSize = 14;

// The grid class the receiver keeps beside a frequency and its offset: 0 5 kHz, 1 6.25 kHz,
// 2 8.33 kHz, 3 9 kHz, 4 anything else. A class both share wins, so that the two stay on one
// raster.
struct GridClasses {
    uint8_t frequency;
    uint8_t offset;
};
[[nodiscard]] GridClasses GridClassesOf(uint32_t frequencyHz, uint32_t offsetHz);

// Name bytes are eight spaces: see the README for why factory channels carry no name.
[[nodiscard]] std::array<uint8_t, kChannelRecordSize> EncodeChannel(const ChannelSpec& spec);

} // namespace imagedata
