/*
 * Serves the clone commands of the CLI: parsing their shared options, drawing a progress line on a
 * terminal, hosting the document image, and running one clone operation. CliCloneHost keeps the
 * destination, which is optional until the receiver reports its own, and uses it for the defaults
 * image, the fix-up, the write copy and the mark check. CliClone wires the port, the manager, the
 * host and the flows together, and routes message boxes to the terminal while it lives. Run then
 * pumps Qt events until the host has a result.
 */
#include "cli/CliClone.h"

#include "cells/DestinationFixUp.h"
#include "cells/NewDocument.h"
#include "cells/cmcStandaloneOps.h"
#include "cells/indActiveCell.h"
#include "markup/cmcFCache.h"
#include "platform/SettingsStore.h"
#include "platform/TextCodec.h"
#include "shell/WarningChecks.h"
#include "shell/indMain.h"
#include "text/cmcGTex.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <unistd.h>

namespace cliclone {

namespace {

// "1,3": track numbers from 1 to 32, each once, in ascending order.
bool parseTracks(const std::string& text, std::vector<int>& tracks)
{
    // Example: "3,1,3" reads as 3, 1 and 3, and is then sorted and stripped of duplicates to give
    // 1 and 3.
    std::stringstream list(text);
    std::string item;
    tracks.clear();
    while (std::getline(list, item, ',')) {
        std::optional<int> track = CliNumber(item, 1, 32);
        if (!track)
            return false;
        tracks.push_back(*track);
    }
    std::sort(tracks.begin(), tracks.end());
    tracks.erase(std::unique(tracks.begin(), tracks.end()), tracks.end());
    // The empty test comes first, so back() is never called on an empty text. A trailing comma, as
    // in "1,", is rejected even though getline yields only "1".
    return !tracks.empty() && text.back() != ',';
}

} // namespace

bool Parse(const char* name, const std::vector<std::string>& args, const Accepts& accepts, Options& options)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // -o and --tracks take a value only for commands that accept them; otherwise they fall
        // through to the unknown-option branch.
        bool valued = a == "--port" || a == "--destination" || (accepts.output && a == "-o") ||
                      (accepts.tracks && a == "--tracks");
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
            } else if (a == "--tracks" && !parseTracks(value, options.tracks)) {
                std::fprintf(stderr, "%s: --tracks takes track numbers from 1 to 32, such as 1,3\n", name);
                return false;
            }
        } else if ((accepts.yes || accepts.writeGuards) && a == "--yes") {
            options.yes = true;
        } else if (accepts.writeGuards && a == "--no-backup") {
            options.backup = false;
        } else if (accepts.writeGuards && a == "--no-verify") {
            options.verify = false;
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "%s: unknown option %s (see --help)\n", name, a.c_str());
            return false;
        } else {
            options.files.push_back(a);
        }
    }
    // The number of files is not checked here; that is left to each command.
    return true;
}

int StoredPort()
{
    platform::SettingsStore store(platform::SettingsStore::Scope::User);
    std::optional<int32_t> port = store.readInt("Global", "ComPort");
    // A missing setting or a port outside 1..256 gives 0.
    return port && *port >= 1 && *port <= 256 ? *port : 0;
}

// Progress line -------------------------------------------------------------------------------

TerminalProgress::TerminalProgress() : shown_(::isatty(STDERR_FILENO) == 1) {}

void TerminalProgress::Open(const std::string&, const std::string& phase, const Options&)
{
    // The phase text is kept for every later update, and clearing line_ makes the first update
    // always draw.
    phase_ = platform::toUtf8(phase);
    line_.clear();
}

void TerminalProgress::Update(const State& state)
{
    // Example: 30 of 120 done gives 25; a total of 0 gives 0 instead of dividing by zero.
    int percent = state.total ? int(100 * state.done / state.total) : 0;
    char text[32];
    std::snprintf(text, sizeof text, " %3d%%", percent);
    std::string line = phase_ + text;
    if (!state.remaining.empty())
        line += "  " + platform::toUtf8(state.remaining);
    // When the text has not changed, nothing is redrawn, so repeated updates with the same percent
    // cost nothing.
    if (!shown_ || line == line_)
        return;
    line_ = line;
    // Back to the start of the line, and clear what a longer line left.
    std::fprintf(stderr, "\r%s\033[K", line.c_str());
    std::fflush(stderr);
}

void TerminalProgress::Close()
{
    // A newline is printed only if a line was drawn, so the next output starts on a fresh line.
    if (shown_ && !line_.empty())
        std::fprintf(stderr, "\n");
}

// Host --------------------------------------------------------------------------------------------

CliCloneHost::CliCloneHost(CliSession& session, std::optional<indDestination> destination, std::string file)
    : session_(session), destination_(std::move(destination)), file_(std::move(file))
{
    // The document is sized up front so that reads and defaults cover the full memory map.
    document_.SetSize(int32_t(indMain::kImageSize));
}

