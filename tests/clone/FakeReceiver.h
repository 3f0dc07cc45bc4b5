#pragma once

#include "tests/clone/ScriptedDevice.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <functional>
#include <optional>

namespace clonetest {

// A frame from the receiver: FE FE EF EE, command, body, FD.
inline Bytes ReceiverFrame(uint8_t command, const Bytes& body)
{
    return Cat({{0xFE, 0xFE, 0xEF, 0xEE, command}, body, {0xFD}});
}

// The body of a good information answer (E1): the model words, then the comment, destination,
// flags, table identifier and firmware as they are, and the 32 voice track ends as hex text.
inline Bytes InfoBody(int destination, uint8_t flags = 0, const std::string& tableId = "TBLB",
                      const std::string& firmware = "1.05", std::string comment = "Bench unit")
{
    comment.resize(16, ' ');
    std::string text = std::string("\x26\x99\x00\x01", 4) + comment + char(destination) + '\0' + char(flags) +
                       tableId + firmware + std::string(128, 'F');
    return Bytes(text.begin(), text.end());
}

inline std::string HexText(const Bytes& bytes)
{
    std::string s;
    char buf[3];
    for (uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        s += buf;
    }
    return s;
}

// The text of a data frame: address, count, data, checksum, as uppercase hex.
inline std::string DataText(uint32_t address, const Bytes& data)
{
    Bytes raw = {uint8_t(address >> 24), uint8_t(address >> 16), uint8_t(address >> 8), uint8_t(address),
                 uint8_t(data.size())};
    raw.insert(raw.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (uint8_t b : raw)
        sum += b;
    raw.push_back(uint8_t((256 - sum % 256) % 256));
    return HexText(raw);
}

// The receiver's side of the protocol over a scripted device, answering from a memory of
// 0x8000 bytes. Hooks let a test bend any answer.
class FakeReceiver {
public:
    explicit FakeReceiver(ScriptedDevice& device) : memory(0x8000), device_(device)
    {
        for (size_t i = 0; i < memory.size(); ++i)
            memory[i] = uint8_t(i * 7 + 3);
        device_.onFrame = [this](const Bytes& f) { handle(f); };
    }

    std::vector<uint8_t> memory;
    // The sound memory, at addresses with bit 28 set; empty for a receiver that has none here.
    std::vector<uint8_t> voice;
    Bytes e1Body = Cat({{0x26, 0x99, 0x00, 0x01}, Ascii("INFO")});
    bool silent = false;
    uint32_t delay = 0;         // before each answer
    uint32_t e6Delay = 0;
    Bytes e6Body = {0x00};
    // Replaces the text of the data frame with this index (0-based within a range).
    std::function<std::optional<std::string>(int index, const std::string& text)> bendData;
    // Replaces the text after E5 of a read.
    std::function<std::optional<std::string>(int frames)> bendEnd;
    std::vector<std::pair<uint32_t, Bytes>> written; // data frames received in a write
    std::string writeEnd;                            // text after E5 of the write
    // Stores a write's data into the memory when its end frame comes, as a receiver does.
    bool storeWrites = false;

private:
    uint8_t& at(uint32_t address)
    {
        return address & 0x10000000u ? voice.at(address & 0x0FFFFFFFu) : memory.at(address);
    }

    void handle(const Bytes& f)
    {
        size_t i = 0;
        while (i < f.size() && f[i] == 0xFE)
            ++i;
        if (silent || f.size() < i + 3 || f[i] != 0xEE || f[i + 1] != 0xEF)
            return;
        uint8_t cmd = f[i + 2];
        Bytes body(f.begin() + long(i) + 3, f.end() - 1);
        std::string text(body.begin(), body.end());
        if (cmd == 0xE0) {
            device_.Deliver(ReceiverFrame(0xE1, e1Body), delay);
        } else if (cmd == 0xE2 && body.size() == 20) {
            uint32_t first = std::stoul(text.substr(4, 8), nullptr, 16);
            uint32_t last = std::stoul(text.substr(12, 8), nullptr, 16);
            if (first == 0xFFFFFFFFu)
                return;
            int index = 0;
            for (uint32_t a = first; a <= last;) {
                uint32_t n = std::min<uint32_t>(32 - a % 32, last - a + 1);
                Bytes data;
                for (uint32_t k = a; k < a + n; ++k)
                    data.push_back(at(k));
                std::string t = DataText(a, data);
                if (bendData)
                    if (auto bent = bendData(index, t))
                        t = *bent;
                if (!t.empty())
                    device_.Deliver(ReceiverFrame(0xE4, Ascii(t)), delay);
                ++index;
                a += n;
            }
            char count[8];
            std::snprintf(count, sizeof count, "%02X", index & 0xFF);
            std::string end = std::string("Ferx Inc.") + count;
            if (bendEnd)
                if (auto bent = bendEnd(index))
                    end = *bent;
            device_.Deliver(ReceiverFrame(0xE5, Ascii(end)), delay);
        } else if (cmd == 0xE4) {
            Bytes raw = HexBytes(text);
            uint32_t a = uint32_t(raw[0]) << 24 | uint32_t(raw[1]) << 16 | uint32_t(raw[2]) << 8 | raw[3];
            written.push_back({a, Bytes(raw.begin() + 5, raw.end() - 1)});
        } else if (cmd == 0xE5) {
            writeEnd = text;
            if (storeWrites)
                for (const auto& [address, data] : written)
                    for (size_t k = 0; k < data.size(); ++k)
                        at(uint32_t(address + k)) = data[k];
            device_.Deliver(ReceiverFrame(0xE6, e6Body), e6Delay);
        }
    }

    ScriptedDevice& device_;
};

} // namespace clonetest
