// Clones the whole memory map (0x0000-0x773F) through the clone driver against pelrun-rxsim at
// 921600 baud over a pseudo-terminal, and reports for each direction the data phase time
// against the time the bytes exchanged need on the wire. Then runs the user-level flows through
// the objects the menu commands use (the main object, its clone manager and flows): Clone Read
// from the command to the document replaced, and Clone Write with backup and verify, each as a
// ratio to the wire time of all bytes exchanged plus the fixed waits of every operation (the
// 200 ms settle delay and the 100 ms drain after opening the port). Target 1.15.
//
// Usage: pelrun-clone-bench [--rxsim PATH]
#include "bench/TimedDevice.h"

#include "base/Environ.h"
#include "base/cmcEvMan.h"
#include "base/indEnviron.h"
#include "cells/indActiveCell.h"
#include "clone/indCloneDrv.h"
#include "platform/MessageBox.h"
#include "platform/SerialDevice.h"
#include "shell/indMain.h"
#include "text/cmcGTex.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using bench::Clock;
using bench::TimedDevice;

namespace {

constexpr int kPort = 9;
constexpr uint32_t kBaud = 921600;
constexpr cmcCloneRange kMap[] = {{0x0000, 0x773F}, {1, 0}};
constexpr int32_t kMapSize = 0x7740;

struct Outcome {
    bool done = false;
    int code = -1;
    std::vector<uint8_t> image;
};

void done(void* context, cmcCloneResult* r)
{
    auto* o = static_cast<Outcome*>(context);
    o->done = true;
    o->code = r->code;
    o->image.assign(r->image.Data(), r->image.Data() + r->image.GetSize());
}

bool wait(Outcome& o, int limitMs)
{
    QElapsedTimer t;
    t.start();
    while (!o.done && t.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    return o.done;
}

double wireMs(uint64_t bytes) { return double(bytes) * 10.0 * 1000.0 / kBaud; }

// The system's device, counting every byte that goes out or comes in.
class CountingDevice final : public platform::SerialDevice {
public:
    explicit CountingDevice(uint64_t& bytes) : bytes_(bytes) {}
    bool Open(int portNumber) override { return inner_->Open(portNumber); }
    bool SetupQueues(uint32_t in, uint32_t out) override { return inner_->SetupQueues(in, out); }
    bool Configure(const platform::SerialLine& line) override { return inner_->Configure(line); }
    void Close() override { inner_->Close(); }
    [[nodiscard]] bool IsOpen() const override { return inner_->IsOpen(); }
    bool QueueCounts(platform::SerialQueueCounts& counts) override { return inner_->QueueCounts(counts); }
    long Read(uint8_t* buffer, size_t maximum) override { return counted(inner_->Read(buffer, maximum)); }
    long Write(const uint8_t* bytes, size_t count) override { return counted(inner_->Write(bytes, count)); }
    [[nodiscard]] std::string LastError() const override { return inner_->LastError(); }

private:
    long counted(long n)
    {
        if (n > 0)
            bytes_ += uint64_t(n);
        return n;
    }
    uint64_t& bytes_;
    std::unique_ptr<platform::SerialDevice> inner_ = platform::createSystemSerialDevice();
};

constexpr double kFixedWaitMs = 200 + 100; // settle delay and drain, per operation

// Runs one flow of the main object until its clone manager is idle; the time it took.
double runFlow(indMain& main, const std::function<bool()>& start)
{
    auto begin = Clock::now();
    if (!start())
        return -1;
    QElapsedTimer t;
    t.start();
    while (main.CloneManager().IsBusy() && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return bench::Ms(Clock::now() - begin);
}

// The user-level flows through the main object, as the menu commands run them.
int benchFlows()
{
    uint64_t bytes = 0;
    platform::setSerialDeviceMaker([&bytes] { return std::make_unique<CountingDevice>(bytes); });
    indEnviron environ("Ferx Pelrun Clone Bench", "", {}, [] { return indEnviron::ScreenSize{}; });
    SetEnviron(&environ);
    environ.ComPort = kPort;
    environ.Destination = 2;
    cmcGTex texts;
    texts.AttachOverlay(kOverlayEnglish);
    SetGTex(&texts);
    cmcHelpGTex help;
    help.AttachOverlay(kOverlayHelp);
    SetHelpGTex(&help);
    cmcEvMan events;
    SetEvMan(&events);
    std::vector<std::string> shown;
    platform::MessageHandler previous = platform::setMessageHandler([&shown](const platform::MessageRequest& box) {
        shown.push_back(box.text);
        return platform::Answer::Ok;
    });
    int status = 0;
    {
        indMain main;
        InstallProgramActiveCell(environ);
        struct Flow {
            const char* name;
            std::function<bool()> start;
            int operations;
        } flows[] = {
            {"Clone Read", [&main] { return main.MemoryClone().Read(); }, 2},
            // The random map just read carries error marks; the new document goes out instead.
            {"Clone Write with backup and verify",
             [&main] {
                 main.CurrentImage().Assign(main.DefaultImage());
                 return main.MemoryClone().Write();
             },
             5},
        };
        for (const Flow& f : flows) {
            bytes = 0;
            shown.clear();
            double elapsed = runFlow(main, f.start);
            double budget = wireMs(bytes) + f.operations * kFixedWaitMs;
            // Read ends without a message, Write with the success message.
            bool read = f.operations == 2;
            bool failed = elapsed < 0 || (read ? !shown.empty() : shown.empty() || shown.back().rfind("Cloning is", 0) != 0);
            std::printf("%s: %.1f ms; %llu bytes = %.1f ms on the wire + %d x %.0f ms fixed waits = %.1f ms, "
                        "ratio %.2f (target 1.15)\n",
                        f.name, elapsed, (unsigned long long)bytes, wireMs(bytes), f.operations, kFixedWaitMs, budget,
                        elapsed / budget);
            if (!read) {
                // The driver sends at most 8 data frames per 10 ms tick, fewer bytes than the line
                // carries: counted at that pace, the write's frames set the budget instead.
                uint64_t frames = 0, frameBytes = 0;
                for (const cmcCloneRange* r = main.MemoryClone().WriteRanges(); r->first <= r->last; ++r)
                    for (int64_t a = r->first; a <= r->last;) {
                        int64_t n = std::min<int64_t>(32 - a % 32, r->last - a + 1);
                        ++frames;
                        frameBytes += uint64_t(18 + 2 * n);
                        a += n;
                    }
                double paced = budget - wireMs(frameBytes) + std::max(wireMs(frameBytes), double((frames + 7) / 8) * 10.0);
                std::printf("       with the write's %llu data frames at 8 per 10 ms tick: %.1f ms, ratio %.2f\n",
                            (unsigned long long)frames, paced, elapsed / paced);
            }
            if (failed) {
                std::fprintf(stderr, "pelrun-clone-bench: %s did not succeed: %s\n", f.name,
                             shown.empty() ? "" : shown.back().c_str());
                status = 1;
            }
        }
        SetActiveCellFactory({});
    }
    platform::setMessageHandler(std::move(previous));
    SetEvMan(nullptr);
    SetHelpGTex(nullptr);
    SetGTex(nullptr);
    environ.ValidMarker = 0;
    SetEnviron(nullptr);
    platform::setSerialDeviceMaker({});
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString rxsim = PELRUN_RXSIM;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--rxsim" && i + 1 < argc) {
            rxsim = argv[++i];
        } else {
            std::fprintf(stderr, "Usage: pelrun-clone-bench [--rxsim PATH]\n");
            return 2;
        }
    }

    // Settings and the simulator's memory live in a folder of their own, never the user's.
    QTemporaryDir temp;
    qputenv("XDG_CONFIG_HOME", temp.path().toUtf8());
    qputenv("XDG_DATA_HOME", (temp.path() + "/data").toUtf8());
    qputenv("XDG_RUNTIME_DIR", temp.path().toUtf8());
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(rxsim, {"--reset", "--memory", temp.path() + "/memory.bin", "--baud", QString::number(kBaud),
                      "--set-port", QString::number(kPort)});
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "pelrun-clone-bench: %s did not start\n", qPrintable(rxsim));
        return 1;
    }
    std::printf("simulator on %s, %u baud\n", sim.readLine().trimmed().constData(), kBaud);

    auto device = std::make_unique<TimedDevice>();
    TimedDevice& timed = *device;
    indCloneDrv drv(std::move(device));
    drv.SetModelWords(0x2699, 0);
    drv.SetPort(kPort, "921600,N,8,1");
    drv.SetAppendFrameCount(true);
    drv.SetDataBytesPerFrame(32);
    drv.SetEndAnswerTimeout(10000ms);
    drv.SetAddress32(true);
    drv.SetReadChunk(4096);
    drv.SetImageSize(kMapSize);

    std::vector<uint8_t> pattern(kMapSize);
    std::mt19937 random(9881);
    for (auto& b : pattern)
        b = uint8_t(random());
    // The flows after this part read the map back and want the clone format signature.
    const char signature[] = "FerxCloneFormat3";
    std::copy(signature, signature + 16, pattern.begin() + 0x7730);
    cmcEeprom image;
    image.SetSize(kMapSize);
    image.Write(0, pattern.data(), kMapSize);

    int status = 0;

    // Write: from the E3 frame leaving the machine to the arrival of the E6 answer.
    Outcome w;
    size_t writesBefore = timed.writes.size();
    drv.SetSettleDelay(200ms);
    drv.StartWrite(image, kMap, &done, &w);
    if (!wait(w, 60000) || w.code != 0) {
        std::fprintf(stderr, "pelrun-clone-bench: the write failed with code %d\n", w.code);
        status = 1;
    } else {
        auto start = timed.FirstWriteOf(0xE3, writesBefore);
        auto end = timed.reads.back().at;
        uint64_t frames = drv.FrameCount();
        double phase = bench::Ms(end - start);
        double wire = wireMs(drv.WireByteCount());
        double ceiling = double((frames + 7) / 8) * 10.0;
        std::printf("write: %llu frames, data phase %.1f ms; %llu bytes exchanged = %.1f ms on the wire (ratio %.2f);\n"
                    "       ceiling at 8 frames per 10 ms tick %.1f ms, ratio %.2f (target 1.10)\n",
                    (unsigned long long)frames, phase, (unsigned long long)drv.WireByteCount(), wire, phase / wire,
                    ceiling, phase / ceiling);
    }

    // Read: from the E2 request leaving the machine to the last byte of the E5 frame.
    Outcome r;
    writesBefore = timed.writes.size();
    drv.SetSettleDelay(200ms);
    drv.StartRead(kMap, &done, &r);
    if (!wait(r, 60000) || r.code != 0) {
        std::fprintf(stderr, "pelrun-clone-bench: the read failed with code %d\n", r.code);
        status = 1;
    } else {
        auto start = timed.FirstWriteOf(0xE2, writesBefore);
        auto end = timed.reads.back().at;
        double phase = bench::Ms(end - start);
        double wire = wireMs(drv.WireByteCount());
        std::printf("read:  data phase %.1f ms; %llu bytes exchanged = %.1f ms on the wire, ratio %.2f (target 1.10)\n",
                    phase, (unsigned long long)drv.WireByteCount(), wire, phase / wire);
        if (r.image != pattern) {
            std::fprintf(stderr, "pelrun-clone-bench: the map read back differs from the map written\n");
            status = 1;
        }
    }

    if (benchFlows() != 0)
        status = 1;

    sim.terminate();
    sim.waitForFinished(3000);
    return status;
}
