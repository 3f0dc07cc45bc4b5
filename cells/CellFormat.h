#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// How each value editor shows its value in a cell. Pure functions over the value; the
// selection labels come from the selection sheets through cmcFCache.

// Numeric entry: the decimal of value + base.
[[nodiscard]] std::string FormatNumber(int64_t value, int64_t base = 0);
// Hexadecimal entry: two upper-case digits ("%02X").
[[nodiscard]] std::string FormatHex(uint32_t value);
// Channel-number entry: 1000..1050 as the scan-edge name (" 5A", "24B"), anything else decimal.
[[nodiscard]] std::string FormatChannelNumber(int64_t value);
// Frequency entry with 6 decimals: "%3d.%06d" of the value in Hz as MHz.
[[nodiscard]] std::string FormatFrequency(uint32_t hz);
// Text entry: bytes outside 32..126 as spaces, trailing spaces removed.
[[nodiscard]] std::string FormatTextField(const uint8_t* bytes, size_t length);

enum class BitLabels { Digits, Letters };
// Bits field: bit numbers first..last (1-based, bit n is value bit n - 1), first leftmost; a set
// bit shows its label (letters from "A" for bit 1, digits from "1" with the tenth as "0"), a
// clear one "_".
[[nodiscard]] std::string FormatBits(uint32_t value, int firstBit, int lastBit, BitLabels labels);

// A voice track's file name as the track list shows it: cut after 8 characters (a double-byte
// character counts as one) with "..." when it was longer; "----" for a missing track is the
// caller's.
[[nodiscard]] std::string FormatTrackName(std::string_view name);
inline constexpr const char* kNoTrackText = "----";
