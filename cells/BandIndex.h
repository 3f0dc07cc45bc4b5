#pragma once

#include <cstdint>

// Destination codes 0, 14 and 15 are the Japanese ones; they alone may use the Auto mode and
// step, the TRAIN and MSK tone modes, katakana in names and the yen glyph.
[[nodiscard]] bool IsJapaneseDestination(int destination);

// Band 0..12 of a frequency in Hz: how many of the first twelve band edges are not above it.
// The fourth edge (the start of the FM broadcast band) moves with the destination.
[[nodiscard]] int BandIndex(uint32_t frequency, int destination);
