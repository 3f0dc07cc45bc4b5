/*
 * Keeps a receiver memory in a file whose sound bytes are read and written in place, stored
 * inverted. The first 0x8000 bytes live in low_ and reach the file only through Flush. Open (or
 * create through it) sets fd_ and path_, and sound reads and writes use that descriptor. reset
 * defines the fresh map, which both a new file and a failed Open fall back to. Files of the first
 * layout are rewritten in place into the current one.
 */
#include "RxMemory.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Written at offset 0 by create, in a 4096-byte head padded with zeros, and compared by Open. Both
// headers are 22 bytes, so one read checks for either.
const char kHeader[] = "PELRUN-RXSIM-MEMORY 2\n";
// The first layout: the header, the map, then a record (sector number, 4 bytes little-endian,
// and its 512 bytes) for every sector ever written.
const char kFirstHeader[] = "PELRUN-RXSIM-MEMORY 1\n";
constexpr uint32_t kSignatureAddress = 0x7730;
const char kSignature[] = "FerxCloneFormat3";
constexpr uint32_t kVoiceEnd = 0x729F;    // end sector of the last track + 1
constexpr uint32_t kVoiceTracks = 0x72A1; // 3 bytes per track: end sector (LE) and quality
constexpr uint32_t kVoiceFlag = 0x7667;

std::string reason() { return std::strerror(errno); }

// Loops over partial writes and retries after EINTR. It fails on an error or a zero-byte write.
bool writeAt(int fd, const uint8_t* bytes, size_t count, int64_t offset)
{
    while (count > 0) {
        ssize_t n = ::pwrite(fd, bytes, count, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        count -= size_t(n);
        offset += n;
    }
    return true;
}

// Sound bytes as the file keeps them, and back: inverted, so that a hole reads as 0xFF.
void invert(uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(~bytes[i]);
}
} // namespace

RxMemory::RxMemory() { reset(); }

RxMemory::~RxMemory()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// The fresh receiver: all zeros, the signature, an empty directory, and every track entry 0xFF, so
// TrackEnds reads 65535 for each.
void RxMemory::reset()
{
    low_.fill(0);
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

// A new file with the map as it is here, made beside the target and renamed over it once
// complete, so that a failure keeps the old one.
bool RxMemory::create(const std::string& path, std::string& error)
{
    // ftruncate to kFileSize extends the file without writing it. The unwritten sound area then
    // reads as zeros, which inversion turns into 0xFF. On failure, any earlier fd_ and path_ stay
    // as they were.
    std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = temp + ": cannot be made: " + reason();
        return false;
    }
    std::vector<uint8_t> head(kMapOffset, 0);
    std::memcpy(head.data(), kHeader, sizeof(kHeader) - 1);
    bool ok = writeAt(fd, head.data(), head.size(), 0) && writeAt(fd, low_.data(), low_.size(), kMapOffset) &&
              ::ftruncate(fd, kFileSize) == 0;
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        error = path + ": cannot be written: " + reason();
        ::close(fd);
        std::remove(temp.c_str());
        return false;
    }
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
    path_ = path;
    return true;
}

// Every record is checked before anything is written, so a bad file is left untouched.
bool RxMemory::convertFirstLayout(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr size_t headerLength = sizeof(kFirstHeader) - 1;
    constexpr size_t record = 4 + kSectorSize;
    // With a 22-byte header, a file holding two sectors is 22 + 32768 + 2 × 516 = 33822 bytes.
    if (data.size() < headerLength + kLowSize || (data.size() - headerLength - kLowSize) % record != 0) {
        error = path + ": not a memory file of pelrun-rxsim (left as it is)";
        return false;
    }
    for (size_t at = headerLength + kLowSize; at < data.size(); at += record) {
        // The sector number is decoded little-endian, low byte first.
        uint32_t s = uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
                     uint32_t(data[at + 3]) << 24;
        if (s >= kSectors) {
            error = path + ": voice sector " + std::to_string(s) + " is out of range (left as it is)";
            return false;
        }
    }
    std::memcpy(low_.data(), data.data() + headerLength, kLowSize);
    std::string temp = path + ".converted";
    // create leaves fd_ on the ".converted" file. The descriptor still refers to that file after
    // the rename below, so fd_ then serves the path.
    if (!create(temp, error))
        return false;
    for (size_t at = headerLength + kLowSize; at < data.size(); at += record) {
        uint32_t s = uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
                     uint32_t(data[at + 3]) << 24;
        // Inverting in place stores the sector as the current layout keeps it.
        invert(data.data() + at + 4, kSectorSize);
        if (!writeAt(fd_, data.data() + at + 4, kSectorSize, kVoiceOffset + int64_t(s) * kSectorSize)) {
            error = temp + ": cannot be written: " + reason();
            std::remove(temp.c_str());
            return false;
        }
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        error = path + ": cannot be replaced: " + reason();
        std::remove(temp.c_str());
        return false;
    }
    path_ = path;
    return true;
}

