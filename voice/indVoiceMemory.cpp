/*
 * Keeps the program's voice image and 32 track slots, loads and saves track files, and turns the
 * memory image's track table into end sectors and clone range lists. A track's place comes only
 * from the table's cumulative end sectors: track 0 starts at sector 0 and each later track starts
 * where the one before ends. Read lists address the tracks where the table puts them. Write lists
 * pack the chosen tracks from sector 0 instead. Both lists then append the fixed memory-map ranges
 * and the end pair.
 */
#include "voice/indVoiceMemory.h"

#include "cells/ImageMap.h"
#include "platform/TextCodec.h"
#include "text/cmcGTex.h"
#include "voice/indIcfFile.h"

#include <filesystem>

namespace {

// Fixed memory-image ranges, appended unchanged after the sound ranges of every read and write
// list.
constexpr cmcCloneRange kMemoryRanges[] = {{0x729F, 0x7300}, {0x7667, 0x7667}, {0x7730, 0x773F}};

} // namespace

indVoiceMemory::indVoiceMemory()
{
    image_.SetSize(kImageSize);
    image_.Fill(0xFF);
}

void indVoiceMemory::Clear()
{
    slots_.fill(indTrackSlot{});
    image_.Fill(0xFF);
}

std::vector<VoiceSlot> indVoiceMemory::DirectorySlots() const
{
    std::vector<VoiceSlot> tracks;
    for (const indTrackSlot& slot : slots_) {
        // Stops at the first empty slot, so a filled slot after a gap never reaches the table.
        if (slot.size == 0)
            break;
        tracks.push_back(VoiceSlot{slot.quality, slot.size});
    }
    return tracks;
}

void indVoiceMemory::ApplyDirectory(cmcEeprom& memory) const { WriteVoiceDirectory(memory, DirectorySlots()); }

int indVoiceMemory::LoadFiles(const std::vector<std::string>& files, size_t* failed)
{
    // Too many files fails before any file is opened.
    if (files.size() > size_t(kTracks))
        return indIcfFile::kData;
    std::vector<cmcEeprom> tracks(files.size());
    std::vector<uint8_t> qualities(files.size(), 255);
    int64_t total = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        indIcfFile file;
        // Each file is loaded into its own buffer, and a failure returns before Clear, so the
        // image and slots stay as they were.
        if (int code = file.Load(files[i], tracks[i], qualities[i]); code != indIcfFile::kOk) {
            if (failed)
                *failed = i;
            return code;
        }
        total += tracks[i].GetSize();
    }
    // The size check needs every file loaded first, because the total is only known then.
    if (total > kImageSize)
        return indIcfFile::kData;

    // Clear also empties the slots past the loaded files.
    Clear();
    int32_t at = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        image_.Write(at, tracks[i].Data(), tracks[i].GetSize());
        at += tracks[i].GetSize();
        slots_[i] = indTrackSlot{files[i], qualities[i], uint32_t(tracks[i].GetSize())};
    }
    return indIcfFile::kOk;
}

int indVoiceMemory::SaveTrack(int track, const cmcEeprom& memory, const std::string& fileName)
{
    VoiceEnds ends = voiceclone::EndsOf(memory);
    // A track beyond the table's count gets 0 sectors, and the check below rejects it.
    uint32_t sectors = track < voiceclone::TrackCount(ends) ? voiceclone::SectorCount(ends, track) : 0;
    int64_t first = int64_t(voiceclone::StartSector(ends, track)) * indIcfFile::kSectorSize;
    // The range is inclusive. With ends {10, 25}, track 1 spans sectors 10 to 24, so bytes
    // 10·kSectorSize through 25·kSectorSize − 1.
    int64_t last = first + int64_t(sectors) * indIcfFile::kSectorSize - 1;
    indIcfFile file;
    if (sectors == 0 || last >= kImageSize) {
        indIcfFile::ShowMessage(indIcfFile::kFileAccess);
        return indIcfFile::kFileAccess;
    }
    int code = file.Save(fileName, image_, int32_t(first), int32_t(last), VoiceTrackQuality(memory, track));
    if (code == indIcfFile::kOk) {
        slots_[size_t(track)].name = fileName;
        slots_[size_t(track)].quality = VoiceTrackQuality(memory, track);
        // The slot size is whole sectors, so it can exceed the bytes the file first held.
        slots_[size_t(track)].size = sectors * indIcfFile::kSectorSize;
    }
    return code;
}

