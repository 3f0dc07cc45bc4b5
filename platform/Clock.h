#pragma once

#include <cstdint>

namespace platform {

// A monotonic millisecond tick count that wraps after 2^32 ms, and a sleep.
class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual uint32_t tickMs() const = 0;
    virtual void sleepMs(uint32_t ms) = 0;
};

class SystemClock final : public Clock {
public:
    [[nodiscard]] uint32_t tickMs() const override;
    void sleepMs(uint32_t ms) override;
};

// For tests: time moves only when told. Sleeping advances it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(uint32_t start = 0) : now_(start) {}
    [[nodiscard]] uint32_t tickMs() const override { return now_; }
    void sleepMs(uint32_t ms) override { now_ += ms; }
    void set(uint32_t now) { now_ = now; }
    void advance(uint32_t ms) { now_ += ms; }

private:
    uint32_t now_ = 0;
};

// The clock that core code asks; the system clock unless a test installs another.
Clock& clock();
void setClock(Clock* clock);

} // namespace platform
