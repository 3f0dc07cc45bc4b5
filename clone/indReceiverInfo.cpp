/*
 * Rebuilds the receiver's information answer into a fixed 91-byte block and reads fields at fixed
 * offsets. FromAnswer copies the 27 plain bytes and decodes the rest from pairs of hex digits;
 * FromBytes takes a finished block as it is.
 */
#include "clone/indReceiverInfo.h"

namespace {
int upperHex(uint8_t c)
{
    // Lowercase hex digits are refused.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }
} // namespace

std::optional<indReceiverInfo> indReceiverInfo::FromAnswer(const uint8_t* bytes, size_t count)
{
    // Every byte after the plain ones is one hex digit, so the rebuilt block has 91 bytes only
    // when exactly 128 of them came.
    if (count != kAnswerBytes)
        return std::nullopt;
    indReceiverInfo info;
    for (size_t i = 0; i < kPlainBytes; ++i)
        info.bytes_[i] = bytes[i];
    // The 128 digits become bytes 27 to 90; their count is even, so bytes[i + 1] stays inside the
    // answer.
    for (size_t i = kPlainBytes, out = kPlainBytes; i < count; i += 2, ++out) {
        int high = upperHex(bytes[i]);
        int low = upperHex(bytes[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        info.bytes_[out] = uint8_t(high << 4 | low);
    }
    return info;
}

indReceiverInfo indReceiverInfo::FromBytes(const std::array<uint8_t, kSize>& bytes)
{
    indReceiverInfo info;
    info.bytes_ = bytes;
    return info;
}

std::string indReceiverInfo::Comment() const { return std::string(bytes_.begin(), bytes_.begin() + 16); }

uint32_t indReceiverInfo::VersionValue() const
{
    const uint8_t* v = bytes_.data() + 23;
    if (!isDigit(v[0]) || v[1] != '.' || !isDigit(v[2]) || !isDigit(v[3]))
        return kUnreadableVersion;
    // The byte codes are kept, not digit values: "1.23" gives 0x313233.
    return uint32_t(v[0]) << 16 | uint32_t(v[2]) << 8 | v[3];
}

uint16_t indReceiverInfo::VoiceTrackEnd(int track) const
{
    if (track < 0 || track >= kVoiceTracks)
        return 0xFFFF;
    // Track 0 is at bytes 27 and 28, track 31 at bytes 89 and 90.
    size_t at = kPlainBytes + size_t(track) * 2;
    return uint16_t(bytes_[at] << 8 | bytes_[at + 1]);
}
