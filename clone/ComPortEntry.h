#pragma once

#include <string_view>

// How a typed COM port number is read. Both trim blanks first; a number too large to hold
// reads as out of range.
namespace comport {

inline constexpr int kFirst = 1;
inline constexpr int kLast = 256;

// The COM port dialog: an optional sign and the leading digits count, anything after them is
// ignored ("12abc" is 12); text without leading digits reads as 0.
[[nodiscard]] int FromDialogEntry(std::string_view text);
// Initial Setup: the whole text must be a number ("12abc" reads as 0).
[[nodiscard]] int FromSetupEntry(std::string_view text);

[[nodiscard]] constexpr bool InRange(int port) { return port >= kFirst && port <= kLast; }

} // namespace comport
