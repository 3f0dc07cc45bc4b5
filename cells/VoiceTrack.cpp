#include "cells/VoiceTrack.h"

#include "cells/ImageMap.h"
#include "image/cmcEeprom.h"

#include <cstdio>

using namespace imagemap;

namespace {

uint32_t trackEnd(const cmcEeprom& image, int track)
{
    int32_t address = kVoiceTrackTable + track * 3;
    return uint32_t(image.GetByte(address)) | uint32_t(image.GetByte(address + 1)) << 8;
}

} // namespace

std::optional<uint32_t> VoiceTrackBytes(const cmcEeprom& image, int track)
{
    if (track < 0 || track >= kVoiceTrackCount)
        return std::nullopt;
    uint32_t start = 0;
    for (int t = 0; t <= track; ++t) {
        uint32_t end = trackEnd(image, t);
        if (end == voicetrack::kNoTrack)
            return std::nullopt;
        if (t == track)
            return end > start ? (end - start) * voicetrack::kSectorSize : 0;
        start = end;
    }
    return std::nullopt;
}

uint8_t VoiceTrackQuality(const cmcEeprom& image, int track)
{
    if (track < 0 || track >= kVoiceTrackCount)
        return 255;
    return image.GetByte(kVoiceTrackTable + track * 3 + 2);
}

uint32_t RecordingSeconds(uint32_t bytes, uint8_t quality)
{
    switch (quality) {
    case 0: return bytes / 2048;
    case 1: return bytes / 4096;
    case 2: return bytes / 8192;
    default: return 0;
    }
}

std::string RecordingTimeText(uint32_t bytes, uint8_t quality)
{
    uint32_t seconds = RecordingSeconds(bytes, quality);
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}
