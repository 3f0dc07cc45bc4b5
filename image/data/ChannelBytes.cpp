/*
 * Turns a ChannelSpec into its record bytes. EncodeChannel writes frequency and offset
 * little-endian, packs steps, grid classes, tone, duplex and mode into bytes 8..13, and fills the
 * name with spaces. The grid classes come from GridClassesOf, which compares the rasters the two
 * values lie on.
 */
#include "image/data/ChannelBytes.h"

namespace imagedata {
namespace {

// Bits 0..4: 5 kHz, 6.25 kHz, 8.33 kHz, 9 kHz, 10 Hz.
unsigned gridSet(uint32_t f)
{
    // Each bit means the value lies on that raster, and 0 lies on all of them; the 8.33 kHz test
    // also accepts any value whose last digit is 3 or 6.
    unsigned set = 0;
    if (f % 5000 == 0)
        set |= 1u << 0;
    if (f % 6250 == 0)
        set |= 1u << 1;
    if (f % 8333 == 0 || f % 10 == 3 || f % 10 == 6)
        set |= 1u << 2;
    if (f % 9000 == 0)
        set |= 1u << 3;
    if (f % 10 == 0)
        set |= 1u << 4;
    return set;
}

uint8_t firstClass(unsigned set, int last)
{
    for (int c = 0; c <= last; ++c)
        if (set & (1u << c))
            return uint8_t(c);
    // 4 when no class up to last is in the set.
    return 4;
}

} // namespace

GridClasses GridClassesOf(uint32_t frequencyHz, uint32_t offsetHz)
{
    const unsigned a = gridSet(frequencyHz);
    const unsigned b = gridSet(offsetHz);
    // Example: frequency 999000 sets bits 3 and 4, and offset 0 sets all five; the shared bits
    // give {3, 3}. When nothing is shared, bit 4 is ignored, so a value only on the 10 Hz raster
    // gets 4.
    if (a & b) {
        const uint8_t shared = firstClass(a & b, 4);
        return {shared, shared};
    }
    return {firstClass(a, 3), firstClass(b, 3)};
}

std::array<uint8_t, kChannelRecordSize> EncodeChannel(const ChannelSpec& spec)
{
    std::array<uint8_t, kChannelRecordSize> r{};
    const auto put32 = [&r](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            r[size_t(at + i)] = uint8_t(v >> (8 * i));
    };
    put32(0, spec.frequencyHz);
    put32(4, spec.offsetHz);
    r[8] = uint8_t(uint8_t(spec.fmStep) | uint8_t(spec.ssbStep) << 4);
    const GridClasses grid = GridClassesOf(spec.frequencyHz, spec.offsetHz);
    r[9] = uint8_t(grid.frequency | grid.offset << 4);
    // Train tone in 10 Hz units in bits 0..8 (1000 Hz is 100), tone mode from bit 9, duplex from
    // bit 12, DTCS polarity in bit 14.
    const unsigned word10 = (spec.trainHz / 10u & 0x1FFu) | unsigned(spec.toneMode) << 9 |
                            unsigned(spec.duplex) << 12 | unsigned(spec.dtcsReverse & 1u) << 14;
    r[10] = uint8_t(word10);
    r[11] = uint8_t(word10 >> 8);
    const unsigned word12 = (spec.dtcsIndex & 0x7Fu) | unsigned(spec.toneIndex & 0x3Fu) << 7 |
                            unsigned(spec.mode) << 13;
    r[12] = uint8_t(word12);
    r[13] = uint8_t(word12 >> 8);
    for (size_t i = 14; i < r.size(); ++i)
        r[i] = ' ';
    return r;
}

} // namespace imagedata
