#pragma once

#include "clone/cmcCloneDrv.h"

#include <cstdint>

class cmcEeprom;

// The receiver address ranges that the memory image is cloned in, and the copy between the
// document image and the driver's packed image (the ranges back to back, in list order).
namespace cloneranges {

// The whole memory map, 0 to 30527.
inline constexpr cmcCloneRange kRead[] = {{0x0000, 0x773F}, {1, 0}};
// What a write sends: the map without the voice directory (0x729F-0x7300) and the voice flag
// byte (0x7667), the format signature last.
inline constexpr cmcCloneRange kWrite[] = {{0x0000, 0x6715}, {0x6716, 0x6996}, {0x6997, 0x71CA},
                                           {0x71CB, 0x729E}, {0x7301, 0x753F}, {0x7540, 0x7666},
                                           {0x7668, 0x772F}, {0x7730, 0x773F}, {1, 0}};
// The same with the extended table, just before the signature.
inline constexpr cmcCloneRange kWriteWithTable[] = {
    {0x0000, 0x6715}, {0x6716, 0x6996}, {0x6997, 0x71CA}, {0x71CB, 0x729E}, {0x7301, 0x753F},
    {0x7540, 0x7666}, {0x7668, 0x772F}, {0x7800, 0x7BB5}, {0x7730, 0x773F}, {1, 0}};

inline constexpr int32_t kSignatureAddress = 0x7730;
inline constexpr int32_t kSignatureLength = 16;
inline constexpr int32_t kExtendedTableAddress = 0x7800;

// The sum of the lengths of the ranges up to the end pair; 0 for no list.
[[nodiscard]] int64_t Total(const cmcCloneRange* ranges);
// The image's bytes at the ranges' addresses, back to back; the packed image is sized to Total.
void Pack(const cmcEeprom& image, const cmcCloneRange* ranges, cmcEeprom& packed);
// The reverse: consecutive packed bytes go to the ranges' addresses. Ranges outside the image,
// and packed bytes that run out, are left alone.
void Unpack(const cmcEeprom& packed, const cmcCloneRange* ranges, cmcEeprom& image);
// The receiver address of a packed offset; -1 past the end.
[[nodiscard]] int64_t AddressOf(const cmcCloneRange* ranges, int64_t offset);

} // namespace cloneranges
