#pragma once

#include <cstddef>
#include <cstdint>

// The receiver's value codes as its memory map stores them: modes, tuning steps, tone modes,
// duplex. The numbers are the receiver's; the names are the options of the selection sheets.
namespace imagedata {

enum class Mode : uint8_t { FM = 0, WFM = 1, AM = 2, LSB = 3, USB = 4, CW = 5, Auto = 6 };

enum class Step : uint8_t {
    k0_01 = 0,
    k0_1 = 1,
    k1 = 2,
    k5 = 3,
    k6_25 = 4,
    k8_33 = 5,
    k9 = 6,
    k10 = 7,
    k12_5 = 8,
    k15 = 9,
    k20 = 10,
    k25 = 11,
    k30 = 12,
    k50 = 13,
    k100 = 14,
    Auto = 15,
};

enum class ToneMode : uint8_t { Off = 0, Tsql = 2, Dtcs = 4, Train = 5, Msk = 6, Vsc = 7 };

enum class Duplex : uint8_t { Simplex = 0, Minus = 1, Plus = 2 };

// Destination codes 0, 14 and 15 are the Japanese versions of the receiver.
[[nodiscard]] constexpr bool IsJapanese(int destination)
{
    return destination == 0 || destination == 14 || destination == 15;
}

inline constexpr int kDestinations = 16;
inline constexpr int kUsa = 6;

} // namespace imagedata
