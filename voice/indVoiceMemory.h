#pragma once

#include "cells/VoiceTrack.h"
#include "clone/cmcCloneDrv.h"
#include "image/cmcEeprom.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One voice track as the program knows it: the sound data file it came from or went to (empty
// when never saved or loaded), its recording quality (255 none) and its size in bytes.
struct indTrackSlot {
    std::string name;
    uint8_t quality = 255;
    uint32_t size = 0;
};

// The receiver's cumulative end sectors of its 32 tracks, 65535 for none.
using VoiceEnds = std::array<uint16_t, 32>;

// The sound memory the program holds for the run: the voice image (all 0xFF at first), the 32
// track slots and the tracks the last selection chose. The track table itself lives in the
// memory image; after every change of the slots the owner writes it there with ApplyDirectory.
class indVoiceMemory {
public:
    static constexpr int32_t kImageSize = 32194048;
    static constexpr int kTracks = 32;
    static constexpr int kMaxListed = 99;
    static constexpr int32_t kAddressBit = 0x10000000;

    indVoiceMemory();

    [[nodiscard]] cmcEeprom& Image() { return image_; }
    [[nodiscard]] const cmcEeprom& Image() const { return image_; }
    [[nodiscard]] std::array<indTrackSlot, kTracks>& Slots() { return slots_; }
    [[nodiscard]] const std::array<indTrackSlot, kTracks>& Slots() const { return slots_; }
    [[nodiscard]] std::vector<int>& Selection() { return selection_; }

    // Empty slots, all 0xFF.
    void Clear();
    // The slots up to the first empty one, as the track table describes them.
    [[nodiscard]] std::vector<VoiceSlot> DirectorySlots() const;
    void ApplyDirectory(cmcEeprom& memory) const;

    // Loads the files in order into the image back to back from sector 0 and fills the slots.
    // A failing file shows its error and nothing changes; more than 32 files or more bytes than
    // the image holds change nothing either (the callers check and say so first). `failed`, when
    // given, receives the index of the file that failed.
    int LoadFiles(const std::vector<std::string>& files, size_t* failed = nullptr);
    // Saves track t as the memory image's table describes it; on success the slot takes the
    // file name. 2 when the table has no such track or it lies outside the image.
    int SaveTrack(int track, const cmcEeprom& memory, const std::string& fileName);
    // Tracks of the memory image's table whose slot has no file name.
    [[nodiscard]] std::vector<int> UnsavedTracks(const cmcEeprom& memory) const;

    // "File Size" totals and texts of the dialogs.
    [[nodiscard]] static std::string QualityText(uint8_t quality);
    [[nodiscard]] static std::string TimeText(const indTrackSlot& slot);
    [[nodiscard]] static std::string SizeText(uint64_t bytes) { return GroupedNumber(bytes); }
    // The file name without folder and extension, in the file system's encoding.
    [[nodiscard]] static std::string DisplayName(const std::string& fileName);
    // The Name (file name without folder and extension), Quality, Time and Size columns of the
    // track lists, as overlay text.
    [[nodiscard]] static std::array<std::string, 4> ColumnTexts(const indTrackSlot& slot);

private:
    cmcEeprom image_;
    std::array<indTrackSlot, kTracks> slots_{};
    std::vector<int> selection_;
};

namespace voiceclone {

// The table of a memory image as end sectors.
[[nodiscard]] VoiceEnds EndsOf(const cmcEeprom& memory);
[[nodiscard]] int TrackCount(const VoiceEnds& ends);
// First sector of track t, and its sector count (0 for a table that runs backwards).
[[nodiscard]] uint32_t StartSector(const VoiceEnds& ends, int track);
[[nodiscard]] uint32_t SectorCount(const VoiceEnds& ends, int track);

// The chosen tracks' sound at the receiver addresses the table gives (bit 28 set), then the
// track table, the voice flag and the format tag of the memory map, and the end pair.
[[nodiscard]] std::vector<cmcCloneRange> ReadRanges(const VoiceEnds& ends, std::span<const int> chosen);
// The same chosen tracks, placed back to back from sector 0 as a write puts them.
[[nodiscard]] std::vector<cmcCloneRange> WriteRanges(const VoiceEnds& ends, std::span<const int> chosen);
// The table rewritten to list only the chosen tracks, back to back, with their qualities.
void CompactDirectory(cmcEeprom& memory, const VoiceEnds& ends, std::span<const int> chosen);

} // namespace voiceclone
