// pelrun-cli info, read and write: the desktop program's clone commands without a window. They
// run the same clone manager and memory clone flows; this file only stands in for the main
// window: a document held in memory, messages on standard error, questions answered by
// --yes, a progress line on a terminal.
#include "cli/Command.h"

#include "cli/CliSession.h"

#include "cells/DestinationFixUp.h"
#include "cells/NewDocument.h"
#include "cells/cmcStandaloneOps.h"
#include "cells/indActiveCell.h"
#include "cells/indDestination.h"
#include "clone/indCloneMan.h"
#include "clone/indMemoryClone.h"
#include "image/CloneMap.h"
#include "image/cmcEeprom.h"
#include "markup/cmcFCache.h"
#include "platform/MessageBox.h"
#include "platform/SettingsStore.h"
#include "platform/TextCodec.h"
#include "shell/WarningChecks.h"
#include "shell/indMain.h"
#include "text/cmcGTex.h"

#include <QCoreApplication>

#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

using Outcome = indMemoryCloneHost::Outcome;

// The exit statuses every command shares.
enum Status { kSuccess = 0, kFailed = 1, kUsage = 2, kCheckErrors = 3 };

struct Options {
    std::optional<int> port;
    std::optional<int> destination;
    std::string output;
    std::vector<std::string> files;
    bool yes = false;
    bool backup = true;
    bool verify = true;
};

// Parses the options a clone command takes; false (with the message printed) on wrong usage.
bool parse(const char* name, const std::vector<std::string>& args, bool takesOutput, bool takesWriteFlags,
           Options& options)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool valued = a == "--port" || a == "--destination" || (takesOutput && a == "-o");
        if (valued) {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "%s: %s needs a value\n", name, a.c_str());
                return false;
            }
            const std::string& value = args[++i];
            if (a == "-o") {
                options.output = value;
            } else if (a == "--port" && !(options.port = CliNumber(value, 1, 256))) {
                std::fprintf(stderr, "%s: --port must be a COM port number from 1 to 256\n", name);
                return false;
            } else if (a == "--destination" && !(options.destination = CliNumber(value, 0, 15))) {
                std::fprintf(stderr, "%s: --destination must be a number from 0 to 15\n", name);
                return false;
            }
        } else if (takesWriteFlags && a == "--yes") {
            options.yes = true;
        } else if (takesWriteFlags && a == "--no-backup") {
            options.backup = false;
        } else if (takesWriteFlags && a == "--no-verify") {
            options.verify = false;
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "%s: unknown option %s (see --help)\n", name, a.c_str());
            return false;
        } else {
            options.files.push_back(a);
        }
    }
    return true;
}

// The stored COM port when none is given; 0 when none is stored either (the clone manager then
// shows the COM setting message).
int storedPort()
{
    platform::SettingsStore store(platform::SettingsStore::Scope::User);
    std::optional<int32_t> port = store.readInt("Global", "ComPort");
    return port && *port >= 1 && *port <= 256 ? *port : 0;
}

// A terminal gets one progress line per phase, redrawn in place.
class TerminalProgress final : public cmcCloneProgress {
public:
    TerminalProgress() : shown_(::isatty(STDERR_FILENO) == 1) {}
    void Open(const std::string&, const std::string& phase, const Options&) override
    {
        phase_ = platform::toUtf8(phase);
        percent_ = -1;
    }
    void Update(const State& state) override
    {
        int percent = state.total ? int(100 * state.done / state.total) : 0;
        if (!shown_ || percent == percent_)
            return;
        percent_ = percent;
        std::fprintf(stderr, "\r%s %3d%%", phase_.c_str(), percent);
        std::fflush(stderr);
    }
    void Close() override
    {
        if (shown_ && percent_ >= 0)
            std::fprintf(stderr, "\n");
    }

private:
    bool shown_;
    std::string phase_;
    int percent_ = -1;
};

// The main window's part in the flows, for one command line.
class CliCloneHost final : public indMemoryCloneHost {
public:
    CliCloneHost(CliSession& session, std::optional<indDestination> destination, std::string file)
        : session_(session), destination_(std::move(destination)), file_(std::move(file))
    {
        document_.SetSize(int32_t(indMain::kImageSize));
    }

