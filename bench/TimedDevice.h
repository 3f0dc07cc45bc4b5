/*
 * Passes every call on to the system's serial device and, for each write that sent bytes and each
 * read that brought some, records the moment and the bytes. The benches take a data phase from
 * FirstWriteOf, the write carrying a given command, to the last entry of reads, and turn it into
 * milliseconds with Ms.
 */
#pragma once

#include "platform/SerialDevice.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// The system's device, with the time of every write and of every read that brought bytes.
class TimedDevice final : public platform::SerialDevice {
public:
    struct Event {
        Clock::time_point at;
        std::vector<uint8_t> bytes;
    };

    bool Open(int portNumber) override { return inner_->Open(portNumber); }
    bool SetupQueues(uint32_t in, uint32_t out) override { return inner_->SetupQueues(in, out); }
    bool Configure(const platform::SerialLine& line) override { return inner_->Configure(line); }
    void Close() override { inner_->Close(); }
    [[nodiscard]] bool IsOpen() const override { return inner_->IsOpen(); }
    bool QueueCounts(platform::SerialQueueCounts& counts) override { return inner_->QueueCounts(counts); }
    long Read(uint8_t* buffer, size_t maximum) override
    {
        long n = inner_->Read(buffer, maximum);
        // A read of zero bytes or an error leaves no event, so reads.back() is always the latest
        // arrival of bytes.
        if (n > 0)
            reads.push_back({Clock::now(), std::vector<uint8_t>(buffer, buffer + n)});
        return n;
    }
    long Write(const uint8_t* bytes, size_t count) override
    {
        long n = inner_->Write(bytes, count);
        if (n > 0)
            writes.push_back({Clock::now(), std::vector<uint8_t>(bytes, bytes + n)});
        return n;
    }
    [[nodiscard]] std::string LastError() const override { return inner_->LastError(); }

    // The first write from index `from` on that holds this command byte after a preamble.
    [[nodiscard]] Clock::time_point FirstWriteOf(uint8_t command, size_t from) const
    {
        for (size_t i = from; i < writes.size(); ++i) {
            const auto& b = writes[i].bytes;
            // k + 4 < size keeps all five bytes inside the write: a 5-byte write FE FE EE EF E3
            // matches only at k = 0.
            for (size_t k = 0; k + 4 < b.size(); ++k)
                if (b[k] == 0xFE && b[k + 1] == 0xFE && b[k + 2] == 0xEE && b[k + 3] == 0xEF && b[k + 4] == command)
                    return writes[i].at;
        }
        // With no match the result is the clock's epoch, a default-built time point.
        return {};
    }

    std::vector<Event> reads;
    std::vector<Event> writes;

private:
    std::unique_ptr<platform::SerialDevice> inner_ = platform::createSystemSerialDevice();
};

// A duration of 1500 microseconds gives 1.5.
inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

} // namespace bench
