/*
 * Tests indCloneDrv with a ScriptedDevice as its port and a FakeReceiver answering its frames, all
 * driven by a manual clock and timer service so every delay is counted in exact milliseconds. The
 * fixture configures the driver as before each operation. Run advances time one millisecond per
 * step while logging state changes, and Done copies the result when the completion callback fires.
 * Cases cover the information exchange, reads and writes of address ranges, the code each failure
 * ends with, time-outs, start scripts, aborts and chaining the next operation from the callback.
 */
#include "clone/indCloneDrv.h"
#include "platform/Clock.h"
#include "platform/Timers.h"
#include "tests/clone/FakeReceiver.h"
#include "tests/clone/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <functional>

using namespace clonetest;
using namespace std::chrono_literals;

namespace {

constexpr uint32_t kStart = 10000;

class CloneDrvTest : public ::testing::Test {
protected:
    // The global clock and timers are set before the driver is made. The destructor clears them
    // only after resetting the driver, so the driver never outlives them.
    CloneDrvTest() : timers_(clock_)
    {
        platform::setClock(&clock_);
        platform::setTimers(&timers_);
        auto device = std::make_unique<ScriptedDevice>();
        // The driver owns the device after the move, and device_ stays valid as long as drv_
        // exists.
        device_ = device.get();
        drv_ = std::make_unique<indCloneDrv>(std::move(device));
        // As the clone manager sets it before every operation.
        drv_->SetModelWords(0x2699, 0);
        drv_->SetPort(1, "921600,N,8,1");
        drv_->SetSettleDelay(200ms);
        drv_->SetAppendFrameCount(true);
        drv_->SetDataBytesPerFrame(32);
        drv_->SetEndAnswerTimeout(10000ms);
        drv_->SetAddress32(true);
        drv_->SetReadChunk(4096);
        receiver_ = std::make_unique<FakeReceiver>(*device_);
    }
    ~CloneDrvTest() override
    {
        drv_.reset();
        platform::setTimers(nullptr);
        platform::setClock(nullptr);
    }

    // Static completion callback whose context is the fixture. Besides the result fields, it
    // records whether the port was still open and the driver still busy at that moment.
    static void Done(void* context, cmcCloneResult* r)
    {
        auto* self = static_cast<CloneDrvTest*>(context);
        ++self->calls_;
        self->code_ = r->code;
        self->id1_ = r->id1;
        self->id2_ = r->id2;
        self->info_.assign(r->info.Data(), r->info.Data() + r->info.Count());
        self->image_.assign(r->image.Data(), r->image.Data() + r->image.GetSize());
        self->openAtCallback_ = self->device_->open;
        self->busyAtCallback_ = self->drv_->IsBusy();
        self->doneAt_ = platform::clock().tickMs();
        // then_ is cleared before it runs, so a start made from inside it cannot trigger it a
        // second time.
        if (self->then_)
            std::exchange(self->then_, nullptr)();
    }

    // Runs until the completion callback, then a while longer to see that nothing follows.
    void Run(int limitMs = 30000, int expectCalls = 1)
    {
        // Advances one millisecond per step and stops once the expected number of callbacks has
        // come. A state is logged only when it differs from the last one, so states_ is the
        // sequence of distinct states.
        for (int i = 0; i < limitMs && calls_ < expectCalls; ++i) {
            timers_.advance(1);
            if (states_.empty() || states_.back() != drv_->GetState())
                states_.push_back(drv_->GetState());
        }
        // 200 ms more after the last callback lets any stray extra callback show up in calls_.
        timers_.advance(200);
        EXPECT_EQ(calls_, expectCalls);
    }

    std::vector<Bytes> HostFrames(uint8_t command) const
    {
        // Byte 4 of a host frame, after the four leading bytes, is the command.
        std::vector<Bytes> out;
        for (const auto& f : device_->frames)
            if (f.bytes.size() > 4 && f.bytes[4] == command)
                out.push_back(f.bytes);
        return out;
    }

