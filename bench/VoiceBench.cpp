// Voice tracks against pelrun-rxsim at 921600 baud over a pseudo-terminal, through the objects the
// Voice menu uses (the clone manager, the voice flows, the memory flows' check of the receiver's
// information):
//
// - the peak memory of a full-size voice write (every sector of the sound memory), against the
//   program's baseline and the voice image; the write is cancelled once its data flows, since
//   the peak comes from preparing it;
// - a write and a read of about 2 MB of tracks, each data phase as a ratio: the write to the
//   ceiling that the write pacing allows (stated in the output), the read to the time its bytes
//   need on the wire. Targets 1.10 for the write and 1.05 for the read.
//
// Usage: pelrun-voice-bench [--rxsim PATH] [--kib N]   (N KiB of tracks, default 2048)
#include "bench/TimedDevice.h"

#include "base/cmcEvMan.h"
#include "cells/VoiceTrack.h"
#include "clone/indMemoryClone.h"
#include "image/CloneMap.h"
#include "platform/MessageBox.h"
#include "text/cmcGTex.h"
#include "voice/indIcfFile.h"
#include "voice/indVoiceClone.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

using bench::Clock;
using bench::TimedDevice;
using Outcome = indVoiceCloneHost::Outcome;

namespace {

constexpr int kPort = 9;
constexpr uint32_t kBaud = 921600;
constexpr int32_t kDocumentSize = 38185;
constexpr double kMiB = 1024.0 * 1024.0;

double wireMs(uint64_t bytes) { return double(bytes) * 10.0 * 1000.0 / kBaud; }

// Kilobytes of /proc/self/status: VmRSS now, VmHWM the peak so far.
uint64_t statusKib(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::stoull(line.substr(length + 1));
    return 0;
}

// Starts the peak anew from what the process holds now, where the system allows it.
void resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// What the Voice menu's commands do around the flows: all tracks chosen, every question OK.
class BenchHost final : public indVoiceCloneHost {
public:
    explicit BenchHost(std::unique_ptr<indVoiceMemory> voice = nullptr) : voice_(std::move(voice))
    {
        document.SetSize(kDocumentSize);
        document.Write(clonemap::kFormatTagAddress, reinterpret_cast<const uint8_t*>(clonemap::kFormatTag.data()),
                       int32_t(clonemap::kFormatTag.size()));
    }
    cmcEeprom& Document() override { return document; }
    indVoiceMemory& Voice() override { return *voice_; }
    std::vector<int> ChooseTracks(Selection, int tracks) override
    {
        std::vector<int> all;
        for (int t = 0; t < tracks; ++t)
            all.push_back(t);
        return all;
    }
    bool SaveTrack(int) override { return true; }
    void Finished(Command, Outcome o) override { outcome = o; }

    // Tracks of these sizes in sectors, each sector's bytes telling where they came from; the
    // sound memory is made here when there is none yet.
    void SetTracks(const std::vector<uint32_t>& sectors)
    {
        if (!voice_)
            voice_ = std::make_unique<indVoiceMemory>();
        uint32_t at = 0;
        for (size_t t = 0; t < sectors.size(); ++t) {
            for (uint32_t s = at; s < at + sectors[t]; ++s)
                for (uint32_t i = 0; i < voicetrack::kSectorSize; ++i)
                    voice_->Image().SetByte(int32_t(s * voicetrack::kSectorSize + i), uint8_t(s * 7 + i * 13 + t));
            voice_->Slots()[t] = indTrackSlot{"bench", uint8_t(t % 3), sectors[t] * voicetrack::kSectorSize};
            at += sectors[t];
        }
        voice_->ApplyDirectory(document);
    }

    cmcEeprom document;
    std::optional<Outcome> outcome;

private:
    std::unique_ptr<indVoiceMemory> voice_;
};

// The flows as the desktop program has them: one clone manager whose information handler is the
// memory flows', and the voice flows on it. The timed device keeps every byte; a rig that
// measures memory goes without it.
struct Rig {
    Rig(BenchHost& host, bool timed)
        : device(timed ? new TimedDevice : nullptr),
          manager([] { return kPort; }, timed ? std::unique_ptr<platform::SerialDevice>(device)
                                              : platform::createSystemSerialDevice()),
          memoryHost(host.document), memory(manager, memoryHost), voice(manager, host), host(host)
    {
    }