// reset comes first, so each failure below leaves the fresh map. A failing stat (no file, for one)
// leads to a new file.
bool RxMemory::Open(const std::string& path, bool fresh, std::string& error)
{
    reset();
    struct stat st {};
    if (fresh || ::stat(path.c_str(), &st) != 0)
        return create(path, error);
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": cannot be opened: " + reason();
        return false;
    }
    char head[sizeof(kHeader) - 1] = {};
    bool headerRead = ::pread(fd, head, sizeof head, 0) == ssize_t(sizeof head);
    if (headerRead && std::memcmp(head, kFirstHeader, sizeof head) == 0) {
        ::close(fd);
        return convertFirstLayout(path, error);
    }
    // A shorter file reads as erased beyond its end, so only the map must be there.
    if (!headerRead || std::memcmp(head, kHeader, sizeof head) != 0 || st.st_size < kMapOffset + kLowSize ||
        st.st_size > kFileSize ||
        ::pread(fd, low_.data(), low_.size(), kMapOffset) != ssize_t(low_.size())) {
        ::close(fd);
        // pread may have filled part of low_ before failing.
        reset();
        error = path + ": not a memory file of pelrun-rxsim (left as it is)";
        return false;
    }
    // The previous file is closed only once the new one is accepted.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
    path_ = path;
    return true;
}

bool RxMemory::Flush(std::string& error)
{
    if (fd_ < 0 || !writeAt(fd_, low_.data(), low_.size(), kMapOffset)) {
        error = path_ + ": the memory map cannot be written: " + reason();
        return false;
    }
    return true;
}

// A range that crosses area boundaries is refused. For example, 0x7700–0x7800 passes none of the
// three tests.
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

void RxMemory::Read(uint32_t address, uint8_t* bytes, size_t count) const
{
    // A range starting in the low area is cut at its end, and the bytes beyond are left as they
    // were.
    if (address < kLowSize) {
        size_t n = std::min<size_t>(count, kLowSize - address);
        std::memcpy(bytes, low_.data() + address, n);
        return;
    }
    // For example, address 0x10000200 maps to offset 0x10200, which is sector 1.
    int64_t offset = kVoiceOffset + int64_t(address - kVoiceBase);
    ssize_t n = fd_ >= 0 ? ::pread(fd_, bytes, count, offset) : 0;
    size_t got = n > 0 ? size_t(n) : 0;
    // After inversion, a hole reads as 0xFF, like erased memory.
    std::memset(bytes + got, 0, count - got); // past the end of the file: a hole
    invert(bytes, count);
}

bool RxMemory::Write(uint32_t address, const uint8_t* bytes, size_t count, std::string& error)
{
    // Map bytes stay in memory until Flush, so they survive only if Flush is called.
    if (address < kLowSize) {
        std::memcpy(low_.data() + address, bytes, std::min<size_t>(count, kLowSize - address));
        return true;
    }
    // The caller's bytes are const, so the inverted copy is what goes to the file.
    std::vector<uint8_t> stored(bytes, bytes + count);
    invert(stored.data(), count);
    if (fd_ < 0 || !writeAt(fd_, stored.data(), count, kVoiceOffset + int64_t(address - kVoiceBase))) {
        error = path_ + ": sound data cannot be written: " + reason();
        return false;
    }
    return true;
}

uint8_t RxMemory::Get(uint32_t address) const
{
    uint8_t value = 0;
    Read(address, &value, 1);
    return value;
}

void RxMemory::Set(uint32_t address, uint8_t value)
{
    std::string ignored;
    // A failed sound write is not reported to the caller.
    Write(address, &value, 1, ignored);
}

std::array<uint16_t, 32> RxMemory::TrackEnds() const
{
    std::array<uint16_t, 32> ends{};
    for (uint32_t t = 0; t < 32; ++t)
        ends[t] = uint16_t(low_[kVoiceTracks + 3 * t] | low_[kVoiceTracks + 3 * t + 1] << 8);
    return ends;
}
