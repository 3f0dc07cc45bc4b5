#pragma once

#include <cstdint>
#include <optional>
#include <string>

class cmcEeprom;

// The voice track table in the memory image: per track a cumulative end in 512-byte sectors
// (65535 = no track) and a recording quality. Tracks count from 0 up to the first missing one.
namespace voicetrack {
inline constexpr uint16_t kNoTrack = 65535;
inline constexpr uint32_t kSectorSize = 512;
} // namespace voicetrack

// The track's length in bytes, or nothing when the track does not exist. A table whose ends
// run backwards gives 0 rather than a length wrapped round.
[[nodiscard]] std::optional<uint32_t> VoiceTrackBytes(const cmcEeprom& image, int track);
[[nodiscard]] uint8_t VoiceTrackQuality(const cmcEeprom& image, int track);

// Playing time in seconds: 2048, 4096 or 8192 bytes a second for Long Time, Normal and Fine;
// 0 for any other quality.
[[nodiscard]] uint32_t RecordingSeconds(uint32_t bytes, uint8_t quality);
// "h:mm:ss"
[[nodiscard]] std::string RecordingTimeText(uint32_t bytes, uint8_t quality);
