#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The simulated receiver's memory: the channel map 0x0000-0x773F, the extended table
// 0x7800-0x7BB5 and the voice sectors at 0x10000000 + sector x 512. Kept in a file between
// runs: a header line, the 0x8000 bytes from address 0, then one record per voice sector ever
// written (sector number, 4 bytes little-endian, and its 512 bytes). Unwritten voice sectors
// read as 0xFF, as erased sound memory does.
class RxMemory {
public:
    static constexpr uint32_t kMapLast = 0x773F;
    static constexpr uint32_t kTableFirst = 0x7800;
    static constexpr uint32_t kTableLast = 0x7BB5;
    static constexpr uint32_t kVoiceBase = 0x10000000;
    static constexpr uint32_t kSectorSize = 512;
    static constexpr uint32_t kSectors = 62879;
    static constexpr uint32_t kLowSize = 0x8000;

    RxMemory();

    // A fresh receiver: zeros, the clone format signature, an empty voice directory.
    void Reset();
    // False with a reason when the file exists but is not a memory file of this program; a
    // missing file is a fresh receiver.
    bool Load(const std::string& path, std::string& error);
    // Written beside the target and renamed over it, so a failed save keeps the old file.
    bool Save(const std::string& path, std::string& error) const;

    // Whether every address of [first, last] lies in one of the three areas.
    [[nodiscard]] static bool Holds(uint32_t first, uint32_t last);
    [[nodiscard]] uint8_t Get(uint32_t address) const;
    void Set(uint32_t address, uint8_t value);

    // The 32 cumulative track end sectors of the voice directory (65535: no track).
    [[nodiscard]] std::array<uint16_t, 32> TrackEnds() const;

private:
    std::vector<uint8_t> low_;
    std::map<uint32_t, std::array<uint8_t, kSectorSize>> sectors_;
};