    // Runs the command until it ends; false when it did not start or took longer than the limit.
    bool Run(bool started, int limitMs)
    {
        if (!started)
            return false;
        QElapsedTimer t;
        t.start();
        while (!host.outcome && t.elapsed() < limitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return host.outcome.has_value();
    }

    class MemoryHost final : public indMemoryCloneHost {
    public:
        explicit MemoryHost(cmcEeprom& document) : document_(document) {}
        cmcEeprom& Document() override { return document_; }
        bool MayReplaceDocument() override { return true; }
        void CommitEdit() override {}
        std::optional<int> RequiredDestination() override { return std::nullopt; }
        void TakeReceiverOptions(const indReceiverInfo&) override {}
        std::pair<int, int> CheckMarks() override { return {0, 0}; }
        void StoreModel() override {}
        void PrepareWriteCopy(cmcEeprom&) override {}
        void DocumentRead() override {}
        void WriteDone() override {}
        void InformationRead(const indReceiverInfo&) override {}
        bool BackupBeforeWrite() override { return false; }
        bool VerifyAfterWrite() override { return false; }

    private:
        cmcEeprom& document_;
    };

    TimedDevice* device;
    indCloneMan manager;
    MemoryHost memoryHost;
    indMemoryClone memory;
    indVoiceClone voice;
    BenchHost& host;
};

// The ceiling that the write pacing allows: a 10 ms tick hands a data frame to the port only
// while no more than four frames' worth of bytes waits there, the port passes them on 1 ms after
// the tick, at most 8 frames go per tick, and a tick that reaches the end of a range sends no
// more. Frames are 18 bytes and two per data byte.
struct Ceiling {
    uint64_t frames = 0;
    uint64_t ticks = 0;
};
Ceiling writeCeiling(const std::vector<cmcCloneRange>& ranges)
{
    Ceiling c;
    size_t r = 0;
    int64_t address = ranges.empty() ? 0 : ranges[0].first;
    int64_t waiting = 0; // the length of a frame built and not yet handed over
    while (r < ranges.size() && ranges[r].first <= ranges[r].last) {
        ++c.ticks;
        int64_t pending = 0;
        for (int pass = 0; pass < 8; ++pass) {
            if (waiting == 0) {
                if (address > ranges[r].last) {
                    ++r;
                    if (r < ranges.size())
                        address = ranges[r].first;
                    break;
                }
                int64_t count = std::min<int64_t>(32 - address % 32, ranges[r].last - address + 1);
                waiting = 18 + 2 * count;
                address += count;
                ++c.frames;
            }
            if (pending > 4 * waiting)
                break;
            pending += waiting;
            waiting = 0;
        }
    }
    return c;
}

int benchFullSizeWrite(uint64_t& peakKib, uint64_t& baselineKib, uint64_t& heldKib)
{
    // The baseline: the program ready to clone, having talked to the receiver once, without the
    // sound memory.
    BenchHost host;
    Rig rig(host, false);
    if (!rig.memory.Information())
        return 1;
    while (rig.manager.IsBusy())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    resetPeak();
    baselineKib = statusKib("VmRSS");

    // Every sector of the sound memory, in 32 tracks.
    std::vector<uint32_t> sectors(32, 1965);
    sectors.back() = 62879 - 31 * 1965;
    host.SetTracks(sectors);
    heldKib = statusKib("VmRSS");
    if (!rig.voice.Write())
        return 1;
    QElapsedTimer t;
    t.start();
    while (!host.outcome && rig.manager.Progress().done < 64 * 1024 && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    peakKib = statusKib("VmHWM");
    rig.voice.Cancel();
    rig.Run(true, 20000);
    return host.outcome == Outcome::Cancelled ? 0 : 1;
}

int benchTransfers(int kib)
{
    int status = 0;
    BenchHost host;
    // Tracks of 1024 sectors (512 KiB), the last one what is left.
    uint32_t total = uint32_t(kib) * 2;
    std::vector<uint32_t> sectors;
    for (uint32_t left = total; left > 0; left -= std::min<uint32_t>(left, 1024))
        sectors.push_back(std::min<uint32_t>(left, 1024));
    host.SetTracks(sectors);
    indVoiceMemory& voice = host.Voice();
    cmcEeprom sent;
    sent.Assign(voice.Image());
    Rig rig(host, true);

    size_t from = rig.device->writes.size();
    if (!rig.Run(rig.voice.Write(), 3600000) || *host.outcome != Outcome::Done) {
        std::fprintf(stderr, "pelrun-voice-bench: the write did not succeed\n");
        return 1;
    }
    {
        double phase = bench::Ms(rig.device->reads.back().at - rig.device->FirstWriteOf(0xE3, from));
        Ceiling ceiling = writeCeiling(rig.voice.Ranges());
        double ceilingMs = double(ceiling.ticks) * 10.0;
        double nominalMs = double((ceiling.frames + 7) / 8) * 10.0;
        uint64_t bytes = rig.manager.Driver().WireByteCount();
        std::printf("write: %u tracks, %.2f MiB in %llu data frames; data phase (E3 out to E6 in) %.1f ms\n",
                    unsigned(sectors.size()), double(total) * 512 / kMiB, (unsigned long long)ceiling.frames, phase);
        std::printf("       ceiling of the write pacing (a frame goes only while at most 4 frames' worth wait in\n"
                    "       the port, which passes them on 1 ms after each tick: 5 full frames per 10 ms tick):\n"
                    "       %llu ticks = %.1f ms, ratio %.2f (target 1.10)\n",
                    (unsigned long long)ceiling.ticks, ceilingMs, phase / ceilingMs);
        std::printf("       for comparison: 8 frames per tick %.1f ms (ratio %.2f); %llu bytes on the wire %.1f ms "
                    "(ratio %.2f)\n",
                    nominalMs, phase / nominalMs, (unsigned long long)bytes, wireMs(bytes), phase / wireMs(bytes));
    }

    // Read them all back into an emptied sound memory.
    voice.Image().Fill(0xFF);
    host.outcome.reset();
    from = rig.device->writes.size();
    if (!rig.Run(rig.voice.Read(), 3600000) || *host.outcome != Outcome::Done) {
        std::fprintf(stderr, "pelrun-voice-bench: the read did not succeed\n");
        return 1;
    }
    double phase = bench::Ms(rig.device->reads.back().at - rig.device->FirstWriteOf(0xE2, from));
    uint64_t bytes = rig.manager.Driver().WireByteCount();
    std::printf("read:  %.2f MiB; data phase (first E2 out to the last E5 in) %.1f ms; %llu bytes exchanged = "
                "%.1f ms on the wire, ratio %.2f (target 1.05)\n",
                double(total) * 512 / kMiB, phase, (unsigned long long)bytes, wireMs(bytes), phase / wireMs(bytes));
    if (std::memcmp(voice.Image().Data(), sent.Data(), size_t(total) * 512) != 0) {
        std::fprintf(stderr, "pelrun-voice-bench: the tracks read back differ from the tracks written\n");
        status = 1;
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString rxsim = PELRUN_RXSIM;
    int kib = 2048;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--rxsim" && i + 1 < argc) {
            rxsim = argv[++i];
        } else if (a == "--kib" && i + 1 < argc && std::atoi(argv[i + 1]) > 0 && std::atoi(argv[i + 1]) <= 31000) {
            kib = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "Usage: pelrun-voice-bench [--rxsim PATH] [--kib N]\n");
            return 2;
        }
    }