    void SetGuards(bool backup, bool verify)
    {
        backup_ = backup;
        verify_ = verify;
    }
    // A document read as the file is, waiting for the receiver's destination to be fixed up.
    void SetRawDocument() { raw_ = true; }
    // No document yet: a read starts from the new document of the receiver's destination, as
    // the desktop program does.
    void StartFromNewDocument() { blank_ = true; }

    [[nodiscard]] std::optional<Outcome> Result() const { return outcome_; }
    [[nodiscard]] const indDestination& Destination() const { return *destination_; }
    [[nodiscard]] bool HasDestination() const { return destination_.has_value(); }
    void SetDestination(const indDestination& destination) { destination_ = destination; }

    cmcEeprom& Document() override { return document_; }
    bool MayReplaceDocument() override { return true; }
    void CommitEdit() override {}
    std::optional<int> RequiredDestination() override
    {
        if (!destination_)
            return std::nullopt;
        return destination_->Code();
    }
    void TakeReceiverOptions(const indReceiverInfo& info) override
    {
        if (!destination_) {
            // As Initial Setup does: the receiver's destination becomes the one to work for.
            destination_ = indDestination(info.Destination(), info.RxExpansion(), info.FccInhibit());
        } else if (destination_->Code() < 17) {
            destination_->SetRxExpansion(info.RxExpansion());
            destination_->SetFccInhibit(info.FccInhibit());
        }
        if (raw_) {
            raw_ = false;
            fixUp();
        }
        if (blank_) {
            blank_ = false;
            BuildNewDocumentImage(document_, destination_->Code());
        }
    }
    std::pair<int, int> CheckMarks() override
    {
        cmcStandaloneOps ops(document_);
        cmcFCache cache(&session_.Store());
        DestinationState state{destination_->Code(), destination_->RxExpansion(), destination_->FccInhibit()};
        indActiveCell::Services services;
        services.ops = &ops;
        services.destination = [state] { return state; };
        services.cache = &cache;
        indActiveCell logic(services);
        int errors = 0, warnings = 0;
        for (const WarningCheck& check : RunWarningChecks(logic, &ops)) {
            if (!check.error && !check.warning)
                continue;
            (check.error ? errors : warnings) += 1;
            if (!marksPrinted_)
                std::printf("%s: %s: %s\n", file_.c_str(), check.error ? "error" : "warning",
                            platform::toUtf8(indMain::TreeCaption(check.callText, document_)).c_str());
        }
        marksPrinted_ = true;
        std::fflush(stdout);
        return {errors, warnings};
    }
    void StoreModel() override { fixUp(); }
    void PrepareWriteCopy(cmcEeprom& copy) override
    {
        cmcEeprom defaults;
        BuildNewDocumentImage(defaults, destination_->Code());
        ::PrepareWriteCopy(copy, defaults, *destination_);
    }
    void DocumentRead() override
    {
        CleanTonesAfterRead(document_, *destination_);
        fixUp();
    }
    void WriteDone() override {}
    void InformationRead(const indReceiverInfo& info) override { info_ = info; }
    bool BackupBeforeWrite() override { return backup_; }
    bool VerifyAfterWrite() override { return verify_; }
    void Finished(Command, Outcome outcome) override { outcome_ = outcome; }

    [[nodiscard]] const std::optional<indReceiverInfo>& Information() const { return info_; }

private:
    void fixUp()
    {
        cmcEeprom defaults;
        BuildNewDocumentImage(defaults, destination_->Code());
        ApplyDestinationFixUp(document_, defaults, *destination_, VoiceSlotsOf(document_), &session_.Events());
    }

    CliSession& session_;
    std::optional<indDestination> destination_;
    std::string file_;
    cmcEeprom document_;
    bool raw_ = false;
    bool blank_ = false;
    bool backup_ = true;
    bool verify_ = true;
    bool marksPrinted_ = false;
    std::optional<Outcome> outcome_;
    std::optional<indReceiverInfo> info_;
};

