/*
 * Splits a command script into settings and byte items, one per call, and turns hex text into
 * bytes.
 */
#include "clone/cmcCommScript.h"

namespace {
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

std::vector<uint8_t> HexTextBytes(const std::string& text)
{
    std::vector<uint8_t> bytes;
    int high = -1;
    for (char c : text) {
        int v = hexValue(c);
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            bytes.push_back(uint8_t(high << 4 | v));
            high = -1;
        }
    }
    // An odd digit count pads the last byte: "1A 2" gives 0x1A, 0x20.
    if (high >= 0)
        bytes.push_back(uint8_t(high << 4));
    return bytes;
}

std::optional<cmcCommScriptItem> TakeCommScriptItem(std::string& script)
{
    if (script.empty())
        return std::nullopt;
    cmcCommScriptItem item;
    if (script[0] == '(') {
        size_t close = script.find(')');
        item.kind = cmcCommScriptItem::Kind::Settings;
        // An unclosed "(" takes the rest of the script as settings and empties it.
        if (close == std::string::npos) {
            item.settings = script.substr(1);
            script.clear();
        } else {
            item.settings = script.substr(1, close - 1);
            script.erase(0, close + 1);
        }
        return item;
    }
    size_t open = script.find('(');
    item.kind = cmcCommScriptItem::Kind::Bytes;
    item.bytes = HexTextBytes(script.substr(0, open));
    // Stops before the next "(" so the following call returns it as settings: "A5 5A(9600,N,8,1)"
    // gives bytes A5 5A and leaves "(9600,N,8,1)".
    script.erase(0, open == std::string::npos ? script.size() : open);
    return item;
}