    // Settings and the simulator's memory live in a folder of their own, never the user's.
    QTemporaryDir temp;
    qputenv("XDG_CONFIG_HOME", temp.path().toUtf8());
    qputenv("XDG_DATA_HOME", (temp.path() + "/data").toUtf8());
    qputenv("XDG_RUNTIME_DIR", temp.path().toUtf8());
    QProcess sim;
    sim.setStandardErrorFile(temp.path() + "/rxsim.log");
    sim.start(rxsim, {"--reset", "--memory", temp.path() + "/memory.bin", "--baud", QString::number(kBaud),
                      "--set-port", QString::number(kPort)});
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "pelrun-voice-bench: %s did not start\n", qPrintable(rxsim));
        return 1;
    }
    std::printf("simulator on %s, %u baud\n", sim.readLine().trimmed().constData(), kBaud);
    std::fflush(stdout);

    cmcGTex texts;
    texts.AttachOverlay(kOverlayEnglish);
    SetGTex(&texts);
    cmcEvMan events;
    SetEvMan(&events);
    std::string lastMessage;
    platform::MessageHandler previous = platform::setMessageHandler([&lastMessage](const platform::MessageRequest& box) {
        lastMessage = box.text;
        return platform::Answer::Ok;
    });

    int status = 0;
    uint64_t peak = 0, baseline = 0, held = 0;
    if (benchFullSizeWrite(peak, baseline, held) != 0) {
        std::fprintf(stderr, "pelrun-voice-bench: the full-size write did not run: %s\n", lastMessage.c_str());
        status = 1;
    } else {
        double image = indVoiceMemory::kImageSize / kMiB;
        auto mib = [](uint64_t kib) { return double(kib) / 1024.0; };
        double used = mib(peak - std::min(peak, baseline));
        std::printf("full-size voice write (%d sectors, the voice image of %.2f MiB): peak %.2f MiB\n"
                    "       = the program ready to clone %.2f MiB + the sound memory held %.2f MiB + the write %.2f "
                    "MiB,\n"
                    "       baseline + %.3f x the voice image (limit 2 x)\n",
                    int(indIcfFile::kMaxSectors), image, mib(peak), mib(baseline), mib(held - baseline),
                    mib(peak - held), used / image);
    }
    std::fflush(stdout);
    if (benchTransfers(kib) != 0)
        status = 1;

    platform::setMessageHandler(std::move(previous));
    SetEvMan(nullptr);
    SetGTex(nullptr);
    sim.terminate();
    sim.waitForFinished(3000);
    return status;
}
