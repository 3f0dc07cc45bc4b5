#pragma once

#include "platform/Clock.h"
#include "platform/SerialDevice.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace clonetest {

using Bytes = std::vector<uint8_t>;

Bytes HexBytes(const std::string& hex);
Bytes Ascii(const std::string& text);
Bytes Cat(std::initializer_list<Bytes> parts);

// A serial device for tests: records every write and every frame the host sends (split at
// 0xFD), hands out scripted replies once the clock reaches their time, and fails on request.
class ScriptedDevice final : public platform::SerialDevice {
public:
    struct Frame {
        Bytes bytes;
        uint32_t time = 0;
    };

    // Called for every complete frame the host sends.
    std::function<void(const Bytes& frame)> onFrame;

    void Deliver(const Bytes& bytes, uint32_t delayMs = 0);

    bool Open(int portNumber) override;
    // As the system's purge: what arrived and was not read is dropped.
    bool SetupQueues(uint32_t, uint32_t) override;
    bool Configure(const platform::SerialLine& line) override;
    void Close() override;
    [[nodiscard]] bool IsOpen() const override { return open; }
    bool QueueCounts(platform::SerialQueueCounts& counts) override;
    long Read(uint8_t* buffer, size_t maximum) override;
    long Write(const uint8_t* bytes, size_t count) override;
    [[nodiscard]] std::string LastError() const override { return {}; }
    [[nodiscard]] platform::SerialFailure LastFailure() const override { return failOpen ? openFailure : platform::SerialFailure::None; }
    [[nodiscard]] std::string LastReason() const override { return failOpen ? openReason : std::string(); }

    bool failOpen = false;
    platform::SerialFailure openFailure = platform::SerialFailure::None; // why, when failOpen
    std::string openReason;
    bool failSetup = false;
    bool failConfigure = false;
    size_t outputQueue = 0;  // what the device claims it still has to send
    long acceptLimit = -1;   // largest write accepted, -1 for all
    bool open = false;
    int opens = 0;
    int lastPort = 0;
    platform::SerialLine line;
    std::vector<size_t> writes;
    std::vector<uint32_t> writeTimes;
    std::vector<Frame> frames;

private:
    void arrive();

    std::deque<std::pair<uint32_t, Bytes>> scheduled_;
    std::deque<uint8_t> input_;
    Bytes partial_;
};

} // namespace clonetest
