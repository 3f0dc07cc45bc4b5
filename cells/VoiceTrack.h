#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

class cmcEeprom;

// The voice track table in the memory image: per track a cumulative end in 512-byte sectors
// (65535 = no track) and a recording quality. Tracks count from 0 up to the first missing one.
namespace voicetrack {
inline constexpr uint16_t kNoTrack = 65535;
inline constexpr uint32_t kSectorSize = 512;
inline constexpr int32_t kTrackCountAddress = 29343; // 16 bits: the last track's end + 1, 0 without tracks
inline constexpr int32_t kPresentAddress = 30311;    // 1 when a track exists
inline constexpr uint32_t kLastTrackEnd = 65534;
} // namespace voicetrack

// What the voice part knows of one recorded track: its quality byte and its size in bytes.
struct VoiceSlot {
    uint8_t quality = 0;
    uint32_t size = 0;
};

// The cumulative end sector of a track as the table holds it (65535 for none or out of range).
[[nodiscard]] uint16_t VoiceTrackEnd(const cmcEeprom& image, int track);
// Tracks counted from 0 up to the first missing one.
[[nodiscard]] int VoiceTrackCount(const cmcEeprom& image);
// Rewrites the track table, the track count word and the present flag so that they describe
// these tracks back to back from sector 0; a slot smaller than a sector ends the list.
void WriteVoiceDirectory(cmcEeprom& image, std::span<const VoiceSlot> slots);

// The track's length in bytes, or nothing when the track does not exist. A table whose ends
// run backwards gives 0 rather than a length wrapped round.
[[nodiscard]] std::optional<uint32_t> VoiceTrackBytes(const cmcEeprom& image, int track);
[[nodiscard]] uint8_t VoiceTrackQuality(const cmcEeprom& image, int track);

// Playing time in seconds: 2048, 4096 or 8192 bytes a second for Long Time, Normal and Fine;
// 0 for any other quality.
[[nodiscard]] uint32_t RecordingSeconds(uint32_t bytes, uint8_t quality);
// "h:mm:ss"
[[nodiscard]] std::string RecordingTimeText(uint32_t bytes, uint8_t quality);
// Decimal with "," between groups of three digits: "4,096".
[[nodiscard]] std::string GroupedNumber(uint64_t value);