    uint32_t FrameTime(uint8_t command) const
    {
        // Returns the time of the first frame with that command, or 0 if none was sent.
        for (const auto& f : device_->frames)
            if (f.bytes.size() > 4 && f.bytes[4] == command)
                return f.time;
        return 0;
    }

    platform::ManualClock clock_{kStart};
    platform::ManualTimerService timers_;
    ScriptedDevice* device_ = nullptr;
    std::unique_ptr<indCloneDrv> drv_;
    std::unique_ptr<FakeReceiver> receiver_;

    int calls_ = 0;
    int code_ = -1;
    uint32_t id1_ = 0;
    uint32_t id2_ = 0;
    Bytes info_;
    Bytes image_;
    bool openAtCallback_ = true;
    bool busyAtCallback_ = true;
    uint32_t doneAt_ = 0;
    std::vector<int> states_;
    std::function<void()> then_;
};

// last is inclusive, so Slice(m, 0, 0x3F) gives 64 bytes.
Bytes Slice(const std::vector<uint8_t>& memory, size_t first, size_t last)
{
    return Bytes(memory.begin() + long(first), memory.begin() + long(last) + 1);
}

} // namespace

TEST_F(CloneDrvTest, InformationExchange)
{
    ASSERT_TRUE(drv_->StartInfo(&Done, this));
    EXPECT_TRUE(drv_->IsBusy());
    Run();
    EXPECT_EQ(code_, 0);
    EXPECT_EQ(id1_, 0x2699u);
    EXPECT_EQ(id2_, 1u);
    EXPECT_EQ(info_, Ascii("INFO"));
    EXPECT_EQ(states_, (std::vector<int>{2, 3, 4, 5, 6, 7, 15, 0}));
    ASSERT_EQ(device_->frames.size(), 1u);
    // E0 carries the words 0x2699 and 0 from SetModelWords between the header and the closing FD.
    EXPECT_EQ(device_->frames[0].bytes, HexBytes("FEFE EE EF E0 2699 0000 FD"));
    // Ticks at 10 and 20 ms, 200 ms settle, open and 100 ms drain, E0 on the next tick.
    EXPECT_EQ(device_->frames[0].time, kStart + 341);
    EXPECT_EQ(device_->line.baud, 921600u);
    // The port is closed and the driver no longer busy already inside the callback, and no timer
    // is left running.
    EXPECT_FALSE(openAtCallback_);
    EXPECT_FALSE(busyAtCallback_);
    EXPECT_EQ(timers_.activeCount(), 0u);
}

TEST_F(CloneDrvTest, ReplySplitAcrossTicksAfterNoise)
{
    // Noise and a stray FD come before the frame, three FE bytes open it, and the rest arrives 15
    // and 32 ms later. The parser must join the pieces into E1 with words 26 99 00 01 and text AB.
    device_->onFrame = [&](const Bytes&) {
        device_->Deliver(HexBytes("00 12 FD 34 FE FE FE EF EE E1 26"));
        device_->Deliver(HexBytes("99 00 01 41"), 15);
        device_->Deliver(HexBytes("42 FD"), 32);
    };
    drv_->StartInfo(&Done, this);
    Run();
    EXPECT_EQ(code_, 0);
    EXPECT_EQ(id1_, 0x2699u);
    EXPECT_EQ(info_, Ascii("AB"));
}

TEST_F(CloneDrvTest, SilenceAfterRequestTimesOutAfterOneSecond)
{
    receiver_->silent = true;
    drv_->StartInfo(&Done, this);
    Run();
    EXPECT_EQ(code_, 5);
    // E0 reaches the device 1 ms after its tick; 1000 ms later the time-out, one tick to finish.
    EXPECT_EQ(doneAt_ - FrameTime(0xE0), 1009u);
    EXPECT_FALSE(openAtCallback_);
}

TEST_F(CloneDrvTest, AnswerJustInsideTheTimeOutIsTaken)
{
    // An answer 995 ms after the request is still under the one-second answer time-out.
    receiver_->delay = 995;
    drv_->StartInfo(&Done, this);
    Run();
    EXPECT_EQ(code_, 0);
}

