#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

struct cmcCloneResult;

// What the receiver tells about itself in its information answer, rebuilt to 91 bytes: its
// comment (0-15), destination code (16), option flags (18: bit 0 Rx expansion, bit 1 FCC
// inhibit), extended table identifier (19-22), firmware version as "d.dd" (23-26) and the ends
// of its 32 voice tracks (27-90, 16 bits each, high byte first).
class indReceiverInfo {
public:
    static constexpr size_t kSize = 91;
    static constexpr size_t kPlainBytes = 27;    // taken as they come
    static constexpr size_t kAnswerBytes = 155;  // 27 plain, then 64 bytes as 128 hex digits
    static constexpr int kVoiceTracks = 32;
    // The value a version that is not "d.dd" counts as: the text "000".
    static constexpr uint32_t kUnreadableVersion = 0x303030;

    // The information bytes of an answer (after the two identification words), or nothing
    // when they are not 27 bytes and 128 uppercase hex digits.
    [[nodiscard]] static std::optional<indReceiverInfo> FromAnswer(const uint8_t* bytes, size_t count);
    [[nodiscard]] static indReceiverInfo FromBytes(const std::array<uint8_t, kSize>& bytes);

    [[nodiscard]] const std::array<uint8_t, kSize>& Bytes() const { return bytes_; }
    // The 16 comment characters as they are.
    [[nodiscard]] std::string Comment() const;
    [[nodiscard]] int Destination() const { return bytes_[16]; }
    [[nodiscard]] bool RxExpansion() const { return bytes_[18] & 1; }
    [[nodiscard]] bool FccInhibit() const { return bytes_[18] & 2; }
    [[nodiscard]] std::string TableId() const { return std::string(bytes_.begin() + 19, bytes_.begin() + 23); }
    [[nodiscard]] std::string Firmware() const { return std::string(bytes_.begin() + 23, bytes_.begin() + 27); }
    // The firmware version as byte 23 x 65536 + byte 25 x 256 + byte 26, or kUnreadableVersion.
    [[nodiscard]] uint32_t VersionValue() const;
    // The end of voice track n (0..31); 0xFFFF marks no track.
    [[nodiscard]] uint16_t VoiceTrackEnd(int track) const;

private:
    std::array<uint8_t, kSize> bytes_{};
};
