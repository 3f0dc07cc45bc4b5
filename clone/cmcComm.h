#pragma once

#include "platform/SerialDevice.h"
#include "base/cmcBuff.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class cmcTask;

// One serial port on behalf of the clone driver. Owns the device, a transmit queue and the
// flush task that hands the queue to the device in chunks, one chunk only when the device's
// own transmit queue is empty. Reads never wait. Nothing is shown to the user here: Open
// reports false, a short device write sets the write-failed flag, a failed read counts as
// nothing arrived; LastError() keeps what the system said.
//
// Queue counts: InputCount() is what the device has received and not yet handed over
// (FIONREAD on Linux); OutputCount() what it holds and has not yet sent (the kernel's
// TIOCOUTQ, always 0 on a pseudo-terminal); PendingCount() adds the transmit queue.
class cmcComm {
public:
    static constexpr uint32_t kInputQueueSize = 32000;
    static constexpr uint32_t kOutputQueueSize = 1024; // also the largest chunk per device write
    static constexpr int kFlushRetryMs = 10;

    explicit cmcComm(std::unique_ptr<platform::SerialDevice> device = platform::createSerialDevice());
    ~cmcComm();
    cmcComm(const cmcComm&) = delete;
    cmcComm& operator=(const cmcComm&) = delete;

    // Settings text: "baud,parity,data bits,stop bits", e.g. "921600,N,8,1".
    bool Open(int portNumber, std::string_view settings);
    void Close();
    [[nodiscard]] bool IsOpen() const { return open_; }
    [[nodiscard]] bool WriteFailed() const { return writeFailed_; }

    void Write(const uint8_t* bytes, size_t count);
    size_t Read(uint8_t* buffer, size_t maximum);

    size_t InputCount();
    size_t OutputCount();
    size_t PendingCount();

    [[nodiscard]] int PortNumber() const { return portNumber_; }
    [[nodiscard]] const platform::SerialLine& Line() const { return line_; }
    [[nodiscard]] std::string LastError() const { return device_->LastError(); }
    [[nodiscard]] platform::SerialFailure LastFailure() const { return device_->LastFailure(); }
    [[nodiscard]] std::string LastReason() const { return device_->LastReason(); }

    // The index-th (0-based) field of the text, or nothing when there are fewer fields. A
    // separator that is the second byte of a double-byte character does not split.
    static std::optional<std::string> SplitField(std::string_view text, char separator, int index);
    // The line a settings text asks for; missing fields count as empty text.
    static platform::SerialLine ParseSettings(std::string_view settings);

private:
    void flush();

    std::unique_ptr<platform::SerialDevice> device_;
    std::unique_ptr<cmcTask> flushTask_;
    cmcBuff transmit_;
    platform::SerialLine line_;
    int portNumber_ = 0;
    bool open_ = false;
    bool writeFailed_ = false;
};