struct InfoCase {
    const char* name;
    std::function<void(ScriptedDevice&, FakeReceiver&)> setup;
    int code;
};

void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.name; }

class InfoFailure : public CloneDrvTest, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(InfoFailure, EndsWithItsCode)
{
    GetParam().setup(*device_, *receiver_);
    drv_->StartInfo(&Done, this);
    Run();
    EXPECT_EQ(code_, GetParam().code);
    EXPECT_FALSE(device_->open);
}

// A port that cannot open gives 2, and a port that never empties gives 5. Words with a nibble
// above 9 (0x9A), a short answer, another command, an over-long frame or the driver's own E0
// echoed back all give 6.
INSTANTIATE_TEST_SUITE_P(
    CloneDrv, InfoFailure,
    ::testing::Values(
        InfoCase{"PortMissing", [](ScriptedDevice& d, FakeReceiver&) { d.failOpen = true; }, 2},
        // Nothing ever leaves: the operation still ends, once, with the port closed.
        InfoCase{"PortNeverEmpties", [](ScriptedDevice& d, FakeReceiver&) { d.outputQueue = 1; }, 5},
        InfoCase{"WordsNotDecimal", [](ScriptedDevice&, FakeReceiver& r) { r.e1Body = {0x26, 0x9A, 0x00, 0x01}; }, 6},
        InfoCase{"AnswerTooShort", [](ScriptedDevice&, FakeReceiver& r) { r.e1Body = {0x26, 0x99, 0x00}; }, 6},
        InfoCase{"WrongCommand",
                 [](ScriptedDevice& d, FakeReceiver&) {
                     d.onFrame = [&d](const Bytes&) { d.Deliver(ReceiverFrame(0xE4, {0x26, 0x99, 0, 1})); };
                 },
                 6},
        InfoCase{"OverLongFrame",
                 [](ScriptedDevice& d, FakeReceiver&) {
                     d.onFrame = [&d](const Bytes&) { d.Deliver(Cat({{0xFE, 0xFE}, Bytes(600, 0x30), {0xFD}})); };
                 },
                 6},
        InfoCase{"OwnFrameEchoed",
                 [](ScriptedDevice& d, FakeReceiver&) {
                     d.onFrame = [&d](const Bytes& f) { d.Deliver(f); };
                 },
                 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CloneDrvTest, ReadOfTwoRangesIsPacked)
{
    // The list ends at {1, 0}, a range whose first address exceeds its last. Both ranges land back
    // to back in the 88-byte image: 64 bytes from 0x0000, then 24 from 0x7800.
    const cmcCloneRange ranges[] = {{0x0000, 0x003F}, {0x7800, 0x7817}, {1, 0}};
    drv_->SetImageSize(64 + 24);
    ASSERT_TRUE(drv_->StartRead(ranges, &Done, this));
    Run();
    EXPECT_EQ(code_, 0);
    // States 9 and 10 repeat once per range, and 8 follows the last range.
    EXPECT_EQ(states_, (std::vector<int>{2, 3, 4, 5, 9, 10, 9, 10, 8, 15, 0}));
    Bytes expected = Cat({Slice(receiver_->memory, 0, 0x3F), Slice(receiver_->memory, 0x7800, 0x7817)});
    EXPECT_EQ(image_, expected);
    auto requests = HostFrames(0xE2);
    ASSERT_EQ(requests.size(), 3u);
    // A read request gives the first and last address as 16 ASCII hex digits, eight each because
    // SetAddress32 is on. An all-F request closes the read.
    EXPECT_EQ(requests[0], Cat({HexBytes("FEFE EE EF E2 2699 0000"), Ascii("000000000000003F"), {0xFD}}));
    EXPECT_EQ(requests[1], Cat({HexBytes("FEFE EE EF E2 2699 0000"), Ascii("0000780000007817"), {0xFD}}));
    EXPECT_EQ(requests[2], Cat({HexBytes("FEFE EE EF E2 2699 0000"), Ascii("FFFFFFFFFFFFFFFF"), {0xFD}}));
    EXPECT_EQ(drv_->DataByteCount(), 88u);
}

struct ReadCase {
    const char* name;
    std::function<void(FakeReceiver&)> setup;
    int code;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadFailure : public CloneDrvTest, public ::testing::WithParamInterface<ReadCase> {};

// Two ranges of 0x200 bytes (16 frames each) read into an image that holds exactly them.
TEST_P(ReadFailure, EndsWithItsCode)
{
    // 0x200 bytes at 32 data bytes per frame make 16 frames per range, so a full end count is hex
    // 10.
    static const cmcCloneRange ranges[] = {{0x0000, 0x01FF}, {0x1000, 0x11FF}, {1, 0}};
    GetParam().setup(*receiver_);
    drv_->SetImageSize(0x400);
    drv_->StartRead(ranges, &Done, this);
    Run();
    EXPECT_EQ(code_, GetParam().code);
    EXPECT_TRUE(HostFrames(0xE2).size() <= 2u); // no closing request after a failure
    EXPECT_FALSE(device_->open);
}

namespace {
// Bends the data frame with this index of the first range.
ReadCase BendFirst(const char* name, int index, std::function<std::string(const std::string&)> bend, int code)
{
    // The counter is shared by every copy of the lambda through make_shared, so only the first
    // frame with that index is bent. That is the frame in the first range, not the frame with the
    // same index in the second.
    return {name,
            [index, bend, n = std::make_shared<int>(0)](FakeReceiver& r) {
                r.bendData = [index, bend, n](int i, const std::string& t) -> std::optional<std::string> {
                    if (i == index && (*n)++ == 0)
                        return bend(t);
                    return std::nullopt;
                };
            },
            code};
}
std::string Lowercase(std::string t)
{
    for (char& c : t)
        c = char(std::tolower(c));
    return t;
}
} // namespace

// Lowercase hex, an odd length, a wrong count or a wrong checksum ends with 6; a frame that never
// comes ends with 7; an address outside the image or the current range ends with 9. The end text's
// last two characters are the frame count in hex: 0F instead of 10 gives 7, an altered name or a
// third digit gives 6, and silence gives 5.
INSTANTIATE_TEST_SUITE_P(
    CloneDrv, ReadFailure,
    ::testing::Values(
        BendFirst("LowercaseHex", 3, Lowercase, 6),
        BendFirst("OddLength", 3, [](const std::string& t) { return t + "0"; }, 6),
        BendFirst("CountDisagrees", 3, [](const std::string& t) { return t.substr(0, t.size() - 4) + "00"; }, 6),
        BendFirst("BadChecksum", 3,
                  [](const std::string& t) { return t.substr(0, t.size() - 2) + (t.substr(t.size() - 2) == "00" ? "01" : "00"); },
                  6),
        BendFirst("MissingFrame", 5, [](const std::string&) { return std::string(); }, 7),
        BendFirst("OutsideTheImage", 0, [](const std::string&) { return DataText(0x1200, Bytes(32, 1)); }, 9),
        // Claims bytes of the second range while the first is read: they would overwrite it.
        BendFirst("OutsideTheRange", 0, [](const std::string&) { return DataText(0x1000, Bytes(32, 1)); }, 9),
        ReadCase{"EndCountWrong",
                 [](FakeReceiver& r) { r.bendEnd = [](int) { return std::optional<std::string>("Ferx Inc.0F"); }; }, 7},
        ReadCase{"EndNameWrong",
                 [](FakeReceiver& r) { r.bendEnd = [](int) { return std::optional<std::string>("Frex Inc.10"); }; }, 6},
        ReadCase{"EndTooLong",
                 [](FakeReceiver& r) { r.bendEnd = [](int) { return std::optional<std::string>("Ferx Inc.100"); }; }, 6},
        ReadCase{"MissingFrameCountedRight",
                 [](FakeReceiver& r) {
                     // Frame 2 is dropped in every range, and the end count 0F matches the 15
                     // frames that did arrive. The gap itself is therefore reported, as 8 rather
                     // than the 7 of a wrong count.
                     r.bendData = [](int i, const std::string&) -> std::optional<std::string> {
                         return i == 2 ? std::optional<std::string>("") : std::nullopt;
                     };
                     r.bendEnd = [](int) { return std::optional<std::string>("Ferx Inc.0F"); }; // 15 frames arrive
                 },
                 8},
        ReadCase{"Silent", [](FakeReceiver& r) { r.silent = true; }, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CloneDrvTest, DataOutsideTheRangeStoresNothing)
{
    const cmcCloneRange ranges[] = {{0x0000, 0x001F}, {0x0100, 0x011F}, {1, 0}};
    // The frame at address 0 is moved to 0x0100, inside the second range. The read ends with 9 and
    // the image stays all zero, so none of that frame is stored.
    receiver_->bendData = [](int, const std::string& t) -> std::optional<std::string> {
        if (t.substr(0, 8) == "00000000")
            return DataText(0x0100, Bytes(32, 0xAA)); // an address of the second range
        return std::nullopt;
    };
    drv_->SetImageSize(64);
    drv_->StartRead(ranges, &Done, this);
    Run();
    EXPECT_EQ(code_, 9);
    EXPECT_EQ(image_, Bytes(64, 0));
}

TEST_F(CloneDrvTest, WriteSendsAlignedFramesAndCountsThem)
{
    std::vector<uint8_t> packed(0x40);
    for (size_t i = 0; i < packed.size(); ++i)
        packed[i] = uint8_t(0xC0 + i);
    cmcEeprom image;
    image.SetSize(0x40);
    image.Write(0, packed.data(), 0x40);
    // Frames follow 32-byte address boundaries: 0x10..0x1F, 0x20..0x3F and 0x40..0x4F, carrying
    // 16, 32 and 16 data bytes. With five header bytes and the closing FD, these frames are 50, 82
    // and 50 bytes long.
    const cmcCloneRange ranges[] = {{0x0010, 0x004F}, {1, 0}};
    drv_->SetImageSize(0x40);
    ASSERT_TRUE(drv_->StartWrite(image, ranges, &Done, this));
    Run();
    EXPECT_EQ(code_, 0);
    EXPECT_EQ(states_, (std::vector<int>{2, 3, 4, 5, 11, 12, 13, 14, 15, 0}));
    EXPECT_EQ(HostFrames(0xE3).at(0), HexBytes("FEFE EE EF E3 2699 0000 FD"));
    auto data = HostFrames(0xE4);
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(data[0].size(), 50u);
    EXPECT_EQ(data[1].size(), 82u);
    EXPECT_EQ(data[2].size(), 50u);
    Bytes middle(packed.begin() + 0x10, packed.begin() + 0x30);
    // The frame for 0x20 carries image bytes 0x10..0x2F, because the image holds the range packed
    // from its first address.
    EXPECT_EQ(data[1], Cat({HexBytes("FEFE EE EF E4"), Ascii(DataText(0x20, middle)), {0xFD}}));
    ASSERT_EQ(receiver_->written.size(), 3u);
    EXPECT_EQ(receiver_->written[0].first, 0x10u);
    EXPECT_EQ(receiver_->written[2].first, 0x40u);
    EXPECT_EQ(receiver_->written[2].second, Bytes(packed.begin() + 0x30, packed.end()));
    // The end frame's last two characters count the data frames sent, here 03.
    EXPECT_EQ(HostFrames(0xE5).at(0), Cat({HexBytes("FEFE EE EF E5"), Ascii("Ferx Inc.03"), {0xFD}}));
}

TEST_F(CloneDrvTest, WriteOfSeveralRangesTakesThePackedBytes)
{
    cmcEeprom image;
    image.SetSize(8);
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
    image.Write(0, bytes, 8);
    // Ranges far apart still take consecutive image bytes: three for the first range, then five
    // for the second.
    const cmcCloneRange ranges[] = {{0x7730, 0x7732}, {0x10000200, 0x10000204}, {1, 0}};
    drv_->SetImageSize(8);
    drv_->StartWrite(image, ranges, &Done, this);
    Run();
    EXPECT_EQ(code_, 0);
    ASSERT_EQ(receiver_->written.size(), 2u);
    EXPECT_EQ(receiver_->written[0], (std::pair<uint32_t, Bytes>{0x7730, {1, 2, 3}}));
    EXPECT_EQ(receiver_->written[1], (std::pair<uint32_t, Bytes>{0x10000200, {4, 5, 6, 7, 8}}));
    EXPECT_EQ(receiver_->writeEnd, "Ferx Inc.02");
}

TEST_F(CloneDrvTest, WriteKeepsAtMostFourFramesWaitingInThePort)
{
    cmcEeprom image;
    image.SetSize(0x400);
    const cmcCloneRange ranges[] = {{0, 0x3FF}, {1, 0}};
    drv_->SetImageSize(0x400);
    drv_->StartWrite(image, ranges, &Done, this);
    Run();
    EXPECT_EQ(code_, 0);
    // The queue empties 1 ms after each tick, so each tick hands over five frames.
    std::map<uint32_t, int> perFlush;
    for (const auto& f : device_->frames)
        if (f.bytes[4] == 0xE4)
            ++perFlush[f.time];
    std::vector<int> counts;
    for (auto& [time, n] : perFlush)
        counts.push_back(n);
    // 1024 bytes make 32 frames: six flushes of five and a last one of two, each flush 10 ms
    // apart.
    EXPECT_EQ(counts, (std::vector<int>{5, 5, 5, 5, 5, 5, 2}));
    auto it = perFlush.begin();
    EXPECT_EQ(std::next(it)->first - it->first, 10u);
}

struct WriteCase {
    const char* name;
    std::function<void(ScriptedDevice&, FakeReceiver&)> setup;
    int code;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class WriteEnd : public CloneDrvTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteEnd, EndsWithItsCode)
{
    cmcEeprom image;
    image.SetSize(0x40);
    const cmcCloneRange ranges[] = {{0x0000, 0x003F}, {1, 0}};
    GetParam().setup(*device_, *receiver_);
    drv_->SetImageSize(0x40);
    drv_->StartWrite(image, ranges, &Done, this);
    // 40 s leaves room for answers delayed past the 10 s end-answer time-out.
    Run(40000);
    EXPECT_EQ(code_, GetParam().code);
    EXPECT_FALSE(device_->open);
}

// An E6 answer of one nonzero byte, or of two bytes, gives 10. An answer inside the 10000 ms
// end-answer time-out succeeds, one after it gives 5, and a device with acceptLimit 40 gives 17.
INSTANTIATE_TEST_SUITE_P(
    CloneDrv, WriteEnd,
    ::testing::Values(
        WriteCase{"Refused", [](ScriptedDevice&, FakeReceiver& r) { r.e6Body = {0x01}; }, 10},
        WriteCase{"LongAnswer", [](ScriptedDevice&, FakeReceiver& r) { r.e6Body = {0x00, 0x00}; }, 10},
        WriteCase{"SlowAnswer", [](ScriptedDevice&, FakeReceiver& r) { r.e6Delay = 9000; }, 0},
        WriteCase{"NoAnswer", [](ScriptedDevice&, FakeReceiver& r) { r.e6Delay = 10100; }, 5},
        WriteCase{"ShortDeviceWrite", [](ScriptedDevice& d, FakeReceiver&) { d.acceptLimit = 40; }, 17}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CloneDrvTest, WriteAnswerTimeOutIsTheEndAnswerTimeOut)
{
    receiver_->e6Delay = 20000;
    cmcEeprom image;
    image.SetSize(0x20);
    const cmcCloneRange ranges[] = {{0x0000, 0x001F}, {1, 0}};
    drv_->SetImageSize(0x20);
    drv_->StartWrite(image, ranges, &Done, this);
    Run();
    EXPECT_EQ(code_, 5);
    // The time-out counts from the end frame: 10000 ms plus the same 9 ms offset that the
    // one-second info time-out shows.
    EXPECT_EQ(doneAt_ - FrameTime(0xE5), 10009u);
}

TEST_F(CloneDrvTest, WriteOfRangesBeyondTheImageSendsNothing)
{
    cmcEeprom image;
    image.SetSize(0x10);
    const cmcCloneRange ranges[] = {{0x0000, 0x001F}, {1, 0}};
    drv_->SetImageSize(0x20);
    // The image holds 0x10 bytes but the range needs 0x20, so the write ends with 9 before any
    // frame is sent.
    drv_->StartWrite(image, ranges, &Done, this);
    Run();
    EXPECT_EQ(code_, 9);
    EXPECT_TRUE(device_->frames.empty());
}

TEST_F(CloneDrvTest, StartRefusedWhileBusyAndCallbackMayStartTheNext)
{
    const cmcCloneRange ranges[] = {{0, 0x1F}, {1, 0}};
    cmcEeprom image;
    image.SetSize(0x20);
    ASSERT_TRUE(drv_->StartInfo(&Done, this));
    // While one operation runs, every other start is refused.
    EXPECT_FALSE(drv_->StartInfo(&Done, this));
    EXPECT_FALSE(drv_->StartRead(ranges, &Done, this));
    EXPECT_FALSE(drv_->StartWrite(image, ranges, &Done, this));
    bool chained = false;
    // This runs from inside Done after the info exchange, so the callback itself starts the next
    // operation; Run then waits for both callbacks.
    then_ = [&] {
        drv_->SetImageSize(0x20);
        chained = drv_->StartRead(ranges, &Done, this);
    };
    Run(30000, 2);
    ASSERT_TRUE(chained);
    EXPECT_EQ(code_, 0);
    EXPECT_EQ(image_, Slice(receiver_->memory, 0, 0x1F));
}

TEST_F(CloneDrvTest, ScriptReopensThePortAndSendsItsBytes)
{
    // The port is reopened with the line setting in parentheses and the hex bytes that follow are
    // sent, after which the port returns to the configured 921600.
    drv_->SetScript("(9600,N,8,1)FE FE 12 3");
    std::vector<uint32_t> bauds;
    drv_->StartInfo(&Done, this);
    uint32_t lastBaud = 0;
    for (int i = 0; i < 2000 && calls_ == 0; ++i) {
        timers_.advance(1);
        if (device_->open && device_->line.baud != lastBaud)
            bauds.push_back(lastBaud = device_->line.baud);
    }
    EXPECT_EQ(code_, 0);
    EXPECT_EQ(bauds, (std::vector<uint32_t>{9600, 921600}));
    ASSERT_FALSE(device_->writes.empty());
    EXPECT_EQ(device_->writes[0], 4u); // FE FE 12 30
    EXPECT_EQ(device_->opens, 2);
}

TEST_F(CloneDrvTest, ScriptWithAPortThatFailsEndsWithCode2)
{
    // A baud of 0 cannot be opened, so the script ends with 2 before any write.
    drv_->SetScript("(0,N,8,1)E0");
    drv_->StartInfo(&Done, this);
    Run();
    EXPECT_EQ(code_, 2);
    EXPECT_TRUE(device_->writes.empty());
}

TEST_F(CloneDrvTest, AbortEndsAReadWithItsClosingRequestAndAWriteBetweenFrames)
{
    EXPECT_FALSE(drv_->Abort()) << "nothing runs";

    // A read in the middle of its data: the closing request follows at once.
    const cmcCloneRange range[] = {{0x0000, 0x0FFF}, {1, 0}};
    drv_->SetImageSize(0x1000);
    ASSERT_TRUE(drv_->StartRead(range, &Done, this));
    // Advances until the first data is counted, so the abort falls mid-read.
    for (int i = 0; i < 2000 && drv_->DataByteCount() == 0; ++i)
        timers_.advance(1);
    ASSERT_GT(drv_->DataByteCount(), 0u);
    ASSERT_LT(drv_->DataByteCount(), 0x1000u);
    // The read then ends with 18 after sending the closing all-F request as the second E2.
    ASSERT_TRUE(drv_->Abort());
    Run();
    EXPECT_EQ(code_, 18);
    EXPECT_FALSE(openAtCallback_);
    std::vector<Bytes> requests = HostFrames(0xE2);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1], Cat({HexBytes("FEFE EE EF E2 2699 0000"), Ascii(std::string(16, 'F')), {0xFD}}));

    // A write in the middle of its data: whole frames only, and no end-of-data frame, so the
    // receiver cannot take it for complete.
    device_->frames.clear();
    calls_ = 0;
    cmcEeprom image;
    image.SetSize(0x1000);
    image.Fill(0x5A);
    ASSERT_TRUE(drv_->StartWrite(image, range, &Done, this));
    // Waits for ten frames, fewer than all 128 (0x1000 / 32), so the abort falls within the data.
    for (int i = 0; i < 2000 && drv_->FrameCount() < 10; ++i)
        timers_.advance(1);
    ASSERT_TRUE(drv_->Abort());
    EXPECT_FALSE(drv_->Abort()) << "already ending";
    Run();
    EXPECT_EQ(code_, 18);
    EXPECT_TRUE(HostFrames(0xE5).empty());
    std::vector<Bytes> data = HostFrames(0xE4);
    ASSERT_GE(data.size(), 10u);
    ASSERT_LT(data.size(), 128u);
    // Every data frame sent is whole: 32 data bytes in 82 frame bytes.
    for (const Bytes& f : data)
        EXPECT_EQ(f.size(), 82u);

    // Once the end-of-data frame is out, the write's outcome is the receiver's to tell.
    calls_ = 0;
    receiver_->e6Delay = 500;
    ASSERT_TRUE(drv_->StartWrite(image, range, &Done, this));
    // Runs until the driver waits for the end answer. There Abort is refused, and the receiver's
    // answer, delayed 500 ms, decides the outcome.
    for (int i = 0; i < 20000 && drv_->GetState() != cmcCloneDrv::StAwaitE6; ++i)
        timers_.advance(1);
    EXPECT_FALSE(drv_->Abort());
    Run();
    EXPECT_EQ(code_, 0);
}

TEST_F(CloneDrvTest, AWriteMayTakeTheImageInsteadOfACopy)
{
    const cmcCloneRange ranges[] = {{0x0100, 0x013F}, {1, 0}};
    cmcEeprom image;
    image.SetSize(0x40);
    for (int32_t a = 0; a < 0x40; ++a)
        image.SetByte(a, uint8_t(0x80 + a));
    Bytes expected(image.Data(), image.Data() + 0x40);

    // Another size than the configured one is copied and left as it is.
    drv_->SetImageSize(0x80);
    // Size 0x40 against the configured 0x80: the image is copied, so the moved-from object still
    // holds 0x40 bytes.
    ASSERT_TRUE(drv_->StartWrite(std::move(image), ranges, &Done, this));
    EXPECT_EQ(image.GetSize(), 0x40);
    Run();
    EXPECT_EQ(code_, 0);

    receiver_->written.clear();
    calls_ = 0;
    drv_->SetImageSize(0x40);
    // With the size matching the configured one, the driver takes the image and leaves the object
    // empty, and the bytes sent still equal the original.
    ASSERT_TRUE(drv_->StartWrite(std::move(image), ranges, &Done, this));
    EXPECT_EQ(image.GetSize(), 0);
    Run();
    EXPECT_EQ(code_, 0);
    Bytes sent;
    for (const auto& [address, data] : receiver_->written)
        sent.insert(sent.end(), data.begin(), data.end());
    EXPECT_EQ(sent, expected);
}
