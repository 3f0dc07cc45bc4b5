#pragma once

class cmcEeprom;

// The receiver writes auto-write channels into the tail of a 200-byte order list: the entries
// after the last empty one (200 or more) are the written ones, oldest first. Sheet rows count
// from the first written position.

// The first written position: just after the last empty entry, 0 when there is none.
[[nodiscard]] int AutoWriteFirstPosition(const cmcEeprom& image);

// The auto-write record that sheet row r shows, or -1 when the row is blank.
[[nodiscard]] int AutoWriteRecordOfRow(const cmcEeprom& image, int row);
