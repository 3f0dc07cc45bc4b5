#include "RxMemory.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace {
const char kHeader[] = "PELRUN-RXSIM-MEMORY 1\n";
constexpr size_t kHeaderLength = sizeof(kHeader) - 1;
constexpr uint32_t kSignatureAddress = 0x7730;
const char kSignature[] = "FerxCloneFormat3";
constexpr uint32_t kVoiceEnd = 0x729F;     // end sector of the last track + 1
constexpr uint32_t kVoiceTracks = 0x72A1;  // 3 bytes per track: end sector (LE) and quality
constexpr uint32_t kVoiceFlag = 0x7667;
} // namespace

RxMemory::RxMemory() { Reset(); }

void RxMemory::Reset()
{
    low_.assign(kLowSize, 0);
    sectors_.clear();
    std::memcpy(low_.data() + kSignatureAddress, kSignature, 16);
    low_[kVoiceEnd] = 0;
    low_[kVoiceEnd + 1] = 0;
    for (uint32_t t = 0; t < 32; ++t) {
        low_[kVoiceTracks + 3 * t] = 0xFF;
        low_[kVoiceTracks + 3 * t + 1] = 0xFF;
        low_[kVoiceTracks + 3 * t + 2] = 0xFF;
    }
    low_[kVoiceFlag] = 0;
}

bool RxMemory::Load(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (::access(path.c_str(), F_OK) == 0) {
            error = path + ": cannot be read";
            return false;
        }
        Reset();
        return true;
    }
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr size_t record = 4 + kSectorSize;
    if (data.size() < kHeaderLength + kLowSize || std::memcmp(data.data(), kHeader, kHeaderLength) != 0 ||
        (data.size() - kHeaderLength - kLowSize) % record != 0) {
        error = path + ": not a memory file of pelrun-rxsim (left as it is)";
        return false;
    }
    std::vector<uint8_t> low(data.begin() + kHeaderLength, data.begin() + kHeaderLength + kLowSize);
    std::map<uint32_t, std::array<uint8_t, kSectorSize>> sectors;
    for (size_t at = kHeaderLength + kLowSize; at < data.size(); at += record) {
        uint32_t s = uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
                     uint32_t(data[at + 3]) << 24;
        if (s >= kSectors) {
            error = path + ": voice sector " + std::to_string(s) + " is out of range (left as it is)";
            return false;
        }
        std::memcpy(sectors[s].data(), data.data() + at + 4, kSectorSize);
    }
    low_ = std::move(low);
    sectors_ = std::move(sectors);
    return true;
}

bool RxMemory::Save(const std::string& path, std::string& error) const
{
    std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(kHeader, kHeaderLength);
        out.write(reinterpret_cast<const char*>(low_.data()), std::streamsize(low_.size()));
        for (const auto& [s, bytes] : sectors_) {
            const char number[4] = {char(s), char(s >> 8), char(s >> 16), char(s >> 24)};
            out.write(number, 4);
            out.write(reinterpret_cast<const char*>(bytes.data()), kSectorSize);
        }
        out.flush();
        if (!out) {
            error = temp + ": cannot be written";
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = path + ": cannot be replaced";
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool RxMemory::Holds(uint32_t first, uint32_t last)
{
    if (first > last)
        return false;
    if (last <= kMapLast)
        return true;
    if (first >= kTableFirst && last <= kTableLast)
        return true;
    return first >= kVoiceBase && last < kVoiceBase + kSectors * kSectorSize;
}

uint8_t RxMemory::Get(uint32_t address) const
{
    if (address < kLowSize)
        return low_[address];
    uint32_t offset = address - kVoiceBase;
    auto it = sectors_.find(offset / kSectorSize);
    return it == sectors_.end() ? 0xFF : it->second[offset % kSectorSize];
}

void RxMemory::Set(uint32_t address, uint8_t value)
{
    if (address < kLowSize) {
        low_[address] = value;
        return;
    }
    uint32_t offset = address - kVoiceBase;
    auto it = sectors_.find(offset / kSectorSize);
    if (it == sectors_.end()) {
        it = sectors_.emplace(offset / kSectorSize, std::array<uint8_t, kSectorSize>{}).first;
        it->second.fill(0xFF);
    }
    it->second[offset % kSectorSize] = value;
}

std::array<uint16_t, 32> RxMemory::TrackEnds() const
{
    std::array<uint16_t, 32> ends{};
    for (uint32_t t = 0; t < 32; ++t)
        ends[t] = uint16_t(low_[kVoiceTracks + 3 * t] | low_[kVoiceTracks + 3 * t + 1] << 8);
    return ends;
}
