// pelrun-rxsim: the receiver on a pseudo-terminal, for cloning without hardware.
#include "RxMemory.h"
#include "RxReceiver.h"

#include "image/CloneMap.h"
#include "image/cmcEeprom.h"
#include "platform/SettingsStore.h"
#include "text/cmcGTex.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

// Printed to standard output by --help and -h; the option checks in main enforce the ranges it
// states.
const char kHelp[] =
    "Usage: pelrun-rxsim [OPTIONS]\n"
    "\n"
    "Behaves as the receiver on a pseudo-terminal, so that the program can clone without\n"
    "hardware. Prints the device it serves (e.g. /dev/pts/5) as the first line of standard\n"
    "output, then answers clone requests until it is stopped (Ctrl+C). What it does is logged\n"
    "on standard error.\n"
    "\n"
    "Its memory (the map 0x0000-0x773F, the extended table 0x7800-0x7BB5 and the voice sectors\n"
    "at 0x10000000 + sector x 512) is kept in a file, so written data survives between runs. A\n"
    "new memory is all zeros with the clone format signature at 0x7730 and no voice tracks; its\n"
    "sound memory is erased (0xFF). The file is sparse: the 32 MB of sound memory take room on\n"
    "the disk only where they were written.\n"
    "Sending is paced at the line rate of the baud rate (10 bits per byte).\n"
    "\n"
    "Options:\n"
    "  --memory FILE        memory file (default: $XDG_DATA_HOME/pelrun-rxsim/memory.bin,\n"
    "                       else ~/.local/share/pelrun-rxsim/memory.bin)\n"
    "  --reset              start from a new memory (the memory file is replaced)\n"
    "  --load-icf FILE      put the memory map of a clone data file into the memory first\n"
    "  --save-icf FILE      after every accepted write, save the memory map as a clone data file\n"
    "  --set-port N         write the device into the settings as Ports/COMN, so the program\n"
    "                       finds the simulator as COM port N (1-256)\n"
    "  --baud N             line rate used for pacing (default 921600)\n"
    "  --model N            model code in the information answer (default 9881); its bytes\n"
    "                       must read as decimal digit pairs in hex (9881 is 0x2699)\n"
    "  --sub-code N         model sub-code (default 1)\n"
    "  --destination N      destination code 0-15 (default 0)\n"
    "  --rx-expansion       set the Rx expansion flag\n"
    "  --fcc-inhibit        set the FCC inhibit flag\n"
    "  --firmware TEXT      firmware version, 4 characters such as 1.10 (default 1.10)\n"
    "  --table-id TEXT      extended table identifier, 4 characters (default 0000)\n"
    "  --comment TEXT       receiver comment, up to 16 printable ASCII characters\n"
    "  --fault NAME         misbehave on purpose (see below)\n"
    "  --fault-at N         the data frame the fault hits, counted from 1 in each range read or\n"
    "                       in the write (default 3)\n"
    "  --help               this text\n"
    "\n"
    "Faults:\n"
    "  silence              answer nothing\n"
    "  bad-checksum         data frame N of each range read has a wrong checksum\n"
    "  wrong-count          the end-of-data frame of a read counts one frame too many\n"
    "  missing-frame        data frame N of each range read is left out (and not counted)\n"
    "  outside-range        each range read gets one more data frame past its last address\n"
    "  refuse-write         every write is answered as not accepted (E6 01)\n"
    "  slow-answer          the write's answer comes 9 s after its end-of-data frame\n"
    "  garbage              noise bytes before every frame\n"
    "  split                every answer is sent in pieces of 5 bytes, 4 ms apart\n"
    "  hangup               close the line after data frame N of a read or a write, and exit\n"
    "  hangup-in-write      the same, in writes only (reads are answered)\n"
    "  alter-byte           an accepted write stores the first byte of its data frame N\n"
    "                       inverted, as a failing memory would\n"
    "\n"
    "Example: pelrun-rxsim --set-port 1 --destination 2 --comment \"Bench unit\"\n";

// Set by the SIGINT and SIGTERM handler and only read by the main loop, which exits at its next
// pass; volatile sig_atomic_t is the type a handler may set this way.
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