// Runs one clone command: messages printed as they come on standard error, OK/Cancel questions
// answered by --yes (or, on a terminal, by the user), the event loop turned until the flow ends.
class CliClone {
public:
    CliClone(const Options& options, std::string file)
        : port_(options.port.value_or(storedPort())), yes_(options.yes),
          manager_([this] { return port_; }), host_(session_, destination(options), std::move(file)),
          flows_(manager_, host_)
    {
        manager_.SetProgressWindow(&progress_);
        host_.SetGuards(options.backup, options.verify);
        previous_ = platform::setMessageHandler([this](const platform::MessageRequest& box) { return show(box); });
    }
    ~CliClone() { platform::setMessageHandler(std::move(previous_)); }

    CliCloneHost& Host() { return host_; }
    indMemoryClone& Flows() { return flows_; }

    // The command's status once the flow has ended; a command that did not start failed.
    Status Run(bool started)
    {
        if (!started)
            return kFailed;
        while (!host_.Result())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        switch (*host_.Result()) {
        case Outcome::Done: return kSuccess;
        case Outcome::CheckFailed: return kCheckErrors;
        default: return kFailed;
        }
    }

private:
    // --destination, else the stored setup; nothing on a machine that has none, so that the
    // receiver's own is taken.
    static std::optional<indDestination> destination(const Options& options)
    {
        if (options.destination)
            return indDestination(*options.destination);
        indDestination stored = indMain::StoredDestination();
        if (stored.Code() < 16)
            return stored;
        return std::nullopt;
    }

    platform::Answer show(const platform::MessageRequest& box)
    {
        std::string text = platform::toUtf8(box.text);
        std::fprintf(stderr, "%s\n", text.c_str());
        if (box.buttons != platform::Buttons::OkCancel)
            return platform::Answer::Ok;
        if (yes_)
            return platform::Answer::Ok;
        // Without --yes a write goes on only when a user at a terminal says so, and never over
        // warnings.
        bool warning = box.text == GTextBlock("GI_Mess_DataWarn");
        if (warning || ::isatty(STDIN_FILENO) != 1) {
            std::fprintf(stderr, "Not confirmed: give --yes to write.\n");
            return platform::Answer::Cancel;
        }
        std::fprintf(stderr, "[y/N] ");
        std::fflush(stderr);
        char line[16] = {};
        if (!std::fgets(line, sizeof line, stdin))
            return platform::Answer::Cancel;
        return line[0] == 'y' || line[0] == 'Y' ? platform::Answer::Ok : platform::Answer::Cancel;
    }

    int port_;
    bool yes_;
    CliSession session_;
    TerminalProgress progress_;
    indCloneMan manager_;
    CliCloneHost host_;
    indMemoryClone flows_;
    platform::MessageHandler previous_;
};

std::string voiceTracks(const indReceiverInfo& info)
{
    std::string tracks;
    int count = 0;
    for (int t = 0; t < indReceiverInfo::kVoiceTracks; ++t) {
        uint16_t end = info.VoiceTrackEnd(t);
        if (end == 0xFFFF)
            continue;
        char entry[32];
        std::snprintf(entry, sizeof entry, "%s%d (ends at %04X)", count ? ", " : "", t + 1, end);
        tracks += entry;
        ++count;
    }
    return count ? std::to_string(count) + ": " + tracks : std::string("none");
}

std::string printableComment(const std::string& comment)
{
    std::string out;
    for (char c : comment)
        out += c >= 0x20 && c < 0x7F ? c : ' ';
    size_t end = out.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : out.substr(0, end + 1);
}

int runInfo(const std::vector<std::string>& args)
{
    const char* name = "pelrun-cli info";
    Options options;
    if (!parse(name, args, false, false, options))
        return kUsage;
    if (!options.files.empty()) {
        std::fprintf(stderr, "%s: unexpected argument %s (see --help)\n", name, options.files[0].c_str());
        return kUsage;
    }
    CliClone clone(options, {});
    Status status = clone.Run(clone.Flows().Information());
    if (status != kSuccess)
        return status;
    const indReceiverInfo& info = *clone.Host().Information();
    std::string firmware = info.Firmware();
    std::printf("Comment:            %s\n", printableComment(info.Comment()).c_str());
    std::printf("Destination:        %d %s\n", info.Destination(), DestinationName(info.Destination()).c_str());
    std::printf("Rx expansion:       %s\n", info.RxExpansion() ? "Expansion" : "Inhibit");
    std::printf("FCC inhibit:        %s\n", info.FccInhibit() ? "Inhibit" : "Normal");
    std::printf("Extended table:     %s\n", printableComment(info.TableId()).c_str());
    std::printf("Firmware version:   %s\n", printableComment(firmware).c_str());
    std::printf("Voice tracks:       %s\n", voiceTracks(info).c_str());
    return kSuccess;
}

