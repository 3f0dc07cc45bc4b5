/*
 * Checks cmcComm on a scripted device driven by the manual clock and timer service. ParseSettings
 * turns a "baud,parity,data,stop" text into a raw serial line, and SplitField splits text by field
 * while honouring the current text encoding's double-byte characters. Open configures the device,
 * Write queues bytes that a timer later hands to the device in chunks, and Read returns only what
 * has already arrived. The fixture installs the clock and timers before building cmcComm and
 * destroys it before removing them, so no flush timer outlives its services.
 */
#include "clone/cmcComm.h"
#include "platform/Clock.h"
#include "platform/TextCodec.h"
#include "platform/Timers.h"
#include "tests/clone/ScriptedDevice.h"

#include <gtest/gtest.h>

using clonetest::ScriptedDevice;

namespace {

class CommTest : public ::testing::Test {
protected:
    CommTest() : timers_(clock_)
    {
        platform::setClock(&clock_);
        platform::setTimers(&timers_);
        auto device = std::make_unique<ScriptedDevice>();
        device_ = device.get();
        comm_ = std::make_unique<cmcComm>(std::move(device));
    }
    ~CommTest() override
    {
        comm_.reset();
        platform::setTimers(nullptr);
        platform::setClock(nullptr);
    }
    platform::ManualClock clock_{5000};
    platform::ManualTimerService timers_;
    ScriptedDevice* device_ = nullptr;
    std::unique_ptr<cmcComm> comm_;
};

struct SettingsCase {
    const char* text;
    uint32_t baud;
    platform::Parity parity;
    int dataBits;
    platform::StopBits stopBits;
};

} // namespace

TEST(CommSettings, SettingsTextAsTheLineAsksForIt)
{
    using platform::Parity;
    using platform::StopBits;
    // Out-of-range data bits end up at 8 or 4, and a missing data field gives 4. Only the exact
    // text "1.5" selects one-and-a-half stop bits, and a non-numeric or empty baud becomes 0.
    // Parity letters are accepted in either case.
    const SettingsCase cases[] = {
        {"9600,n,8,1", 9600, Parity::None, 8, StopBits::One},
        {"921600,N,8,1", 921600, Parity::None, 8, StopBits::One},
        {"9600,N,9,1", 9600, Parity::None, 8, StopBits::One},
        {"9600,N,3,1", 9600, Parity::None, 4, StopBits::One},
        {"9600,N,8,1.5", 9600, Parity::None, 8, StopBits::OneAndHalf},
        {"9600,N,8,2", 9600, Parity::None, 8, StopBits::Two},
        {"9600,N,8,1.50", 9600, Parity::None, 8, StopBits::One},
        {"9600,N,8,", 9600, Parity::None, 8, StopBits::One},
        {"9600,E,7,2", 9600, Parity::Even, 7, StopBits::Two},
        {"19200", 19200, Parity::None, 4, StopBits::One},
        {"", 0, Parity::None, 4, StopBits::One},
        {"fast,N,8,1", 0, Parity::None, 8, StopBits::One},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        platform::SerialLine line = cmcComm::ParseSettings(c.text);
        EXPECT_EQ(line.baud, c.baud);
        EXPECT_EQ(line.parity, c.parity);
        EXPECT_EQ(line.dataBits, c.dataBits);
        EXPECT_EQ(line.stopBits, c.stopBits);
        // The line is always raw: no flow control, DTR off, RTS on.
        EXPECT_FALSE(line.ctsFlowControl || line.dsrFlowControl || line.xonXoff || line.dtrOn);
        EXPECT_TRUE(line.rtsOn);
    }
}

TEST(CommSettings, SplitFieldCountsFieldsAndSkipsDoubleByteTrails)
{
    // Index 1 of "a,,c" is an empty field, and asking past the last field gives nullopt rather
    // than an empty string.
    EXPECT_EQ(cmcComm::SplitField("a,,c", ',', 0), "a");
    EXPECT_EQ(cmcComm::SplitField("a,,c", ',', 1), "");
    EXPECT_EQ(cmcComm::SplitField("a,,c", ',', 2), "c");
    EXPECT_EQ(cmcComm::SplitField("a,,c", ',', 3), std::nullopt);
    EXPECT_EQ(cmcComm::SplitField("", ',', 0), "");

    // 0x83 0x5C is one Shift-JIS character whose second byte is a backslash.
    const std::string text = "\x83\x5C\\b";
    EXPECT_EQ(cmcComm::SplitField(text, '\\', 0), "\x83");
    platform::setTextEncoding(platform::TextEncoding::ShiftJis);
    EXPECT_EQ(cmcComm::SplitField(text, '\\', 0), "\x83\x5C");
    EXPECT_EQ(cmcComm::SplitField(text, '\\', 1), "b");
    // The text encoding is a platform-wide setting, so it is set back to Windows-1252 before later
    // tests run.
    platform::setTextEncoding(platform::TextEncoding::Windows1252);
}

