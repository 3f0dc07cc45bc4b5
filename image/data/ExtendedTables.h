#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The two extended tables a write may send at 0x7800: 1024 bytes each, a 16-bit value, the
// table identifier (bytes 2-5), the version as "d.dd" (bytes 6-9) and the table data. Table A
// is for receivers with the FCC inhibit flag, B for the others.
namespace imagedata {

inline constexpr size_t kExtendedTableSize = 1024;
using ExtendedTableBytes = std::array<uint8_t, kExtendedTableSize>;

enum class ExtendedTable { A, B };

// The tables built into the program (see README.md: placeholders that no receiver takes).
[[nodiscard]] const ExtendedTableBytes& BuiltInExtendedTable(ExtendedTable table);

} // namespace imagedata
