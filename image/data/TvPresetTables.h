#pragma once

#include "image/data/RxCodes.h"

#include <array>
#include <cstdint>

// The 18 preset TV channel tables that "Preset TV CH" offers, in the order of the region list
// (0 ANGOLA .. 17 USA). Each holds 72 records of 12 bytes:
//   bytes 0..3   the frequency the receiver tunes, the channel's sound carrier, in Hz
//                (little-endian; 0 = no channel)
//   bytes 4..7   the name, 4 characters such as " 1CH" or "1ACH"
//   byte 8       skip in bits 0..3 (0 OFF, 1 Skip), mode in bits 4..7 (1 WFM, 2 AM)
//   bytes 9..11  spare (0)
// Used records come first, without gaps; records 70 and 71 are always empty.
namespace imagedata {

inline constexpr int kTvPresetTables = 18;
inline constexpr int kTvPresetRecords = 72;
inline constexpr int kTvPresetRecordSize = 12;

using TvPresetTable = std::array<uint8_t, kTvPresetRecords * kTvPresetRecordSize>;

[[nodiscard]] const TvPresetTable& TvPresetTableBytes(int n);

struct TvPresetRecord {
    uint32_t frequencyHz = 0; // 0: no channel
    std::array<char, 4> name{};
    uint8_t skip = 0;
    Mode mode = Mode::FM;
};

// Record i of table n, decoded.
[[nodiscard]] TvPresetRecord TvPresetRecordOf(int n, int i);

} // namespace imagedata
