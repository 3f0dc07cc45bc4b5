// The serial port on the system's device: a pseudo-terminal stands in for the cable.
#include "clone/cmcComm.h"
#include "platform/Clock.h"
#include "platform/SerialDevice.h"
#include "platform/SettingsStore.h"
#include "platform/Timers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

class PtyCommTest : public ::testing::Test {
protected:
    PtyCommTest() : timers_(clock_)
    {
        platform::setClock(&clock_);
        platform::setTimers(&timers_);
        // The master end is nonblocking, so ReadMaster can drain it without hanging when no byte
        // is waiting.
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0)
            path_ = ::ptsname(master_);
        // Registers the slave terminal as COM7, so that Open(7, …) and serialDevicePath(7) reach
        // it. If the terminal could not be made, path_ stays empty and the tests stop at their
        // first assertion.
        platform::SettingsStore(platform::SettingsStore::Scope::User).writeString("Ports", "COM7", path_);
    }
    ~PtyCommTest() override
    {
        if (master_ >= 0)
            ::close(master_);
        platform::setTimers(nullptr);
        platform::setClock(nullptr);
    }

    // Reads until read returns 0 or -1; on a nonblocking descriptor -1 means nothing more is
    // waiting for now.
    std::vector<uint8_t> ReadMaster()
    {
        std::vector<uint8_t> out;
        uint8_t buf[4096];
        for (ssize_t n; (n = ::read(master_, buf, sizeof buf)) > 0;)
            out.insert(out.end(), buf, buf + n);
        return out;
    }

    platform::ManualClock clock_{1000};
    platform::ManualTimerService timers_;
    int master_ = -1;
    std::string path_;
};

} // namespace

TEST_F(PtyCommTest, RawLineBothWaysAndOneUserAtATime)
{
    ASSERT_FALSE(path_.empty());
    cmcComm comm;
    // Open must leave the line raw, with 8 data bits, no parity, one stop bit, no hardware or
    // software flow control and 921600 baud. The checks below read this back through a second
    // descriptor.
    ASSERT_TRUE(comm.Open(7, "921600,N,8,1")) << comm.LastError();

    int probe = ::open(path_.c_str(), O_RDWR | O_NOCTTY);
    termios t{};
    ASSERT_EQ(::tcgetattr(probe, &t), 0);
    ::close(probe);
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u);
    EXPECT_EQ(::cfgetospeed(&t), speed_t(B921600));

    cmcComm other;
    // A second cmcComm on the same port is refused while the first holds it, and the error says
    // the port is in use.
    EXPECT_FALSE(other.Open(7, "921600,N,8,1"));
    EXPECT_NE(other.LastError().find("in use"), std::string::npos) << other.LastError();

    std::vector<uint8_t> data(3000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 31);
    // The output goes out as timers fire, so the master sees it only as the manual clock moves.
    // Ten steps of 10 ms drain all 3000 bytes, leaving nothing pending.
    comm.Write(data.data(), data.size());
    std::vector<uint8_t> got;
    for (int i = 0; i < 10; ++i) {
        timers_.advance(10);
        auto part = ReadMaster();
        got.insert(got.end(), part.begin(), part.end());
    }
    EXPECT_EQ(got, data);
    EXPECT_EQ(comm.PendingCount(), 0u);

    uint8_t none[8];
    EXPECT_EQ(comm.Read(none, sizeof none), 0u);
    const uint8_t answer[] = {0xFE, 0xFE, 0xEF, 0xEE, 0xE6, 0x00, 0xFD, 0x0A, 0x0D, 0x11};
    ASSERT_EQ(::write(master_, answer, sizeof answer), ssize_t(sizeof answer));
    // The terminal layer hands bytes over from a kernel worker: wait for them, boundedly.
    for (int i = 0; i < 200 && comm.InputCount() < sizeof answer; ++i)
        ::usleep(10000);
    EXPECT_EQ(comm.InputCount(), sizeof answer);
    uint8_t in[64] = {};
    ASSERT_EQ(comm.Read(in, sizeof in), sizeof answer);
    EXPECT_TRUE(std::equal(answer, answer + sizeof answer, in));
}

TEST_F(PtyCommTest, HangUpFailsTheNextWriteOnceAndCloseRecovers)
{
    cmcComm comm;
    ASSERT_TRUE(comm.Open(7, "921600,N,8,1"));
    ::close(master_);
    master_ = -1;
    const uint8_t frame[] = {0xFE, 0xFE, 0xEE, 0xEF, 0xE0, 0x26, 0x99, 0x00, 0x00, 0xFD};
    comm.Write(frame, sizeof frame);
    timers_.advance(1);
    // The failure shows only once the pending write runs on the next timer tick. After the
    // hang-up, reads return nothing.
    EXPECT_TRUE(comm.WriteFailed());
    EXPECT_FALSE(comm.LastError().empty());
    uint8_t in[8];
    EXPECT_EQ(comm.Read(in, sizeof in), 0u);
    EXPECT_EQ(comm.InputCount(), 0u);
    // Close clears the failure flag and throws away pending output, so the port can be opened
    // again.
    comm.Close();
    EXPECT_FALSE(comm.WriteFailed());
    EXPECT_EQ(comm.PendingCount(), 0u);
}

TEST_F(PtyCommTest, PortNumbersNameDevices)
{
    EXPECT_EQ(platform::serialDevicePath(7), path_);
    // Port 3 is expected to name /dev/ttyUSB2.
    EXPECT_EQ(platform::serialDevicePath(3), "/dev/ttyUSB2");
    platform::SettingsStore(platform::SettingsStore::Scope::User).writeString("Ports", "COM8", "/nonexistent/ttyX");
    cmcComm comm;
    // Opening a missing device fails, leaves the port closed, and names the path in the error.
    EXPECT_FALSE(comm.Open(8, "921600,N,8,1"));
    EXPECT_FALSE(comm.IsOpen());
    EXPECT_NE(comm.LastError().find("/nonexistent/ttyX"), std::string::npos);
}
