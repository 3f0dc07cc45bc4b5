/*
 * Computes string-table buckets and sends a duplicate-key insert to the platform's fatal handler
 * with the table's message.
 */
#include "markup/cmcHash.h"

#include "platform/Fatal.h"

uint32_t HashBucket(std::string_view key, uint32_t buckets)
{
    if (buckets == 0)
        return 0;
    uint32_t step = buckets / 2;
    uint32_t h = 0;
    for (size_t i = 0; i < key.size(); ++i) {
        h = 2 * h + step + uint32_t(int32_t(static_cast<signed char>(key[i])));
        unsigned char next = i + 1 < key.size() ? static_cast<unsigned char>(key[i + 1]) : 0;
        // An odd following byte halves the step; a step of zero resets to half the bucket count.
        if (next & 1) {
            step /= 2;
            if (step == 0)
                step = buckets / 2;
        }
    }
    return h % buckets;
}

void HashTableOverlapped(const char* message) { platform::fatal(message); }