std::optional<int> CliCloneHost::RequiredDestination()
{
    // Having no destination lets the receiver's own be taken in TakeReceiverOptions.
    if (!destination_)
        return std::nullopt;
    return destination_->Code();
}

void CliCloneHost::TakeReceiverOptions(const indReceiverInfo& info)
{
    if (!destination_) {
        // As Initial Setup does: the receiver's destination becomes the one to work for.
        destination_ = indDestination(info.Destination(), info.RxExpansion(), info.FccInhibit());
    } else if (destination_->Code() < 17) {
        destination_->SetRxExpansion(info.RxExpansion());
        destination_->SetFccInhibit(info.FccInhibit());
    }
    // Each pending step clears its flag before it runs, so it happens once. By this point
    // destination_ has been set on either branch above.
    if (raw_) {
        raw_ = false;
        fixUp();
    }
    if (blank_) {
        blank_ = false;
        BuildNewDocumentImage(document_, destination_->Code());
    }
}

// Every call counts all marks again, but the lines are printed only on the first call.
std::pair<int, int> CliCloneHost::CheckMarks()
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
    // Flushed at once so that the mark lines come out before later messages on standard error.
    std::fflush(stdout);
    return {errors, warnings};
}

void CliCloneHost::PrepareWriteCopy(cmcEeprom& copy)
{
    cmcEeprom defaults;
    // The defaults image is rebuilt for the current code on every call, and the write copy is
    // prepared against it.
    BuildNewDocumentImage(defaults, destination_->Code());
    ::PrepareWriteCopy(copy, defaults, *destination_);
}

void CliCloneHost::DocumentRead()
{
    // Tones are cleaned before the fix-up runs on the image that was just read.
    CleanTonesAfterRead(document_, *destination_);
    fixUp();
}

void CliCloneHost::fixUp()
{
    cmcEeprom defaults;
    BuildNewDocumentImage(defaults, destination_->Code());
    // The fix-up compares the document with a fresh defaults image for the same code, and reports
    // through the session's events.
    ApplyDestinationFixUp(document_, defaults, *destination_, VoiceSlotsOf(document_), &session_.Events());
}

// Runner ------------------------------------------------------------------------------------------

namespace {

// --destination, else the stored setup; nothing on a machine that has none, so that the
// receiver's own is taken.
std::optional<indDestination> destinationOf(const Options& options)
{
    // A code given with --destination comes without option flags; TakeReceiverOptions fills them
    // in later.
    if (options.destination)
        return indDestination(*options.destination);
    indDestination stored = indMain::StoredDestination();
    // A stored code of 16 or more means no destination, so nullopt is returned.
    if (stored.Code() < 16)
        return stored;
    return std::nullopt;
}

} // namespace

// port_ is initialised before manager_, and the manager's lambda reads it each time it is called.
// A port of 0 means none was given or stored.
CliClone::CliClone(const Options& options, std::string file)
    : port_(options.port.value_or(StoredPort())), yes_(options.yes), manager_([this] { return port_; }),
      host_(session_, destinationOf(options), std::move(file)), flows_(manager_, host_)
{
    manager_.SetProgressWindow(&progress_);
    host_.SetGuards(options.backup, options.verify);
    // The previous handler is saved so that the destructor can put it back.
    previous_ = platform::setMessageHandler([this](const platform::MessageRequest& box) { return show(box); });
}

CliClone::~CliClone() { platform::setMessageHandler(std::move(previous_)); }

Status CliClone::Run(bool started)
{
    if (!started)
        return kFailed;
    // Events are pumped in waits of up to 50 ms until the host reports a result.
    while (!host_.Result())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Any outcome other than Done or CheckFailed counts as a failure.
    switch (*host_.Result()) {
    case Outcome::Done: return kSuccess;
    case Outcome::CheckFailed: return kCheckErrors;
    default: return kFailed;
    }
}

platform::Answer CliClone::show(const platform::MessageRequest& box)
{
    std::string text = platform::toUtf8(box.text);
    std::fprintf(stderr, "%s\n", text.c_str());
    // Boxes without a choice are only printed, and answered Ok.
    if (box.buttons != platform::Buttons::OkCancel)
        return platform::Answer::Ok;
    if (yes_)
        return platform::Answer::Ok;
    // Without --yes a write goes on only when a user at a terminal says so, and never over
    // warnings.
    bool warning = box.text == GTextBlock("GI_Mess_DataWarn");
    // Without a terminal on standard input nobody can answer, so the write is cancelled.
    if (warning || ::isatty(STDIN_FILENO) != 1) {
        std::fprintf(stderr, "Not confirmed: give --yes to write.\n");
        return platform::Answer::Cancel;
    }
    std::fprintf(stderr, "[y/N] ");
    std::fflush(stderr);
    // Only the first character of the reply counts. For example, "yes" confirms, while an empty
    // line or end of input cancels.
    char line[16] = {};
    if (!std::fgets(line, sizeof line, stdin))
        return platform::Answer::Cancel;
    return line[0] == 'y' || line[0] == 'Y' ? platform::Answer::Ok : platform::Answer::Cancel;
}

} // namespace cliclone
