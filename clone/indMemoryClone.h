#pragma once

#include "clone/indCloneMan.h"
#include "clone/indReceiverInfo.h"
#include "image/cmcEeprom.h"

#include <optional>
#include <string>
#include <utility>

// What the memory clone commands need of the program around them: the document, its save
// question, its checks and the steps that prepare it for the receiver and take it back. The
// desktop program's main object answers with its windows and events, pelrun-cli with a file
// and standard error.
class indMemoryCloneHost {
public:
    enum class Command { Read, Write, Information };
    enum class Outcome {
        Done,
        Cancelled,    // the user said no (save question, confirmation)
        CloneFailed,  // a clone error, already shown
        CheckFailed,  // the sheets carry error marks; nothing was sent
        BackupFailed, // nothing was written
        VerifyFailed, // written, but not read back as sent
    };

    virtual ~indMemoryCloneHost() = default;

    [[nodiscard]] virtual cmcEeprom& Document() = 0;
    // Before a read replaces the document: may its changes be given up? False stops.
    virtual bool MayReplaceDocument() = 0;
    // Before a write: an edit in progress goes into the document.
    virtual void CommitEdit() = 0;
    // The destination the receiver must have (16 when none is held, which no receiver has),
    // or nothing when any receiver is welcome, as during Initial Setup.
    [[nodiscard]] virtual std::optional<int> RequiredDestination() = 0;
    // The receiver's information was read: its option flags become the program's.
    virtual void TakeReceiverOptions(const indReceiverInfo& info) = 0;
    // Refreshes what shows the document and returns its error and warning marks.
    virtual std::pair<int, int> CheckMarks() = 0;
    // Brings the document into line with the destination before a write.
    virtual void StoreModel() = 0;
    // Turns a copy of the document into what the receiver gets.
    virtual void PrepareWriteCopy(cmcEeprom& copy) = 0;
    // The document now holds what was read: it is cleaned up, applied and becomes a modified,
    // untitled document.
    virtual void DocumentRead() = 0;
    // A write succeeded.
    virtual void WriteDone() = 0;
    // Clone Information read the receiver's information.
    virtual void InformationRead(const indReceiverInfo& info) = 0;
    [[nodiscard]] virtual bool BackupBeforeWrite() = 0;
    [[nodiscard]] virtual bool VerifyAfterWrite() = 0;
    // Every command that started ends here, once.
    virtual void Finished(Command command, Outcome outcome) {}
};

// Clone Read, Clone Write and Clone Information of the memory image. Each begins with an
// information exchange, so that the receiver's model and destination are known before any
// memory moves, and goes on from the clone manager's finish callbacks. A write is confirmed
// by the user, asks the receiver again afterwards, backs its memory up first and reads back
// what it wrote, when the host wants that. The manager shows every clone error; the flows
// show their own questions and results.
//
// The flows install the information handler on the manager at construction and their read
// handler before each of their reads; other flows (voice memory) may install theirs between.
class indMemoryClone {
public:
    using Command = indMemoryCloneHost::Command;
    using Outcome = indMemoryCloneHost::Outcome;

    static constexpr uint16_t kModelCode = 9881;
    static constexpr uint16_t kModelSubCode = 1;
    static constexpr const char* kFormatSignature = "FerxCloneFormat3";

    indMemoryClone(indCloneMan& manager, indMemoryCloneHost& host);
    ~indMemoryClone();
    indMemoryClone(const indMemoryClone&) = delete;
    indMemoryClone& operator=(const indMemoryClone&) = delete;

    // False when the command did not start (the manager is busy, the user kept the document,
    // the COM port setting was refused); a command that started ends in Finished, once.
    bool Read();
    bool Write();
    bool Information();

    // The receiver information of the last successful exchange.
    [[nodiscard]] const std::optional<indReceiverInfo>& ReceiverInfo() const { return info_; }
    // The backup of the last write, empty when none was made.
    [[nodiscard]] const std::string& LastBackup() const { return backup_; }
    // The list the last write sent.
    [[nodiscard]] const cmcCloneRange* WriteRanges() const { return writeList_; }

    // The information handler's checks on a successful exchange: model code (else 11), sub-code
    // (14), the information block (11) and the destination (13).
    void CheckInformation(cmcCloneResult& result);

private:
    static void onInformation(void* context, cmcCloneResult* result);
    static void onMemoryRead(void* context, cmcCloneResult* result);
    static void onVerifyRead(void* context, cmcCloneResult* result);
    static void afterInfoForRead(void* context, cmcCloneResult* result);
    static void afterRead(void* context, cmcCloneResult* result);
    static void afterInfoForWrite(void* context, cmcCloneResult* result);
    static void afterBackup(void* context, cmcCloneResult* result);
    static void afterWrite(void* context, cmcCloneResult* result);
    static void afterVerify(void* context, cmcCloneResult* result);
    static void afterInformation(void* context, cmcCloneResult* result);

    bool begin(Command command);
    bool startInformation(indCloneMan::Callback next);
    void writeSecondPass();
    void startWrite();
    void verify(const cmcCloneResult& result);
    void succeeded(bool verified);
    void finish(Outcome outcome);
    [[nodiscard]] std::string backupNote() const;

    indCloneMan& manager_;
    indMemoryCloneHost& host_;
    Command command_ = Command::Read;
    std::optional<indReceiverInfo> info_;
    bool confirmed_ = false;
    const cmcCloneRange* writeList_ = nullptr;
    cmcEeprom packed_;
    std::string backup_;
};