int runRead(const std::vector<std::string>& args)
{
    const char* name = "pelrun-cli read";
    Options options;
    if (!parse(name, args, true, false, options))
        return kUsage;
    if (options.output.empty() || !options.files.empty()) {
        std::fprintf(stderr, "%s: needs -o FILE and nothing else (see --help)\n", name);
        return kUsage;
    }
    CliClone clone(options, options.output);
    clone.Host().StartFromNewDocument();
    Status status = clone.Run(clone.Flows().Read());
    if (status != kSuccess)
        return status;
    // Saved as Save does: the fix-up again, then the clone data file.
    clone.Host().StoreModel();
    if (clonemap::WriteFile(options.output, clone.Host().Document()) != 0)
        return kFailed;
    return kSuccess;
}

int runWrite(const std::vector<std::string>& args)
{
    const char* name = "pelrun-cli write";
    Options options;
    if (!parse(name, args, false, true, options))
        return kUsage;
    if (options.files.size() != 1) {
        std::fprintf(stderr, "%s: needs exactly one FILE (see --help)\n", name);
        return kUsage;
    }
    const std::string& file = options.files[0];
    CliClone clone(options, file);
    CliCloneHost& host = clone.Host();
    // Opened as Open does; without a destination yet, the fix-up waits for the receiver's.
    if (host.HasDestination()) {
        if (indMain::LoadCloneFile(file, host.Document(), host.Destination(), nullptr) != 0)
            return kFailed;
    } else {
        if (clonemap::ReadChecked(file, host.Document()) != 0)
            return kFailed;
        host.SetRawDocument();
    }
    return clone.Run(clone.Flows().Write());
}

const std::string kCommon =
    "The COM port is --port N (1 to 256), else the one stored by the desktop program.\n"
    "The receiver must have the destination of --destination D (0 to 15), else the one\n"
    "stored by the desktop program's Initial Setup; with neither, the receiver's own is\n"
    "taken. Messages are the desktop program's, on standard error; on a terminal a\n"
    "progress line shows each phase.\n\n"
    "Exit status: 0 success, 1 a file or clone error, 2 wrong usage, 3 check errors.\n";

const std::string kInfoHelp =
    "Usage: pelrun-cli info [--port N] [--destination D]\n\n"
    "Reads the receiver's information as Clone > Information does and prints its comment,\n"
    "destination, the Rx expansion and FCC inhibit flags, the extended table identifier,\n"
    "the firmware version and the voice tracks.\n\n" +
    kCommon;

const std::string kReadHelp =
    "Usage: pelrun-cli read [--port N] [--destination D] -o FILE.icf\n\n"
    "Does what Clone > Read does, then saves the document as Save does. FILE is replaced\n"
    "only once it was written completely.\n\n" +
    kCommon;

const std::string kWriteHelp =
    "Usage: pelrun-cli write [--port N] [--destination D] [--yes] [--no-backup]\n"
    "                        [--no-verify] FILE.icf\n\n"
    "Opens FILE as Open does and does what Clone > Write does. The receiver's information\n"
    "is read and the document checked as the tree marks it: entries with an error mark\n"
    "are printed as 'check' prints them and nothing is written (exit status 3); entries\n"
    "with a warning mark are printed and the write goes on only with --yes. --yes also\n"
    "answers the confirmation; without it a terminal asks, anything else declines.\n"
    "Then the receiver's memory is saved as a backup (~/.local/share/Pelrun/backups),\n"
    "the file is written and read back for comparison; --no-backup and --no-verify leave\n"
    "those steps out.\n\n" +
    kCommon;

const CliRegistration infoRegistration{
    CliCommand{"info", "print the receiver's information", kInfoHelp.c_str(), runInfo}};
const CliRegistration readRegistration{
    CliCommand{"read", "read the receiver's memory into a clone data file", kReadHelp.c_str(), runRead}};
const CliRegistration writeRegistration{
    CliCommand{"write", "write a clone data file to the receiver", kWriteHelp.c_str(), runWrite}};

} // namespace