// Monotonic nanoseconds, so line pacing is not thrown off by wall-clock changes.
int64_t nowNs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Also handed to the receiver as its log, so every message carries the same prefix on standard
// error.
void logLine(const std::string& text) { std::fprintf(stderr, "pelrun-rxsim: %s\n", text.c_str()); }

// Exit status 2 marks bad arguments; failures at run time return 1.
int usage(const std::string& text)
{
    std::fprintf(stderr, "pelrun-rxsim: %s (see --help)\n", text.c_str());
    return 2;
}

// strtol with base 0 takes decimal, 0x hex and leading-zero octal: "0x10" is 16 and "010" is 8.
// Trailing text, overflow (errno set) and values outside low..high give nullopt. Empty text is
// rejected first, because strtol would read it as 0 with nothing left over.
std::optional<long> number(const std::string& text, long low, long high)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(text.c_str(), &end, 0);
    if (errno || *end || n < low || n > high)
        return std::nullopt;
    return n;
}

// Only bytes 0x20 to 0x7E pass; empty text counts as printable.
bool printable(const std::string& text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

// Uses XDG_DATA_HOME when set and non-empty, else HOME/.local/share, else the current directory.
std::string defaultMemoryPath()
{
    std::filesystem::path base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        base = data;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".local" / "share";
    else
        base = ".";
    return (base / "pelrun-rxsim" / "memory.bin").string();
}

// Map bytes from address 0 up to and including kMapLast.
constexpr int32_t kMapSize = RxMemory::kMapLast + 1;

// Clone data files go through the program's own reader and writer, which report in its texts.
bool loadIcf(const std::string& path, RxMemory& memory)
{
    // The image is read whole before any byte is copied, so a file that fails ReadChecked leaves
    // the memory unchanged; main flushes the copied map to the memory file afterwards.
    cmcEeprom image;
    image.SetSize(kMapSize);
    if (clonemap::ReadChecked(path, image) != 0)
        return false;
    for (int32_t a = 0; a < kMapSize; ++a)
        memory.Set(uint32_t(a), image.GetByte(a));
    return true;
}

// Copies the map out of the memory into a fresh image and writes it; a nonzero result from
// WriteFile counts as failure.
bool saveIcf(const std::string& path, const RxMemory& memory)
{
    cmcEeprom image;
    image.SetSize(kMapSize);
    for (int32_t a = 0; a < kMapSize; ++a)
        image.SetByte(a, memory.Get(uint32_t(a)));
    return clonemap::WriteFile(path, image) == 0;
}

// One piece of output waiting for the line; the queue holds these in send order.
struct Segment {
    std::vector<uint8_t> bytes;
    // Bytes already written; after a short write, sending resumes here.
    size_t sent = 0;
    // Wait before the first byte, counted from reaching the front of the queue, not from being
    // queued.
    int64_t delayNs = 0;
    int64_t readyAt = -1; // set when it reaches the front
    // Ends the session once the last byte of this segment is written.
    bool hangUpAfter = false;
};

} // namespace

