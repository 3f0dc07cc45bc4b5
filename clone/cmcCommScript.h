#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One item of a command script that the clone driver works through before an operation:
// "(settings)" reopens the port with those settings; anything else up to the next "(" is hex
// text whose bytes are sent. Blanks and other non-hex characters are skipped; a lone last
// digit becomes the high nibble of a byte.
struct cmcCommScriptItem {
    enum class Kind { Settings, Bytes };
    Kind kind = Kind::Bytes;
    std::string settings;
    std::vector<uint8_t> bytes;
};

// Removes the first item (and its closing ")") from the script; nothing when it is empty.
std::optional<cmcCommScriptItem> TakeCommScriptItem(std::string& script);

// The bytes of hex text, read as above.
std::vector<uint8_t> HexTextBytes(const std::string& text);
