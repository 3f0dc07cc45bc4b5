/*
 * Copies bytes between a full receiver image and a packed image that holds the listed ranges back
 * to back, and maps packed offsets back to receiver addresses. Each function walks the list the
 * same way, stopping at a null list or at the first pair whose last is below its first, so each
 * range gets the same packed offset in all of them.
 */
#include "clone/CloneRanges.h"

#include "image/cmcEeprom.h"

namespace cloneranges {

namespace {
bool isEnd(const cmcCloneRange* r) { return r->first > r->last; }
// Computed in 64 bits so that no range length can overflow; (0x0000, 0x773F) gives 30528.
int64_t lengthOf(const cmcCloneRange* r) { return int64_t(r->last) - r->first + 1; }
} // namespace

int64_t Total(const cmcCloneRange* ranges)
{
    int64_t total = 0;
    for (const cmcCloneRange* r = ranges; r && !isEnd(r); ++r)
        total += lengthOf(r);
    return total;
}

void Pack(const cmcEeprom& image, const cmcCloneRange* ranges, cmcEeprom& packed)
{
    packed.SetSize(int32_t(Total(ranges)));
    int64_t at = 0;
    for (const cmcCloneRange* r = ranges; r && !isEnd(r); ++r) {
        int32_t length = int32_t(lengthOf(r));
        if (image.IsValidAddress(r->first) && image.IsValidAddress(r->last))
            packed.Write(int32_t(at), image.Data() + r->first, length);
        at += length;
    }
}

void Unpack(const cmcEeprom& packed, const cmcCloneRange* ranges, cmcEeprom& image)
{
    int64_t at = 0;
    for (const cmcCloneRange* r = ranges; r && !isEnd(r); ++r) {
        int32_t length = int32_t(lengthOf(r));
        if (packed.IsValidAddress(int32_t(at)) && at + length <= packed.GetSize())
            image.Write(r->first, packed.Data() + at, length);
        at += length;
    }
}

int64_t AddressOf(const cmcCloneRange* ranges, int64_t offset)
{
    for (const cmcCloneRange* r = ranges; r && !isEnd(r); ++r) {
        // Example: with ranges (0, 9) and (20, 29), offset 12 is not below 10, so it drops to 2
        // and maps to address 22.
        if (offset < lengthOf(r))
            return r->first + offset;
        offset -= lengthOf(r);
    }
    return -1;
}

} // namespace cloneranges
