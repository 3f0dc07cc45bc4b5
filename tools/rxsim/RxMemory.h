#pragma once

#include <array>
#include <cstdint>
#include <string>

// The simulated receiver's memory: the channel map 0x0000-0x773F, the extended table
// 0x7800-0x7BB5 and the sound memory at 0x10000000 + sector x 512, 62879 sectors of 512 bytes.
//
// It lives in a sparse file: a header line in the first 4 KiB, the 0x8000 bytes from address 0
// at offset 4096, and the sound memory from offset 64 KiB, each byte stored inverted so that
// the holes of the file read as erased sound memory (0xFF). Only the sectors ever written take
// room on the disk, so a full-size sound memory costs a few kilobytes until it is filled.
// Sound data goes to the file as it is written; the map is kept here and written by Flush().
class RxMemory {
public:
    static constexpr uint32_t kMapLast = 0x773F;
    static constexpr uint32_t kTableFirst = 0x7800;
    static constexpr uint32_t kTableLast = 0x7BB5;
    static constexpr uint32_t kVoiceBase = 0x10000000;
    static constexpr uint32_t kSectorSize = 512;
    static constexpr uint32_t kSectors = 62879;
    static constexpr uint32_t kLowSize = 0x8000;
    static constexpr int64_t kMapOffset = 4096;
    static constexpr int64_t kVoiceOffset = 0x10000;
    static constexpr int64_t kFileSize = kVoiceOffset + int64_t(kSectors) * kSectorSize;

    RxMemory();
    ~RxMemory();
    RxMemory(const RxMemory&) = delete;
    RxMemory& operator=(const RxMemory&) = delete;

    // Opens the memory file, or makes a new one for a fresh receiver (zeros, the clone format
    // signature, no voice tracks) when there is none or `fresh` asks for it. A file of the
    // earlier layout (the sectors written, one record each) is converted. False with a reason
    // when the file is not a memory file of this program (it is left as it is) or cannot be
    // made.
    bool Open(const std::string& path, bool fresh, std::string& error);
    // Writes the map into the file.
    bool Flush(std::string& error);

    // Whether every address of [first, last] lies in one of the three areas.
    [[nodiscard]] static bool Holds(uint32_t first, uint32_t last);
    // Bytes from an address inside the memory (Holds).
    void Read(uint32_t address, uint8_t* bytes, size_t count) const;
    // Sound bytes reach the file at once; false with a reason when the file refused them.
    bool Write(uint32_t address, const uint8_t* bytes, size_t count, std::string& error);
    [[nodiscard]] uint8_t Get(uint32_t address) const;
    void Set(uint32_t address, uint8_t value);

    // The 32 cumulative track end sectors of the voice directory (65535: no track).
    [[nodiscard]] std::array<uint16_t, 32> TrackEnds() const;

private:
    void reset();
    bool create(const std::string& path, std::string& error);
    bool convertFirstLayout(const std::string& path, std::string& error);

    std::array<uint8_t, kLowSize> low_{};
    int fd_ = -1;
    std::string path_;
};