// Parses the options, opens the memory, optionally loads a clone data file and creates the
// pseudo-terminal. It then runs one loop that paces queued answers onto the line, feeds received
// bytes to the receiver and flushes the memory after each stored write. The loop ends on a signal
// or a hang-up.
int main(int argc, char** argv)
{
    std::string memoryPath = defaultMemoryPath();
    std::string loadPath;
    std::string savePath;
    bool reset = false;
    int setPort = 0;
    long baud = 921600;
    RxIdentity identity;
    RxFault fault = RxFault::None;
    int faultAt = 3;

    // Names accepted by --fault; an unknown name is a usage error.
    static const std::pair<const char*, RxFault> faults[] = {
        {"silence", RxFault::Silence},         {"bad-checksum", RxFault::BadChecksum},
        {"wrong-count", RxFault::WrongCount},  {"missing-frame", RxFault::MissingFrame},
        {"outside-range", RxFault::OutsideRange}, {"refuse-write", RxFault::RefuseWrite},
        {"slow-answer", RxFault::SlowAnswer},  {"garbage", RxFault::Garbage},
        {"split", RxFault::Split},             {"hangup", RxFault::HangUp},
        {"hangup-in-write", RxFault::HangUpInWrite}, {"alter-byte", RxFault::AlterByte},
    };

    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        std::string value;
        bool hasValue = false;
        // --name=value is split only for arguments starting with --; take then returns the part
        // after the =, or else consumes the next argument by advancing i. Options that take no
        // value ignore any =value.
        if (auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = a.substr(eq + 1);
            a = a.substr(0, eq);
            hasValue = true;
        }
        auto take = [&]() -> std::optional<std::string> {
            if (hasValue)
                return value;
            if (i + 1 < args.size())
                return args[++i];
            return std::nullopt;
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (a == "--reset") {
            reset = true;
        } else if (a == "--rx-expansion") {
            // Bits 0 and 1 of flags, sent as they are in the information answer.
            identity.flags |= 1;
        } else if (a == "--fcc-inhibit") {
            identity.flags |= 2;
        } else if (a == "--memory" || a == "--load-icf" || a == "--save-icf" || a == "--set-port" || a == "--baud" || a == "--model" || a == "--sub-code" ||
                   a == "--destination" || a == "--firmware" || a == "--table-id" || a == "--comment" ||
                   a == "--fault" || a == "--fault-at") {
            auto v = take();
            if (!v)
                return usage(a + " needs a value");
            // An empty file name is refused; the conditional on the next line picks which path the
            // value replaces.
            if (a == "--memory" || a == "--load-icf" || a == "--save-icf") {
                if (v->empty())
                    return usage(a + " needs a file name");
                (a == "--memory" ? memoryPath : a == "--load-icf" ? loadPath : savePath) = *v;
            } else if (a == "--set-port") {
                auto n = number(*v, 1, 256);
                if (!n)
                    return usage("--set-port takes a COM port number from 1 to 256");
                setPort = int(*n);
            } else if (a == "--baud") {
                auto n = number(*v, 300, 4000000);
                if (!n)
                    return usage("--baud takes a rate from 300 to 4000000");
                baud = *n;
            } else if (a == "--model" || a == "--sub-code") {
                // 9881 = 0x2699 passes with bytes 0x26 and 0x99; 65024 = 0xFE00 fails on its high
                // byte.
                auto n = number(*v, 0, 0xFFFF);
                // 0xFD and 0xFE would end or restart the answer frame.
                if (!n || (*n >> 8) >= 0xFD || (*n & 0xFF) >= 0xFD)
                    return usage(a + " takes a number from 0 to 65535 without the bytes FD, FE or FF");
                (a == "--model" ? identity.model : identity.subCode) = uint16_t(*n);
            } else if (a == "--destination") {
                auto n = number(*v, 0, 15);
                if (!n)
                    return usage("--destination takes a code from 0 to 15");
                identity.destination = uint8_t(*n);
            } else if (a == "--firmware" || a == "--table-id") {
                // Exactly 4 characters, since answerInfo copies them into the information body
                // without padding.
                if (v->size() != 4 || !printable(*v))
                    return usage(a + " takes exactly 4 printable ASCII characters");
                (a == "--firmware" ? identity.firmware : identity.tableId) = *v;
            } else if (a == "--comment") {
                // answerInfo pads a shorter comment with spaces to 16 characters.
                if (v->size() > 16 || !printable(*v))
                    return usage("--comment takes up to 16 printable ASCII characters");
                identity.comment = *v;
            } else if (a == "--fault") {
                // The names are distinct, so at most one entry matches.
                bool found = false;
                for (const auto& [name, f] : faults)
                    if (*v == name) {
                        fault = f;
                        found = true;
                    }
                if (!found)
                    return usage("unknown fault \"" + *v + "\"");
            } else if (a == "--fault-at") {
                auto n = number(*v, 1, 100000);
                if (!n)
                    return usage("--fault-at takes a frame number from 1");
                faultAt = int(*n);
            }
        } else {
            // Any other argument, including one without dashes, stops the program.
            return usage("unknown argument \"" + args[i] + "\"");
        }
    }

    // The error_code form keeps create_directories from throwing, and nothing is reported here if
    // it fails.
    std::error_code ec;
    if (auto dir = std::filesystem::path(memoryPath).parent_path(); !dir.empty())
        std::filesystem::create_directories(dir, ec);
    RxMemory memory;
    {
        std::string error;
        // With reset the memory file is replaced by a new memory; an open error ends the program
        // before the line exists.
        if (!memory.Open(memoryPath, reset, error)) {
            logLine(error);
            return 1;
        }
    }

    // Installed before loadIcf and saveIcf, whose reader and writer report through the program's
    // texts; texts lives until main returns.
    cmcGTex texts;
    texts.AttachOverlay(kOverlayEnglish);
    SetGTex(&texts);
    if (!loadPath.empty()) {
        if (!loadIcf(loadPath, memory)) {
            logLine(loadPath + ": not loaded (the memory is left as it was)");
            return 1;
        }
        std::string error;
        // Flushed at once, so the loaded map is in the memory file before serving starts.
        if (!memory.Flush(error)) {
            logLine(error);
            return 1;
        }
        logLine("memory map loaded from " + loadPath);
    }

    // O_NOCTTY keeps the pseudo-terminal from becoming this process's controlling terminal;
    // grantpt and unlockpt must succeed before the terminal side can be opened.
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        logLine(std::string("cannot create a pseudo-terminal: ") + std::strerror(errno));
        return 1;
    }
    // ptsname can return null; the path is then empty and the open below fails.
    const char* name = ::ptsname(master);
    std::string path = name ? name : "";
    // Holding the terminal side open keeps the line up while the program closes and reopens it.
    int hold = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (hold < 0) {
        logLine("cannot open " + path + ": " + std::strerror(errno));
        return 1;
    }
    // Raw mode on the terminal side turns off echo, line editing and character translation, so
    // frame bytes pass unchanged both ways. The master is made non-blocking, so a write the
    // program is not reading returns at once instead of stalling the loop.
    termios t{};
    ::tcgetattr(hold, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(hold, TCSANOW, &t);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    // Writes the device path under Ports/COMn in the user settings and syncs them; a failure ends
    // the program before serving.
    if (setPort) {
        platform::SettingsStore settings(platform::SettingsStore::Scope::User);
        std::string key = "COM" + std::to_string(setPort);
        if (!settings.writeString("Ports", key, path) || !settings.sync()) {
            logLine("cannot write Ports/" + key + " into " + settings.fileName());
            return 1;
        }
        logLine("COM " + std::to_string(setPort) + " is " + path + " (Ports/" + key + " in " + settings.fileName() +
                ")");
    }
    // The device path is the first line of standard output, flushed at once so a script reading
    // the pipe gets it before any traffic.
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);
    logLine("serving at " + std::to_string(baud) + " baud, memory in " + memoryPath);

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // With SIGPIPE ignored, a failed write returns an error the loop handles instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    RxReceiver receiver(memory, identity, fault, faultAt);
    receiver.log = logLine;
    std::deque<Segment> queue;
    // Nanoseconds per byte at 10 bits each: 10,000,000,000 / 921600 gives 10850, truncated.
    const int64_t byteNs = 10'000'000'000 / baud;
    // Advanced by byteNs for each written byte, so it runs ahead of now while the line is busy.
    int64_t lineAt = 0; // when the line is free for the next byte
    bool hangUp = false;

    // stopSending clears every queued segment before any bytes of this output are added. Unsplit
    // output becomes one segment. Split output becomes pieces of 5 bytes: the first keeps the
    // output's delay, each later one waits 4 ms, and only the last piece carries hangUpAfter.
    // Example: 12 bytes become pieces of 5, 5 and 2.
    auto enqueue = [&](const RxReceiver::Output& o) {
        if (o.stopSending) {
            if (!queue.empty())
                logLine("stopped sending");
            queue.clear();
        }
        if (o.bytes.empty())
            return;
        int64_t delay = int64_t(o.delayMs) * 1'000'000;
        if (!o.split) {
            queue.push_back({o.bytes, 0, delay, -1, o.hangUpAfter});
            return;
        }
        for (size_t at = 0; at < o.bytes.size(); at += 5) {
            size_t n = std::min<size_t>(5, o.bytes.size() - at);
            std::vector<uint8_t> piece(o.bytes.begin() + long(at), o.bytes.begin() + long(at + n));
            bool last = at + n >= o.bytes.size();
            queue.push_back({piece, 0, at == 0 ? delay : 4'000'000, -1, last && o.hangUpAfter});
        }
    };

    std::vector<uint8_t> in(4096);
    while (!g_stop && !hangUp) {
        // A read's answer is made as the line takes it, a piece ahead.
        if (queue.size() < 2) {
            // Continue adds nothing when no read is pending; with the Split fault, one piece
            // becomes many segments.
            std::vector<RxReceiver::Output> more;
            if (receiver.Continue(more))
                for (const auto& o : more)
                    enqueue(o);
        }
        int64_t now = nowNs();
        while (!queue.empty()) {
            Segment& s = queue.front();
            // The delay starts when the segment reaches the front, so it follows the previous
            // segment's last byte.
            if (s.readyAt < 0)
                s.readyAt = now + s.delayNs;
            if (now < s.readyAt)
                break;
            if (lineAt < s.readyAt - byteNs)
                lineAt = s.readyAt - byteNs; // a line idle before the segment banks no time
            // Bytes the line could have carried since lineAt; with lineAt clamped to readyAt -
            // byteNs, one byte is due right at readyAt, and at 921600 baud one more every 10850 ns
            // after.
            size_t due = size_t((now - lineAt) / byteNs);
            size_t n = std::min(due, s.bytes.size() - s.sent);
            if (n == 0)
                break;
            // The master is non-blocking, so a full buffer gives a short count or -1 rather than a
            // wait.
            ssize_t w = ::write(master, s.bytes.data() + s.sent, n);
            if (w <= 0)
                break; // the program is not reading: try again later
            s.sent += size_t(w);
            lineAt += int64_t(w) * byteNs;
            // A partly written segment stays at the front; the rest goes out on a later pass.
            if (s.sent < s.bytes.size())
                break;
            // The hang-up waits for the segment's last byte, so all bytes before it are written.
            if (s.hangUpAfter)
                hangUp = true;
            queue.pop_front();
        }
        // Ends before polling, so no further input is read once the line is to close.
        if (hangUp || receiver.HangUpNow())
            break;

        // An idle wait is 500 ms, which bounds how late a stop signal is noticed. A front segment
        // still in its delay sleeps until readyAt, rounded up to whole ms: 2.3 ms left gives 3. A
        // segment already sending waits 1 ms for its next bytes to come due.
        int timeout = 500;
        if (!queue.empty()) {
            const Segment& s = queue.front();
            timeout = s.readyAt > now ? int((s.readyAt - now + 999'999) / 1'000'000) : 1;
        }
        pollfd p{master, POLLIN, 0};
        int r = ::poll(&p, 1, timeout);
        if (r > 0 && (p.revents & POLLIN)) {
            // Up to 4096 bytes per pass; a frame split across reads is joined by the receiver's
            // partial-frame state.
            ssize_t n = ::read(master, in.data(), in.size());
            if (n > 0) {
                std::vector<RxReceiver::Output> out;
                receiver.Feed(in.data(), size_t(n), out);
                for (const auto& o : out)
                    enqueue(o);
                // Once per stored write, the memory is flushed to its file and, with --save-icf,
                // the map is saved; failures are logged and serving goes on.
                if (receiver.TakeChanged()) {
                    std::string error;
                    if (!memory.Flush(error))
                        logLine(error + "; the written map lives only until the simulator stops");
                    if (!savePath.empty() && !saveIcf(savePath, memory))
                        logLine(savePath + ": the clone data file was not saved");
                }
            }
        }
        // A hang-up in a write is raised inside Feed; the loop ends here before any queued answer
        // is sent.
        if (receiver.HangUpNow())
            break;
    }
    ::close(hold);
    ::close(master);
    // g_stop tells a signal stop from a hang-up; both exit with status 0.
    if (g_stop)
        logLine("stopped");
    else
        logLine("hung up");
    return 0;
}
