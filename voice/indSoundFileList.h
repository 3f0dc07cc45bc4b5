#pragma once

#include "voice/indVoiceMemory.h"

#include <cstdint>
#include <string>
#include <vector>

// The list of sound data files that Open Sound Data builds before anything is loaded: it starts
// with the tracks the voice memory already has from files, in slot order, and the user adds,
// moves and deletes files. Up to 99 files may be listed, but only 32 files and the sound
// memory's size can be loaded; OK refuses more with its message and loads nothing. Files are
// checked when they are added (a bad one shows its file error and stays out) and read in full
// only on OK, all of them or none.
class indSoundFileList {
public:
    explicit indSoundFileList(indVoiceMemory& voice);

    // Each row: the file's full path, its quality and its size as its header gives them.
    [[nodiscard]] const std::vector<indTrackSlot>& Rows() const { return rows_; }

    // False, with the message, when the list would then hold more than 99 files; nothing is
    // added then. Otherwise every file whose header is sound is appended in order.
    bool Add(const std::vector<std::string>& files);
    // Move the selected rows one place, as a block where they touch; a row at the end stays.
    // Each returns where the selected rows are now.
    std::vector<int> MoveUp(std::vector<int> selected);
    std::vector<int> MoveDown(std::vector<int> selected);
    // Removes the selected rows; returns the row to select next (the one now in the first
    // removed place), or none.
    std::vector<int> Delete(std::vector<int> selected);

    [[nodiscard]] int Count() const { return int(rows_.size()); }
    [[nodiscard]] uint64_t TotalSize() const;
    [[nodiscard]] bool TooManyFiles() const { return Count() > indVoiceMemory::kTracks; }
    [[nodiscard]] bool TooLarge() const { return TotalSize() > uint64_t(indVoiceMemory::kImageSize); }
    // "File Num : 3/32Files" and "File Size : 12,288/32,194,048bytes".
    [[nodiscard]] std::string CountText() const;
    [[nodiscard]] std::string SizeText() const;

    // OK: the limits, each with its message, then every listed file loaded into the voice
    // memory in list order. False leaves the voice memory as it was; a file that fails shows its
    // file error, and its row goes to `failedRow` when given (the message does not name it).
    bool Load(int* failedRow = nullptr);

private:
    [[nodiscard]] std::vector<int> valid(std::vector<int> selected) const;

    indVoiceMemory& voice_;
    std::vector<indTrackSlot> rows_;
};
