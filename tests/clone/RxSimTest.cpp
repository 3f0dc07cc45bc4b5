// End to end: the clone driver on a real pseudo-terminal against pelrun-rxsim.
#include "clone/indCloneDrv.h"
#include "platform/SerialDevice.h"
#include "platform/SettingsStore.h"
#include "tests/clone/Simulator.h"
#include "tests/support/TempSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace std::chrono_literals;

namespace {

// The port number the fixture's driver and each simulator share, and the COM5 key rewritten when a
// simulator restarts.
constexpr int kPort = 5;

// One run of the simulator as COM 5.
class Simulator : public clonetest::Simulator {
public:
    explicit Simulator(const QStringList& extra) : clonetest::Simulator(kPort, extra) {}
};

class RxSimTest : public ::testing::Test {
protected:
    RxSimTest()
    {
        drv_.SetModelWords(0x2699, 0);
        drv_.SetPort(kPort, "921600,N,8,1");
        drv_.SetAppendFrameCount(true);
        drv_.SetDataBytesPerFrame(32);
        drv_.SetEndAnswerTimeout(10000ms);
        drv_.SetAddress32(true);
        drv_.SetReadChunk(4096);
    }

    // A static callback, so the driver gets it with a context pointer. It copies the code, first
    // identifier, information bytes and image out of the result, so they can be checked after the
    // driver moves on.
    static void Done(void* context, cmcCloneResult* r)
    {
        auto* self = static_cast<RxSimTest*>(context);
        self->done_ = true;
        self->code_ = r->code;
        self->id1_ = r->id1;
        self->info_.assign(r->info.Data(), r->info.Data() + r->info.Count());
        self->image_.assign(r->image.Data(), r->image.Data() + r->image.GetSize());
    }

