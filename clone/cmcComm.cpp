/*
 * Wraps a serial device for the clone driver. Open parses the settings text into a line and
 * configures the device. Write only appends to the transmit buffer and reschedules the flush task,
 * and flush later moves that buffer to the device in chunks of at most kOutputQueueSize. Read
 * takes no more than the device reports as waiting, so it returns at once; Close stops the task
 * and drops what was still queued.
 */
#include "clone/cmcComm.h"

#include "platform/TextCodec.h"
#include "base/cmcTask.h"

#include <algorithm>

cmcComm::cmcComm(std::unique_ptr<platform::SerialDevice> device)
    : device_(std::move(device)), flushTask_(std::make_unique<cmcTask>())
{
    flushTask_->SetHandler([this](cmcTask*) { flush(); });
}

cmcComm::~cmcComm()
{
    Close();
    // The handler captures this, so clearing it keeps the task from calling flush on a destroyed
    // object.
    flushTask_->Clear();
}

std::optional<std::string> cmcComm::SplitField(std::string_view text, char separator, int index)
{
    if (index < 0)
        return std::nullopt;
    int field = 0;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // A lead byte that is the last byte of the text is treated as a single byte, so it is
        // still compared with the separator.
        if (platform::isLeadByte(c) && i + 1 < text.size()) {
            ++i; // the trail byte may look like the separator
            continue;
        }
        if (text[i] == separator) {
            if (field == index)
                return std::string(text.substr(start, i - start));
            ++field;
            start = i + 1;
        }
    }
    // The text after the last separator is the final field: SplitField("a,b", ',', 1) gives "b",
    // index 2 gives nothing, and an empty text has one empty field at index 0.
    if (field == index)
        return std::string(text.substr(start));
    return std::nullopt;
}

namespace {
// Leading decimal digits; none gives 0.
uint32_t leadingNumber(const std::string& text)
{
    uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        // Saturates at UINT32_MAX instead of wrapping, so an over-long run of digits gives the
        // largest value rather than a small one.
        n = std::min<uint64_t>(n * 10 + uint64_t(c - '0'), UINT32_MAX);
    }
    return uint32_t(n);
}
} // namespace

platform::SerialLine cmcComm::ParseSettings(std::string_view settings)
{
    auto field = [&](int i) { return SplitField(settings, ',', i).value_or(std::string()); };
    platform::SerialLine line;
    line.baud = leadingNumber(field(0));

    // Only "N" is ever passed; the other letters follow the usual serial conventions.
    std::string parity = field(1);
    // Clearing bit 0x20 folds an ASCII lowercase letter to uppercase, so "e" selects even parity;
    // unknown letters fall to none.
    char p = parity.empty() ? 'N' : char(parity[0] & ~0x20);
    line.parity = p == 'E'   ? platform::Parity::Even
                  : p == 'O' ? platform::Parity::Odd
                  : p == 'M' ? platform::Parity::Mark
                  : p == 'S' ? platform::Parity::Space
                             : platform::Parity::None;

    // Missing or non-numeric data bits read as 0 and are raised to 4; "9" becomes 8.
    line.dataBits = uint8_t(std::clamp<uint32_t>(leadingNumber(field(2)), 4, 8));

    std::string stop = field(3);
    line.stopBits = stop == "1.5" ? platform::StopBits::OneAndHalf
                    : stop == "2" ? platform::StopBits::Two
                                  : platform::StopBits::One;
    return line;
}

bool cmcComm::Open(int portNumber, std::string_view settings)
{
    if (open_)
        return false;
    portNumber_ = portNumber;
    writeFailed_ = false;
    line_ = ParseSettings(settings);
    if (!device_->Open(portNumber))
        return false;
    open_ = true;
    // A failed set-up leaves the port open; the driver closes it when the operation ends.
    if (!device_->SetupQueues(kInputQueueSize, kOutputQueueSize))
        return false;
    if (!device_->Configure(line_)) {
        Close();
        return false;
    }
    return true;
}

void cmcComm::Close()
{
    flushTask_->Stop();
    if (open_)
        device_->Close();
    open_ = false;
    transmit_.SetCount(0);
    writeFailed_ = false;
}

void cmcComm::Write(const uint8_t* bytes, size_t count)
{
    if (!open_)
        return;
    // Stopping before starting with delay 0 replaces any pending retry, so newly appended bytes
    // are flushed without the retry wait.
    flushTask_->Stop();
    transmit_.Append(bytes, count);
    flushTask_->Start(0);
}

size_t cmcComm::Read(uint8_t* buffer, size_t maximum)
{
    if (!open_)
        return 0;
    size_t want = std::min(maximum, InputCount());
    if (want == 0)
        return 0;
    long n = device_->Read(buffer, want);
    return n < 0 ? 0 : size_t(n);
}

size_t cmcComm::InputCount()
{
    platform::SerialQueueCounts counts;
    if (!open_ || !device_->QueueCounts(counts))
        return 0;
    return counts.input;
}

size_t cmcComm::OutputCount()
{
    platform::SerialQueueCounts counts;
    if (!open_ || !device_->QueueCounts(counts))
        return 0;
    return counts.output;
}

size_t cmcComm::PendingCount() { return OutputCount() + transmit_.Count(); }

void cmcComm::flush()
{
    if (!open_) {
        flushTask_->Stop();
        return;
    }
    // Waits while the device still holds bytes, so at most one chunk is ever queued in it.
    if (OutputCount() > 0) {
        flushTask_->Start(kFlushRetryMs);
        return;
    }
    // With 2500 bytes queued, 1024 are sent and dropped, then 1024 more, then the last 452 clear
    // the buffer, each step waiting until the device's queue has drained.
    size_t chunk = std::min<size_t>(kOutputQueueSize, transmit_.Count());
    long accepted = chunk ? device_->Write(transmit_.Data(), chunk) : 0;
    // A partial write counts as failure and stops the task; the whole chunk stays at the front of
    // the buffer.
    if (accepted < 0 || size_t(accepted) < chunk) {
        writeFailed_ = true;
        flushTask_->Stop();
        return;
    }
    if (transmit_.Count() > chunk) {
        for (size_t i = 0; i < chunk; ++i)
            transmit_.TakeFirst();
        flushTask_->Start(kFlushRetryMs);
        return;
    }
    transmit_.SetCount(0);
    flushTask_->Stop();
}
