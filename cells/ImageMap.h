#pragma once

#include <cstdint>

// Where the receiver keeps each list, bitmap and table in the 38185-byte document image.
// Multi-byte values are little-endian; in a bitmap, item i is bit i % 8 of byte base + i / 8.
// Addresses from 32768 up are the program's own and never reach the receiver.
namespace imagemap {

inline constexpr int32_t kChannelRecords = 0;     // 1050 x 22: memory channels, then scan edges
inline constexpr int32_t kChannelRecordSize = 22;
inline constexpr int32_t kChannelCount = 1050;
inline constexpr int32_t kMemoryChannelCount = 1000; // 1000..1049 are scan edges
inline constexpr int32_t kAutoWriteRecords = 23100;  // 200 x 14
inline constexpr int32_t kAutoWriteRecordSize = 14;
inline constexpr int32_t kAutoWriteCount = 200;
inline constexpr int32_t kTvRecords = 25900; // 70 x 7
inline constexpr int32_t kTvRecordSize = 7;
inline constexpr int32_t kTvCount = 70;
inline constexpr int32_t kChannelBlankBits = 26390;
inline constexpr int32_t kChannelSkipBits = 26522;
inline constexpr int32_t kChannelPSkipBits = 26654;
inline constexpr int32_t kAutoWriteBlankBits = 26786;
inline constexpr int32_t kAutoWriteOrder = 26811; // 200 record numbers; 200 or more = empty
inline constexpr int32_t kTvBlankBits = 27011;
inline constexpr int32_t kTvSkipBits = 27020;
inline constexpr int32_t kPresetBlankBits = 27029;
inline constexpr int32_t kBankSlots = 27031; // per channel: bank, slot
inline constexpr int32_t kVoiceTrackTable = 29345; // 32 x (16-bit end in 512-byte units, quality)
inline constexpr int32_t kVoiceTrackCount = 32;
inline constexpr int32_t kBankNames = 29441; // 26 x 8
inline constexpr int32_t kPresetRecords = 29649; // 10 x 22
inline constexpr int32_t kPresetCount = 10;
inline constexpr int32_t kCloneComment = 29869; // 16 characters
inline constexpr int32_t kCommonSettings = 30016; // 440
inline constexpr int32_t kBankLinkBits = 30452;  // 26 bits, bank A in bit 0
inline constexpr int32_t kBankLinkIndex = 32768; // 26 x 100 x 16-bit channel numbers
inline constexpr int32_t kBandDefaults = 37968;  // 14 per band, in the defaults image
inline constexpr int32_t kTvDefault = 38178;     // 7, in the defaults image

inline constexpr int kBankCount = 26;
inline constexpr int kSlotsPerBank = 100;
inline constexpr int kNameLength = 8;
inline constexpr int kTvNameLength = 2;
inline constexpr int kBandCount = 13;

} // namespace imagemap
