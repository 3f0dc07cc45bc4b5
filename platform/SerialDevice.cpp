/*
 * Maps COM port numbers to Linux device paths and implements SerialDevice over a non-blocking
 * termios file descriptor. Open finds the path, opens and locks the device, and records why it
 * failed; SetupQueues and Configure then purge and set the line, and QueueCounts, Read and Write
 * serve the port until Close. A failure while in use goes through lose, which records the error,
 * marks the device lost and closes the descriptor, so later calls fail early in usable() until
 * Close clears the flag. createSerialDevice returns a test maker's device when one is installed,
 * else this one.
 */
#include "SerialDevice.h"

#include "SettingsStore.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

std::string serialDevicePath(int portNumber)
{
    SettingsStore settings(SettingsStore::Scope::User);
    // A non-empty Ports/COMn setting wins; otherwise COM1 is /dev/ttyUSB0, COM2 is /dev/ttyUSB1,
    // and so on.
    if (auto path = settings.readString("Ports", "COM" + std::to_string(portNumber)); path && !path->empty())
        return *path;
    return "/dev/ttyUSB" + std::to_string(portNumber - 1);
}

namespace {

speed_t speedFor(uint32_t baud)
{
    switch (baud) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 500000: return B500000;
    case 921600: return B921600;
    case 1000000: return B1000000;
    // B0 marks an unlisted rate, e.g. 14400, which Configure then refuses.
    default: return B0;
    }
}

// A termios file descriptor: non-blocking, raw, queue counts from FIONREAD and TIOCOUTQ.
// TIOCOUTQ counts what the kernel has not yet sent; on a pseudo-terminal it is always 0.
class PosixSerialDevice final : public SerialDevice {
public:
    ~PosixSerialDevice() override { Close(); }

    bool Open(int portNumber) override
    {
        // A second Open on the same object is refused without touching the descriptor already
        // held.
        if (open_) {
            failure_ = SerialFailure::Busy;
            return fail("the port is already open");
        }
        path_ = serialDevicePath(portNumber);
        int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            int e = errno;
            reason_ = std::strerror(e);
            if (e == EACCES || e == EPERM) {
                failure_ = SerialFailure::Permission;
                return fail(path_ + ": permission denied (is the user in the dialout group?)");
            }
            if (e == EBUSY) {
                failure_ = SerialFailure::Busy;
                return fail(path_ + ": the port is in use by another program");
            }
            // These three errno values count as Missing and any other as Other, with strerror's
            // text kept in reason_ for LastReason.
            failure_ = e == ENOENT || e == ENODEV || e == ENXIO ? SerialFailure::Missing : SerialFailure::Other;
            return fail(path_ + ": " + reason_);
        }
        // Rejects paths that open but are not terminals, such as regular files; there is no errno
        // for this, so the reason is set by hand.
        if (!isatty(fd)) {
            ::close(fd);
            failure_ = SerialFailure::Other;
            reason_ = "not a serial device";
            return fail(path_ + ": " + reason_);
        }
        // Another program of ours holding the port has the lock; a second open is refused.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            failure_ = SerialFailure::Busy;
            reason_ = std::strerror(EBUSY);
            return fail(path_ + ": the port is in use by another program");
        }
        // Success clears the lost flag and every failure field, so LastError, LastFailure and
        // LastReason report nothing after a working open.
        fd_ = fd;
        open_ = true;
        lost_ = false;
        lastError_.clear();
        failure_ = SerialFailure::None;
        reason_.clear();
        return true;
    }

    bool SetupQueues(uint32_t, uint32_t) override
    {
        // The kernel sizes its own queues; only the purge is done here.
        if (!usable())
            return false;
        // TCIOFLUSH discards both unread input and unsent output.
        if (::tcflush(fd_, TCIOFLUSH) != 0)
            return failErrno("purge");
        return true;
    }

    bool Configure(const SerialLine& line) override
    {
        if (!usable())
            return false;
        speed_t speed = speedFor(line.baud);
        if (speed == B0)
            return fail(path_ + ": baud rate " + std::to_string(line.baud) + " is not supported");
        termios t{};
        if (::tcgetattr(fd_, &t) != 0)
            return failErrno("read line settings");
        ::cfmakeraw(&t);
        // cfmakeraw turns off line editing, echo and character translation; CLOCAL ignores the
        // modem-status lines and CREAD enables the receiver. The masked bits are then cleared so
        // that only what the SerialLine asks for is set below.
        t.c_cflag |= CREAD | CLOCAL;
        t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL);
#ifdef CMSPAR
        t.c_cflag &= ~CMSPAR;