std::vector<int> indVoiceMemory::UnsavedTracks(const cmcEeprom& memory) const
{
    std::vector<int> unsaved;
    // The count comes from the memory image's table, not from the slots.
    int count = VoiceTrackCount(memory);
    for (int t = 0; t < count; ++t)
        if (slots_[size_t(t)].name.empty())
            unsaved.push_back(t);
    return unsaved;
}

std::string indVoiceMemory::QualityText(uint8_t quality)
{
    // Only qualities 0 to 2 have a text; 255 and other values give an empty string.
    return quality <= 2 ? GText("GI_AppInd_Recording_Quality", quality) : std::string();
}

std::string indVoiceMemory::TimeText(const indTrackSlot& slot) { return RecordingTimeText(slot.size, slot.quality); }

std::string indVoiceMemory::DisplayName(const std::string& fileName)
{
    return std::filesystem::path(fileName).stem().string();
}

std::array<std::string, 4> indVoiceMemory::ColumnTexts(const indTrackSlot& slot)
{
    return {platform::fileNameToText(DisplayName(slot.name)), QualityText(slot.quality), TimeText(slot),
            SizeText(slot.size)};
}

namespace voiceclone {

VoiceEnds EndsOf(const cmcEeprom& memory)
{
    VoiceEnds ends{};
    for (int t = 0; t < indVoiceMemory::kTracks; ++t)
        ends[size_t(t)] = VoiceTrackEnd(memory, t);
    return ends;
}

int TrackCount(const VoiceEnds& ends)
{
    int count = 0;
    // Counting stops at the first kNoTrack, so entries after it are ignored.
    while (count < indVoiceMemory::kTracks && ends[size_t(count)] != voicetrack::kNoTrack)
        ++count;
    return count;
}

uint32_t StartSector(const VoiceEnds& ends, int track)
{
    return track <= 0 || track > indVoiceMemory::kTracks ? 0 : ends[size_t(track - 1)];
}

uint32_t SectorCount(const VoiceEnds& ends, int track)
{
    if (track < 0 || track >= indVoiceMemory::kTracks || ends[size_t(track)] == voicetrack::kNoTrack)
        return 0;
    uint32_t start = StartSector(ends, track);
    // An end at or below the start gives 0 rather than an unsigned wrap.
    return ends[size_t(track)] > start ? ends[size_t(track)] - start : 0;
}

namespace {

std::vector<cmcCloneRange> ranges(const VoiceEnds& ends, std::span<const int> chosen, bool packed)
{
    std::vector<cmcCloneRange> list;
    uint32_t next = 0;
    for (int t : chosen) {
        uint32_t sectors = SectorCount(ends, t);
        // Tracks with no sectors are left out and do not advance the packed position.
        if (sectors == 0)
            continue;
        // Packed example: chosen {1, 3} with 15 and 5 sectors are placed at sectors 0–14 and
        // 15–19. Both get kAddressBit added to their byte addresses.
        uint32_t start = packed ? next : StartSector(ends, t);
        list.push_back({int32_t(indVoiceMemory::kAddressBit + start * indIcfFile::kSectorSize),
                        int32_t(indVoiceMemory::kAddressBit + (start + sectors) * indIcfFile::kSectorSize - 1)});
        next += sectors;
    }
    list.insert(list.end(), std::begin(kMemoryRanges), std::end(kMemoryRanges));
    // Every list ends with this pair, whose start lies above its end.
    list.push_back({1, 0});
    return list;
}

} // namespace

std::vector<cmcCloneRange> ReadRanges(const VoiceEnds& ends, std::span<const int> chosen)
{
    return ranges(ends, chosen, false);
}

std::vector<cmcCloneRange> WriteRanges(const VoiceEnds& ends, std::span<const int> chosen)
{
    return ranges(ends, chosen, true);
}

void CompactDirectory(cmcEeprom& memory, const VoiceEnds& ends, std::span<const int> chosen)
{
    std::vector<VoiceSlot> kept;
    for (int t : chosen)
        if (uint32_t sectors = SectorCount(ends, t); sectors > 0)
            kept.push_back(VoiceSlot{VoiceTrackQuality(memory, t), sectors * indIcfFile::kSectorSize});
    WriteVoiceDirectory(memory, kept);
}

} // namespace voiceclone
