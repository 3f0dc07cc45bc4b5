#pragma once

#include <array>
#include <cstdint>

// The factory state of a new document, one row per destination code 0..15, plus the blocks
// that are the same for every destination. Each table is the bytes the new-document image
// takes at the addresses named here; what the bytes mean is the memory map's (see README.md).
// A destination outside 0..15 is a defect in the caller and fatal.
namespace imagedata {

// Band records: 17 records of 14 bytes (the first 14 bytes of a channel record). Records 0..12
// are the defaults of band index 0..12; 13..16, past the last band, repeat the first 14 bytes
// of memory channels 0..3 and are read by nothing in the program.
// The first 210 bytes go to 37968.., all 238 to the common settings at 30016...
inline constexpr int kBandDefaultRowSize = 238;
inline constexpr int kBandDefaultImageBytes = 210;
inline constexpr int32_t kBandDefaultAddress = 37968;
inline constexpr int32_t kCommonSettingsAddress = 30016;
inline constexpr int kBandCount = 13;
using BandDefaultRow = std::array<uint8_t, kBandDefaultRowSize>;
[[nodiscard]] const BandDefaultRow& BandDefaults(int destination);

// Memory channels 0..3 (four 22-byte channel records), at 0...
inline constexpr int kMemoryDefaultRowSize = 88;
inline constexpr int32_t kMemoryDefaultAddress = 0;
using MemoryDefaultRow = std::array<uint8_t, kMemoryDefaultRowSize>;
[[nodiscard]] const MemoryDefaultRow& MemoryDefaults(int destination);

// Program scan edges: 12 channel records from edge 1000. Only the first 192 bytes reach the
// image (22000..22191), so edges 1000..1007 carry the factory pairs and the rest stay blank.
inline constexpr int kScanEdgeRowSize = 264;
inline constexpr int kScanEdgeImageBytes = 192;
inline constexpr int32_t kScanEdgeAddress = 22000;
using ScanEdgeRow = std::array<uint8_t, kScanEdgeRowSize>;
[[nodiscard]] const ScanEdgeRow& ScanEdgeDefaults(int destination);

// Blank, Skip and PSkip bitmaps of the 1050 channel records, 132 bytes each, at 26390...
inline constexpr int kChannelFlagRowSize = 396;
inline constexpr int32_t kChannelFlagAddress = 26390;
using ChannelFlagRow = std::array<uint8_t, kChannelFlagRowSize>;
[[nodiscard]] const ChannelFlagRow& ChannelFlagDefaults(int destination);

// The block at 29131..29342: a second copy of the band row's first 15 records and two zero
// bytes; the program only copies it.
inline constexpr int kBlock29131Size = 212;
inline constexpr int32_t kBlock29131Address = 29131;
using Block29131Row = std::array<uint8_t, kBlock29131Size>;
[[nodiscard]] const Block29131Row& Block29131Defaults(int destination);

// Common settings 238..439 (30254..30455), the same for every destination.
inline constexpr int kFixedBlock30254Size = 202;
inline constexpr int32_t kFixedBlock30254Address = 30254;
[[nodiscard]] const std::array<uint8_t, kFixedBlock30254Size>& FixedBlock30254();

// The TV default record at 38178: frequency (4 bytes), mode, two name characters.
inline constexpr int kTvDefaultSize = 7;
inline constexpr int32_t kTvDefaultAddress = 38178;
[[nodiscard]] const std::array<uint8_t, kTvDefaultSize>& TvDefaultRecord();

// The lower edge of band index 4 for a destination, in Hz: 76, 87.5 or 88 MHz.
[[nodiscard]] uint32_t FmBroadcastEdgeHz(int destination);

} // namespace imagedata