#endif
        switch (line.dataBits) {
        case 5: t.c_cflag |= CS5; break;
        case 6: t.c_cflag |= CS6; break;
        case 7: t.c_cflag |= CS7; break;
        case 8: t.c_cflag |= CS8; break;
        default: return fail(path_ + ": " + std::to_string(line.dataBits) + " data bits are not supported");
        }
        switch (line.parity) {
        case Parity::None: break;
        case Parity::Even: t.c_cflag |= PARENB; break;
        case Parity::Odd: t.c_cflag |= PARENB | PARODD; break;
#ifdef CMSPAR
        case Parity::Mark: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
        case Parity::Space: t.c_cflag |= PARENB | CMSPAR; break;
#else
        case Parity::Mark:
        case Parity::Space: return fail(path_ + ": mark and space parity are not supported");
#endif
        }
        // termios knows one or two stop bits; one and a half becomes two.
        if (line.stopBits != StopBits::One)
            t.c_cflag |= CSTOPB;
        if (line.ctsFlowControl)
            t.c_cflag |= CRTSCTS;
        t.c_iflag &= ~(IXON | IXOFF | IXANY);
        if (line.xonXoff)
            t.c_iflag |= IXON | IXOFF;
        // With VMIN and VTIME both 0 and O_NONBLOCK set, read returns at once with whatever is
        // queued, possibly nothing.
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        ::cfsetispeed(&t, speed);
        ::cfsetospeed(&t, speed);
        if (::tcsetattr(fd_, TCSANOW, &t) != 0)
            return failErrno("set line settings");
        // Pseudo-terminals have no modem lines; their refusal is not an error.
        int dtr = TIOCM_DTR;
        int rts = TIOCM_RTS;
        ::ioctl(fd_, line.dtrOn ? TIOCMBIS : TIOCMBIC, &dtr);
        ::ioctl(fd_, line.rtsOn ? TIOCMBIS : TIOCMBIC, &rts);
        return true;
    }

    void Close() override
    {
        release();
        open_ = false;
        lost_ = false;
    }

    [[nodiscard]] bool IsOpen() const override { return open_; }

    bool QueueCounts(SerialQueueCounts& counts) override
    {
        // Zeroed first, so a caller that ignores the false result still sees empty queues.
        counts = {};
        if (!usable())
            return false;
        int in = 0;
        int out = 0;
        // A failing query is treated as a lost device, not as a one-off error.
        if (::ioctl(fd_, FIONREAD, &in) != 0 || ::ioctl(fd_, TIOCOUTQ, &out) != 0) {
            lose("status query");
            return false;
        }
        // Negative counts are clamped to 0 before the conversion to size_t.
        counts.input = size_t(in < 0 ? 0 : in);
        counts.output = size_t(out < 0 ? 0 : out);
        return true;
    }

    long Read(uint8_t* buffer, size_t maximum) override
    {
        if (!usable())
            return -1;
        if (maximum == 0)
            return 0;
        for (;;) {
            ssize_t n = ::read(fd_, buffer, maximum);
            if (n >= 0)
                return long(n);
            if (errno == EINTR)
                continue;
            // An empty non-blocking queue is not an error: the caller gets 0 bytes.
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return 0;
            lose("read");
            return -1;
        }
    }

    long Write(const uint8_t* bytes, size_t count) override
    {
        if (!usable())
            return -1;
        size_t done = 0;
        // Loops until every byte is accepted or the kernel queue fills. For example, writing 100
        // bytes when only 60 fit returns 60.
        while (done < count) {
            ssize_t n = ::write(fd_, bytes + done, count - done);
            if (n > 0) {
                done += size_t(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                lose("write");
                // Bytes already accepted are still reported although the device is now lost; the
                // next call returns -1.
                return done ? long(done) : -1;
            }
            break; // the kernel's queue is full: a short write
        }
        return long(done);
    }

    [[nodiscard]] std::string LastError() const override { return lastError_; }
    [[nodiscard]] SerialFailure LastFailure() const override { return failure_; }
    [[nodiscard]] std::string LastReason() const override { return reason_; }

private:
    // Every transfer and setup call starts here; a lost device fails without a system call and
    // without changing LastError.
    [[nodiscard]] bool usable() const { return open_ && !lost_ && fd_ >= 0; }

    bool fail(const std::string& text)
    {
        lastError_ = text;
        return false;
    }

    bool failErrno(const char* what) { return fail(path_ + ": " + what + ": " + std::strerror(errno)); }

    // The device went away or broke: let it go now; later calls fail without asking the system.
    void lose(const char* what)
    {
        failErrno(what);
        lost_ = true;
        release();
    }

    // Idempotent: fd_ is -1 after the first call, so Close after lose, or the destructor after
    // Close, does nothing more.
    void release()
    {
        if (fd_ < 0)
            return;
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }

    std::string path_;
    std::string lastError_;
    std::string reason_;
    SerialFailure failure_ = SerialFailure::None;
    int fd_ = -1;
    bool open_ = false;
    bool lost_ = false;
};

} // namespace

namespace {
// A function-local static, so the installed maker exists whenever createSerialDevice is first
// called.
std::function<std::unique_ptr<SerialDevice>()>& maker()
{
    static std::function<std::unique_ptr<SerialDevice>()> installed;
    return installed;
}
} // namespace

std::unique_ptr<SerialDevice> createSerialDevice()
{
    if (maker())
        return maker()();
    return createSystemSerialDevice();
}

std::unique_ptr<SerialDevice> createSystemSerialDevice() { return std::make_unique<PosixSerialDevice>(); }

// Installing an empty function makes createSerialDevice return the system device again.
void setSerialDeviceMaker(std::function<std::unique_ptr<SerialDevice>()> make) { maker() = std::move(make); }

} // namespace platform
