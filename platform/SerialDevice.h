#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

enum class Parity { None, Odd, Even, Mark, Space };
enum class StopBits { One, OneAndHalf, Two };

// The line as the clone port asks for it. The flow-control and modem-line fields follow the
// host's serial control block; the port always asks for a raw 8-bit line without flow control.
struct SerialLine {
    uint32_t baud = 9600;
    uint8_t dataBits = 8;
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;
    bool ctsFlowControl = false;
    bool dsrFlowControl = false;
    bool xonXoff = false;
    bool dtrOn = false;
    bool rtsOn = true;
};

// Why a device could not be opened, as far as the system says.
enum class SerialFailure {
    None,
    Permission, // the user may not open it (not in the dialout group)
    Busy,       // another program holds it
    Missing,    // there is no such device (unplugged)
    Other,
};

struct SerialQueueCounts {
    size_t input = 0;  // bytes received and not yet read
    size_t output = 0; // bytes handed to the device and not yet sent
};

// One serial device as the clone port needs it: opened by port number, reads that never wait,
// writes that return how much was accepted, and the two queue counts. A device that fails
// during use (unplugged, hung up) releases the system device at once and then fails every
// call quietly until it is closed, so a lost device costs one error, not a storm of them.
class SerialDevice {
public:
    virtual ~SerialDevice() = default;

    virtual bool Open(int portNumber) = 0;
    // Queue sizes are a request; then both directions are discarded.
    virtual bool SetupQueues(uint32_t inputSize, uint32_t outputSize) = 0;
    virtual bool Configure(const SerialLine& line) = 0;
    virtual void Close() = 0;
    [[nodiscard]] virtual bool IsOpen() const = 0;

    // False when the status query fails.
    virtual bool QueueCounts(SerialQueueCounts& counts) = 0;
    // Bytes read, or -1 when the read failed. Never waits.
    virtual long Read(uint8_t* buffer, size_t maximum) = 0;
    // Bytes accepted, or -1 when the write failed.
    virtual long Write(const uint8_t* bytes, size_t count) = 0;

    // What the system said about the last failure, for the user; empty when nothing failed.
    [[nodiscard]] virtual std::string LastError() const = 0;
    // The kind of the last failure to open; None when the last open worked.
    [[nodiscard]] virtual SerialFailure LastFailure() const { return SerialFailure::None; }
    // The system's words for the last failure to open, without the device's name.
    [[nodiscard]] virtual std::string LastReason() const { return {}; }
};

// The device that COM n means on this system: on Linux the setting Ports/COMn when present,
// else /dev/ttyUSB(n-1); on Windows COMn.
[[nodiscard]] std::string serialDevicePath(int portNumber);

// The system's serial device (a termios file descriptor on Linux), unless a test has installed
// a maker of its own.
[[nodiscard]] std::unique_ptr<SerialDevice> createSerialDevice();
void setSerialDeviceMaker(std::function<std::unique_ptr<SerialDevice>()> maker);
// The system's serial device whatever maker is installed, for makers that wrap it.
[[nodiscard]] std::unique_ptr<SerialDevice> createSystemSerialDevice();

} // namespace platform
