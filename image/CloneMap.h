#pragma once

#include "image/cmcIcfFile.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class cmcEeprom;

// Where the clone data file meets this receiver's memory map: the cloned range, the clone
// comment field and the format tag that marks an image as this program's.
namespace clonemap {

inline constexpr int32_t kCommentAddress = 29869;
inline constexpr int32_t kCommentLength = 16;
inline constexpr int32_t kFormatTagAddress = 30512;
inline constexpr std::string_view kFormatTag = "FerxCloneFormat3";

// The clone data file's range list: the cloned memory map, then the end pair.
inline constexpr std::array<IcfRange, 2> kRanges{{{0, 30527}, {1, 0}}};

// The clone comment as line 2 of a file shows it: bytes outside 32..126 as spaces, trailing
// spaces removed, leading ones kept.
[[nodiscard]] std::string CloneComment(const cmcEeprom& image);

[[nodiscard]] bool HasFormatTag(const cmcEeprom& image);

// What opening a clone data file runs before the document takes it: read with this receiver's
// model code and sub-code, the format tag test, then the coverage check. Every failure has been
// shown as a file error message when this returns its code; on failure the image is unchanged.
int ReadChecked(const std::string& fileName, cmcEeprom& image);

// Save as the file commands do: this receiver's header, the image's clone comment, the range
// list. The write shows its own failure.
int WriteFile(const std::string& fileName, cmcEeprom& image);

} // namespace clonemap
