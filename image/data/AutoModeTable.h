#pragma once

#include "image/data/RxCodes.h"

#include <array>
#include <cstdint>

// The automatic-mode table: the mode (and tuning step) the receiver picks for a frequency
// when a channel's mode or step is Auto. 33 entries in ascending order of their upper bound;
// a frequency takes the first entry whose bound is above it.
namespace imagedata {

struct AutoModeEntry {
    uint32_t upperHz; // exclusive
    Step step;
    Mode mode;
};

inline constexpr int kAutoModeEntries = 33;
inline constexpr int kAutoModeEntrySize = 8;

[[nodiscard]] const std::array<AutoModeEntry, kAutoModeEntries>& AutoModeEntries();

// The receiver's 8-byte layout of entry i: bytes 0..3 the upper bound in Hz, little-endian like
// every other multi-byte value of the memory map; byte 4 the step code; byte 5 the mode code;
// bytes 6..7 spare (0).
[[nodiscard]] std::array<uint8_t, kAutoModeEntrySize> AutoModeEntryBytes(int i);

// The mode and step for a frequency. Nothing lies above the last bound (4294967295), so that
// frequency alone falls past the table; it takes the last entry.
[[nodiscard]] Mode AutoModeOf(uint32_t frequencyHz);
[[nodiscard]] Step AutoStepOf(uint32_t frequencyHz);

} // namespace imagedata
