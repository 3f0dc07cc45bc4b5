#pragma once

#include "clone/cmcCloneDrv.h"
#include "platform/SerialDevice.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace fuzzsupport {

// A receiver that answers with the fuzzer's bytes: nothing until the host has sent its request
// (so the drain after opening discards nothing), then the bytes, all in the first reads or one
// byte per read.
class FeedDevice final : public platform::SerialDevice {
public:
    FeedDevice(std::vector<uint8_t> answer, uint8_t request, bool oneByteAtATime)
        : answer_(std::move(answer)), request_(request), oneByte_(oneByteAtATime)
    {
    }

    bool Open(int) override { return !open_ && (open_ = true); }
    bool SetupQueues(uint32_t, uint32_t) override { return true; }
    bool Configure(const platform::SerialLine&) override { return true; }
    void Close() override { open_ = false; }
    [[nodiscard]] bool IsOpen() const override { return open_; }
    bool QueueCounts(platform::SerialQueueCounts& counts) override
    {
        counts.input = released_ ? answer_.size() - at_ : 0;
        counts.output = 0;
        return open_;
    }
    long Read(uint8_t* buffer, size_t maximum) override
    {
        if (!released_)
            return 0;
        size_t n = std::min(oneByte_ ? size_t(1) : maximum, answer_.size() - at_);
        std::copy_n(answer_.begin() + long(at_), n, buffer);
        at_ += n;
        return long(n);
    }
    long Write(const uint8_t* bytes, size_t count) override
    {
        for (size_t i = 0; i + 2 < count; ++i)
            if (bytes[i] == 0xEE && bytes[i + 1] == 0xEF && bytes[i + 2] == request_)
                released_ = true;
        return long(count);
    }
    [[nodiscard]] std::string LastError() const override { return {}; }

private:
    std::vector<uint8_t> answer_;
    uint8_t request_;
    bool oneByte_;
    bool open_ = false;
    bool released_ = false;
    size_t at_ = 0;
};

// Configures a driver as the clone manager does before every operation.
inline void ConfigureAsManager(cmcCloneDrv& driver)
{
    using namespace std::chrono_literals;
    driver.SetModelWords(0x2699, 0);
    driver.SetPort(1, "921600,N,8,1");
    driver.SetSettleDelay(200ms);
    driver.SetAppendFrameCount(true);
    driver.SetDataBytesPerFrame(32);
    driver.SetEndAnswerTimeout(10000ms);
    driver.SetAddress32(true);
    driver.SetReadChunk(4096);
}

} // namespace fuzzsupport
