/*
 * Reads and rewrites the voice track table of a memory image. Each track has a three-byte entry: a
 * little-endian cumulative end in sectors, then a quality byte. A track's length is the gap
 * between its end and the previous track's end, times the 512-byte sector size, and its playing
 * time follows from the byte rate of its quality. WriteVoiceDirectory sets every entry to 0xFF and
 * then lays the given slots out back to back from sector 0. It also keeps the count word and the
 * present flag in step with the entries it wrote.
 */
#include "cells/VoiceTrack.h"

#include "cells/ImageMap.h"
#include "image/cmcEeprom.h"

#include <algorithm>
#include <cstdio>

using namespace imagemap;

namespace {

uint32_t trackEnd(const cmcEeprom& image, int track)
{
    // Entries are three bytes apart: end low byte, end high byte, quality. For example, track 2
    // starts at kVoiceTrackTable + 6.
    int32_t address = kVoiceTrackTable + track * 3;
    return uint32_t(image.GetByte(address)) | uint32_t(image.GetByte(address + 1)) << 8;
}

void writeU16(cmcEeprom& image, int32_t address, uint32_t value)
{
    image.SetByte(address, uint8_t(value));
    image.SetByte(address + 1, uint8_t(value >> 8));
}

} // namespace

std::optional<uint32_t> VoiceTrackBytes(const cmcEeprom& image, int track)
{
    if (track < 0 || track >= kVoiceTrackCount)
        return std::nullopt;
    uint32_t start = 0;
    // A track starts where the previous one ends, so every earlier entry has to be walked. A
    // missing entry before the asked track means the track does not exist. Example: ends 10 and 14
    // give track 1 a length of (14 - 10) * 512 = 2048 bytes.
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
    // Example: 7384 seconds give "2:03:04"; the hours are not capped at two digits.
    std::snprintf(text, sizeof text, "%u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

uint16_t VoiceTrackEnd(const cmcEeprom& image, int track)
{
    if (track < 0 || track >= kVoiceTrackCount)
        return voicetrack::kNoTrack;
    return uint16_t(trackEnd(image, track));
}

int VoiceTrackCount(const cmcEeprom& image)
{
    int count = 0;
    // Counting stops at the first 65535 end, so a track that follows a gap is never counted.
    while (count < kVoiceTrackCount && trackEnd(image, count) != voicetrack::kNoTrack)
        ++count;
    return count;
}

void WriteVoiceDirectory(cmcEeprom& image, std::span<const VoiceSlot> slots)
{
    using namespace voicetrack;
    writeU16(image, kTrackCountAddress, 0);
    // 0xFF in both end bytes reads back as 65535, the no-track marker, for every entry that the
    // loop below does not overwrite.
    for (int32_t a = kVoiceTrackTable; a < kVoiceTrackTable + 3 * kVoiceTrackCount; ++a)
        image.SetByte(a, 0xFF);
    uint32_t total = 0;
    size_t count = std::min(slots.size(), size_t(kVoiceTrackCount));
    for (size_t t = 0; t < count; ++t) {
        if (slots[t].size < kSectorSize)
            break;
        // Ends are cumulative and capped at kLastTrackEnd, so no written end can equal the 65535
        // marker. Example: sizes 2048 and 1000 give ends 4 and 5, because 1000 / 512 = 1 and the
        // remainder is dropped.
        total = std::min(total + slots[t].size / kSectorSize, kLastTrackEnd);
        // The count word is rewritten after each slot, so it ends as the last written end plus
        // one, and stays 0 only when no slot was written.
        writeU16(image, kTrackCountAddress, total + 1);
        int32_t entry = kVoiceTrackTable + int32_t(3 * t);
        writeU16(image, entry, total);
        image.SetByte(entry + 2, slots[t].quality);
    }
    bool tracks = image.GetByte(kTrackCountAddress) != 0 || image.GetByte(kTrackCountAddress + 1) != 0;
    image.SetByte(kPresentAddress, tracks ? 1 : 0);
}

std::string GroupedNumber(uint64_t value)
{
    std::string digits = std::to_string(value);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit whose count of remaining digits is a multiple of three.
        // For "1234567" that is before the 2 and before the 5, giving "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}
