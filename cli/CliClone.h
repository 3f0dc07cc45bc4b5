#pragma once

// What the clone commands of pelrun-cli share: their options, the progress line, and the stand-in
// for the main window that runs the desktop program's clone manager and memory clone flows with a
// document held in memory, messages on standard error and questions answered by --yes.
#include "cli/CliSession.h"

#include "clone/cmcCloneProgress.h"
#include "clone/indCloneMan.h"
#include "clone/indMemoryClone.h"
#include "cells/indDestination.h"
#include "image/cmcEeprom.h"
#include "platform/MessageBox.h"

#include <optional>
#include <string>
#include <vector>

namespace cliclone {

using Outcome = indMemoryCloneHost::Outcome;

// The exit statuses every command shares.
enum Status { kSuccess = 0, kFailed = 1, kUsage = 2, kCheckErrors = 3 };

struct Options {
    std::optional<int> port;
    std::optional<int> destination;
    std::string output;
    std::vector<std::string> files;
    std::vector<int> tracks; // --tracks, counted from 1
    bool yes = false;
    bool backup = true;
    bool verify = true;
};

// The options a command takes besides --port and --destination.
struct Accepts {
    bool output = false; // -o
    bool yes = false;
    bool writeGuards = false; // --no-backup, --no-verify
    bool tracks = false;
};

// Parses the options a clone command takes; false (with the message printed) on wrong usage.
bool Parse(const char* name, const std::vector<std::string>& args, const Accepts& accepts, Options& options);

// The stored COM port when none is given; 0 when none is stored either (the clone manager then
// shows the COM setting message).
int StoredPort();

// A terminal gets one progress line per phase, redrawn in place, with the time remaining when
// the phase tells it.
class TerminalProgress final : public cmcCloneProgress {
public:
    TerminalProgress();
    void Open(const std::string& caption, const std::string& phase, const Options& options) override;
    void Update(const State& state) override;
    void Close() override;

private:
    bool shown_;
    std::string phase_;
    std::string line_;
};

// The main window's part in the memory flows, for one command line.
class CliCloneHost final : public indMemoryCloneHost {
public:
    CliCloneHost(CliSession& session, std::optional<indDestination> destination, std::string file);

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
    std::optional<int> RequiredDestination() override;
    void TakeReceiverOptions(const indReceiverInfo& info) override;
    std::pair<int, int> CheckMarks() override;
    void StoreModel() override { fixUp(); }
    void PrepareWriteCopy(cmcEeprom& copy) override;
    void DocumentRead() override;
    void WriteDone() override {}
    void InformationRead(const indReceiverInfo& info) override { info_ = info; }
    bool BackupBeforeWrite() override { return backup_; }
    bool VerifyAfterWrite() override { return verify_; }
    void Finished(Command, Outcome outcome) override { outcome_ = outcome; }

    [[nodiscard]] const std::optional<indReceiverInfo>& Information() const { return info_; }

private:
    void fixUp();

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
// The memory flows are there for every command: they check the receiver's information.
class CliClone {
public:
    CliClone(const Options& options, std::string file);
    ~CliClone();
    CliClone(const CliClone&) = delete;
    CliClone& operator=(const CliClone&) = delete;

    CliCloneHost& Host() { return host_; }
    indMemoryClone& Flows() { return flows_; }
    indCloneMan& Manager() { return manager_; }

    // The command's status once the memory flow has ended; a command that did not start failed.
    Status Run(bool started);

private:
    platform::Answer show(const platform::MessageRequest& box);

    int port_;
    bool yes_;
    CliSession session_;
    TerminalProgress progress_;
    indCloneMan manager_;
    CliCloneHost host_;
    indMemoryClone flows_;
    platform::MessageHandler previous_;
};

} // namespace cliclone