TEST_F(CommTest, OpenRefusesAnOpenPortAndKeepsItUsable)
{
    ASSERT_TRUE(comm_->Open(3, "921600,N,8,1"));
    EXPECT_EQ(device_->lastPort, 3);
    EXPECT_EQ(device_->line.baud, 921600u);
    // A second Open fails and leaves port 3 open and usable; a 3-byte write still reaches the
    // device after one timer tick.
    EXPECT_FALSE(comm_->Open(4, "9600,N,8,1"));
    EXPECT_TRUE(comm_->IsOpen());
    EXPECT_EQ(comm_->PortNumber(), 3);
    const uint8_t bytes[] = {1, 2, 3};
    comm_->Write(bytes, 3);
    timers_.advance(1);
    EXPECT_EQ(device_->writes, std::vector<size_t>{3});
}

TEST_F(CommTest, FailedOpenSteps)
{
    // Failing at the device open leaves nothing open.
    device_->failOpen = true;
    EXPECT_FALSE(comm_->Open(1, "9600,N,8,1"));
    EXPECT_FALSE(comm_->IsOpen());

    device_->failOpen = false;
    // Baud 0 fails at the line configuration, which closes the port again.
    EXPECT_FALSE(comm_->Open(1, ""));
    EXPECT_FALSE(comm_->IsOpen());
    EXPECT_FALSE(device_->open);

    // A failed queue set-up leaves the port open for the driver to close.
    device_->failSetup = true;
    EXPECT_FALSE(comm_->Open(1, "9600,N,8,1"));
    EXPECT_TRUE(comm_->IsOpen());
    comm_->Close();
    EXPECT_FALSE(device_->open);
}

// Before Open, writes are dropped and delivered bytes are neither read nor counted.
TEST_F(CommTest, ClosedPortIgnoresWritesAndReadsNothing)
{
    const uint8_t bytes[] = {1, 2, 3};
    comm_->Write(bytes, 3);
    timers_.advance(20);
    EXPECT_TRUE(device_->writes.empty());
    uint8_t buffer[8];
    device_->Deliver({9, 9});
    EXPECT_EQ(comm_->Read(buffer, sizeof buffer), 0u);
    EXPECT_EQ(comm_->PendingCount(), 0u);
}

TEST_F(CommTest, WritesLeaveInChunksOnlyWhenTheDeviceQueueIsEmpty)
{
    ASSERT_TRUE(comm_->Open(1, "921600,N,8,1"));
    std::vector<uint8_t> data(3000, 0x55);
    // 3000 bytes leave as 1024, 1024 and 952. PendingCount adds the device's output queue to the
    // bytes still held, giving 1024 + 1976 after the first chunk.
    comm_->Write(data.data(), data.size());
    EXPECT_EQ(comm_->PendingCount(), 3000u);
    timers_.advance(1); // a zero delay counts as 1 ms
    ASSERT_EQ(device_->writes, std::vector<size_t>{1024});
    device_->outputQueue = 1024;
    EXPECT_EQ(comm_->OutputCount(), 1024u);
    EXPECT_EQ(comm_->PendingCount(), 1024u + 1976u);
    timers_.advance(30); // the device is still sending: nothing more goes
    EXPECT_EQ(device_->writes.size(), 1u);
    // Once the device's queue reads empty, the next chunk goes out within 10 ms of timer time.
    device_->outputQueue = 0;
    timers_.advance(10);
    EXPECT_EQ(device_->writes, (std::vector<size_t>{1024, 1024}));
    timers_.advance(10);
    EXPECT_EQ(device_->writes, (std::vector<size_t>{1024, 1024, 952}));
    EXPECT_EQ(comm_->PendingCount(), 0u);
    timers_.advance(50);
    EXPECT_EQ(device_->writes.size(), 3u);
}

TEST_F(CommTest, ShortWriteSetsTheFlagUntilClose)
{
    ASSERT_TRUE(comm_->Open(1, "921600,N,8,1"));
    // With the device accepting only 10 of 100 bytes, WriteFailed is set and the flush timer
    // stops; PendingCount stays at 100. Close clears both the flag and the pending bytes.
    device_->acceptLimit = 10;
    std::vector<uint8_t> data(100, 1);
    comm_->Write(data.data(), data.size());
    timers_.advance(1);
    EXPECT_TRUE(comm_->WriteFailed());
    timers_.advance(50); // the flush has stopped
    EXPECT_EQ(device_->writes.size(), 1u);
    EXPECT_EQ(comm_->PendingCount(), 100u);
    comm_->Close();
    EXPECT_FALSE(comm_->WriteFailed());
    EXPECT_EQ(comm_->PendingCount(), 0u);
}

TEST_F(CommTest, ReadTakesWhatHasArrivedWithoutWaiting)
{
    ASSERT_TRUE(comm_->Open(1, "921600,N,8,1"));
    uint8_t buffer[4] = {};
    EXPECT_EQ(comm_->Read(buffer, sizeof buffer), 0u);
    device_->Deliver({1, 2, 3, 4, 5, 6});
    EXPECT_EQ(comm_->InputCount(), 6u);
    // Read copies at most the buffer size: 4 of the 6 arrived bytes, then the remaining 2 on the
    // next call.
    EXPECT_EQ(comm_->Read(buffer, sizeof buffer), 4u);
    EXPECT_EQ(buffer[3], 4);
    EXPECT_EQ(comm_->Read(buffer, sizeof buffer), 2u);
    EXPECT_EQ(buffer[0], 5);
}
