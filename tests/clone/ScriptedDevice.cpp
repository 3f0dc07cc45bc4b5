/*
 * Provides byte helpers for test scripts and a fake serial port whose replies wait in a queue
 * sorted by due time. Deliver schedules the replies, and arrive moves those that are due into the
 * input buffer; SetupQueues, QueueCounts and Read each call arrive, so a test advances the clock
 * to make replies appear. Write caps each call at acceptLimit, logs the accepted sizes and times,
 * and cuts the bytes into frames that end at 0xFD.
 */
#include "tests/clone/ScriptedDevice.h"

#include <algorithm>

namespace clonetest {

// Non-hex characters such as spaces are skipped and a trailing lone digit is dropped, so "FE fe 0"
// gives {0xFE, 0xFE}.
Bytes HexBytes(const std::string& hex)
{
    Bytes out;
    int high = -1;
    for (char c : hex) {
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(uint8_t(high << 4 | v));
            high = -1;
        }
    }
    return out;
}

Bytes Ascii(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

void ScriptedDevice::Deliver(const Bytes& bytes, uint32_t delayMs)
{
    uint32_t at = platform::clock().tickMs() + delayMs;
    // upper_bound places the new entry after any with the same due time, so two replies delivered
    // for the same moment arrive in the order given.
    auto it = std::upper_bound(scheduled_.begin(), scheduled_.end(), at,
                               [](uint32_t t, const auto& entry) { return t < entry.first; });
    scheduled_.insert(it, {at, bytes});
}

void ScriptedDevice::arrive()
{
    uint32_t now = platform::clock().tickMs();
    while (!scheduled_.empty() && scheduled_.front().first <= now) {
        const Bytes& b = scheduled_.front().second;
        input_.insert(input_.end(), b.begin(), b.end());
        scheduled_.pop_front();
    }
}

bool ScriptedDevice::Open(int portNumber)
{
    // The port is recorded even when the open is refused; a second Open while already open fails
    // and is not counted.
    lastPort = portNumber;
    if (failOpen || open)
        return false;
    open = true;
    ++opens;
    return true;
}

bool ScriptedDevice::SetupQueues(uint32_t, uint32_t)
{
    // Due bytes are released first so that the purge drops them too.
    arrive();
    input_.clear();
    return !failSetup;
}

bool ScriptedDevice::Configure(const platform::SerialLine& l)
{
    line = l;
    return !failConfigure && l.baud != 0;
}

void ScriptedDevice::Close()
{
    open = false;
}

bool ScriptedDevice::QueueCounts(platform::SerialQueueCounts& counts)
{
    if (!open)
        return false;
    arrive();
    counts.input = input_.size();
    counts.output = outputQueue;
    return true;
}

long ScriptedDevice::Read(uint8_t* buffer, size_t maximum)
{
    arrive();
    size_t n = std::min(maximum, input_.size());
    std::copy_n(input_.begin(), n, buffer);
    input_.erase(input_.begin(), input_.begin() + long(n));
    return long(n);
}

long ScriptedDevice::Write(const uint8_t* bytes, size_t count)
{
    // With acceptLimit 4, a 10-byte write accepts 4; only those 4 are logged and framed, and the
    // caller sees 4.
    size_t n = acceptLimit < 0 ? count : std::min(count, size_t(acceptLimit));
    writes.push_back(n);
    writeTimes.push_back(platform::clock().tickMs());
    for (size_t i = 0; i < n; ++i) {
        // For 00 FE FE, the first FE clears the stray 00 and the second FE is kept beside it.
        if (bytes[i] == 0xFE && !partial_.empty() && partial_.back() != 0xFE)
            partial_.clear(); // a new preamble starts a new frame, as on the receiver
        partial_.push_back(bytes[i]);
        if (bytes[i] == 0xFD) {
            // The frame is recorded before onFrame runs, and the swap empties partial_ so the next
            // byte starts a new frame.
            frames.push_back({partial_, platform::clock().tickMs()});
            Bytes frame;
            frame.swap(partial_);
            if (onFrame)
                onFrame(frame);
        }
    }
    return long(n);
}

} // namespace clonetest
