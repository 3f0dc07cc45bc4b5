#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

// The Nimbra's memory model: the size of the document image, the last address of the cloned
// map and the model codes that clone data files carry.
namespace receiver {
inline constexpr size_t kImageSize = std::max<size_t>(36864, 38185);
inline constexpr size_t kRequiredImageSize = 38185;
inline constexpr uint32_t kMapLastAddress = 30527;
inline constexpr uint32_t kModelCode = 9881;
inline constexpr uint32_t kModelSubCode = 1;
} // namespace receiver
