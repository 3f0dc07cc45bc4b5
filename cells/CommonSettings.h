#pragma once

#include <cstdint>
#include <string_view>

class cmcEeprom;

// Where each common setting lives: a run of bits at a fixed image address (little-endian when
// it crosses bytes). The value is what the receiver keeps, usually the option number of the
// setting's selection sheet; display offsets such as the contrast's 1..16 belong to the editor.
struct CommonField {
    const char* cell;       // the cell-logic name that edits it
    int32_t address;
    int firstBit = 0;
    int bitCount = 8;
    int32_t mirrors[2] = {}; // further addresses that take the same bits on a write
};

// Null for a name that has no storage (the priority scan, the clone comment, which is text)
// or is not a common setting at all.
[[nodiscard]] const CommonField* FindCommonField(std::string_view cell);

[[nodiscard]] uint32_t ReadCommon(const cmcEeprom& image, const CommonField& field);
// Changes only the field's bits (and the same bits at its mirrors); a value too wide for the
// field is cut to its width.
void WriteCommon(cmcEeprom& image, const CommonField& field, uint32_t value);