    // Runs the event loop until the operation ends; never longer than the limit.
    int Wait(int limitMs = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (!done_ && t.elapsed() < limitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_TRUE(done_) << "the operation did not end";
        done_ = false;
        return code_;
    }

    int Info()
    {
        // Each start sets the 200 ms settle delay again before the driver begins.
        drv_.SetSettleDelay(200ms);
        EXPECT_TRUE(drv_.StartInfo(&Done, this));
        return Wait();
    }
    int Read(const cmcCloneRange* ranges, int32_t size)
    {
        drv_.SetSettleDelay(200ms);
        drv_.SetImageSize(size);
        EXPECT_TRUE(drv_.StartRead(ranges, &Done, this));
        return Wait();
    }
    // The packed bytes are the ranges' contents laid end to end in range order, not at their
    // addresses; the image size equals their total length.
    int Write(const std::vector<uint8_t>& packed, const cmcCloneRange* ranges)
    {
        cmcEeprom image;
        image.SetSize(int32_t(packed.size()));
        image.Write(0, packed.data(), int32_t(packed.size()));
        drv_.SetSettleDelay(200ms);
        drv_.SetImageSize(int32_t(packed.size()));
        EXPECT_TRUE(drv_.StartWrite(image, ranges, &Done, this));
        return Wait();
    }

    indCloneDrv drv_;
    bool done_ = false;
    int code_ = -1;
    uint32_t id1_ = 0;
    std::vector<uint8_t> info_;
    std::vector<uint8_t> image_;
};

} // namespace

TEST_F(RxSimTest, InformationReadAndWriteSurviveARestart)
{
    std::filesystem::remove(Simulator::Memory().toStdString());
    // The ranges hold 256, 40 and 16 bytes. The terminating {1, 0} has first greater than last.
    const cmcCloneRange ranges[] = {{0x0100, 0x01FF}, {0x7800, 0x7827}, {0x7730, 0x773F}, {1, 0}};
    std::vector<uint8_t> packed(0x100 + 0x28);
    for (size_t i = 0; i < packed.size(); ++i)
        packed[i] = uint8_t(i * 13 + 5);
    const char signature[] = "FerxCloneFormat3";
    // 256 + 40 pattern bytes, then the 16 signature bytes for the last range, 312 in all.
    packed.insert(packed.end(), signature, signature + 16);
    {
        Simulator sim({"--destination", "2", "--fcc-inhibit", "--firmware", "1.05", "--table-id", "TBLA", "--comment",
                       "Bench unit"});
        ASSERT_FALSE(sim.Path().empty()) << sim.Log().toStdString();
        EXPECT_EQ(platform::serialDevicePath(kPort), sim.Path());

        ASSERT_EQ(Info(), 0) << sim.Log().toStdString();
        EXPECT_EQ(id1_, 0x2699u);
        // 27 bytes as they are, then the 32 voice track ends as 128 hex characters.
        ASSERT_EQ(info_.size(), 155u);
        // The comment from the options is padded with spaces to 16 characters.
        EXPECT_EQ(std::string(info_.begin(), info_.begin() + 16), "Bench unit      ");
        EXPECT_EQ(info_[16], 2);
        EXPECT_EQ(info_[18], 2);
        EXPECT_EQ(std::string(info_.begin() + 19, info_.begin() + 27), "TBLA1.05");
        EXPECT_EQ(std::string(info_.begin() + 27, info_.end()), std::string(128, 'F'));

        ASSERT_EQ(Write(packed, ranges), 0) << sim.Log().toStdString();
    }
    // With no options it starts from the memory the first run left, so reading back the written
    // ranges shows what was kept.
    Simulator again({});
    ASSERT_FALSE(again.Path().empty());
    // The new terminal may have another name; say it here rather than trust a settings cache.
    platform::SettingsStore(platform::SettingsStore::Scope::User).writeString("Ports", "COM5", again.Path());
    // Reads the same ranges, so the image comes back packed in the same order and must match byte
    // for byte.
    ASSERT_EQ(Read(ranges, int32_t(packed.size())), 0) << again.Log().toStdString();
    EXPECT_EQ(image_, packed);
}

TEST_F(RxSimTest, BadChecksumEndsTheReadWithIllegalData)
{
    // The simulator spoils the checksum at its second fault point, and the driver ends the read
    // with code 6.
    Simulator sim({"--reset", "--fault", "bad-checksum", "--fault-at", "2"});
    ASSERT_FALSE(sim.Path().empty());
    const cmcCloneRange ranges[] = {{0x0000, 0x00FF}, {1, 0}};
    EXPECT_EQ(Read(ranges, 0x100), 6);
}

TEST_F(RxSimTest, HangUpDuringAWriteEndsItAsCannotClone)
{
    // The simulator hangs up partway through a 4096-byte write. The driver ends with code 17 and
    // must not stay busy afterwards.
    Simulator sim({"--reset", "--fault", "hangup", "--fault-at", "3"});
    ASSERT_FALSE(sim.Path().empty());
    const cmcCloneRange ranges[] = {{0x0000, 0x0FFF}, {1, 0}};
    EXPECT_EQ(Write(std::vector<uint8_t>(0x1000, 0x5A), ranges), 17);
    EXPECT_FALSE(drv_.IsBusy());
}

TEST_F(RxSimTest, ClonedMapGoesOutAndInAsACloneDataFile)
{
    QString icf = QString::fromStdString(testsupport::TempRoot()) + "/rxsim.icf";
    const cmcCloneRange ranges[] = {{0x0200, 0x023F}, {1, 0}};
    std::vector<uint8_t> packed(0x40);
    for (size_t i = 0; i < packed.size(); ++i)
        packed[i] = uint8_t(0xA0 + i);
    {
        // After the write this simulator saves its memory to the file, which the next run loads in
        // place of its own.
        Simulator sim({"--reset", "--save-icf", icf});
        ASSERT_FALSE(sim.Path().empty());
        ASSERT_EQ(Write(packed, ranges), 0) << sim.Log().toStdString();
    }
    Simulator sim({"--reset", "--load-icf", icf});
    ASSERT_FALSE(sim.Path().empty()) << sim.Log().toStdString();
    // The second simulator may have another terminal name, so COM5 is pointed at it before the
    // read.
    platform::SettingsStore(platform::SettingsStore::Scope::User).writeString("Ports", "COM5", sim.Path());
    ASSERT_EQ(Read(ranges, 0x40), 0);
    EXPECT_EQ(image_, packed);
}
