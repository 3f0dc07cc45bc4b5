#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class cmcEeprom;

// What the receiver can show in a name. Anything else becomes a space, so a name taken from a
// file or typed in never reaches the receiver with a code it would draw as garbage.

// Channel and bank names: codes 28..126 but the grave accent, half-width katakana (161..223)
// on Japanese destinations, and one wide symbol (240..244, the first one) per name.
void ApplyNameRule(uint8_t* name, size_t length, int destination);

// TV names: digits and A..J, with a..j made capitals.
void ApplyTvNameRule(uint8_t* name, size_t length);

// "A: " and the 8 name characters of a bank as the tree shows them: the receiver's own symbols
// (28..31, 240..244) as "*", katakana as they are, anything unprintable as a space.
[[nodiscard]] std::string BankCaption(const cmcEeprom& image, int bank);
