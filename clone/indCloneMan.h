#pragma once

#include "clone/cmcCloneProgress.h"
#include "clone/indCloneDrv.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

class cmcTask;

// The one object through which the program clones. It owns the clone driver and configures it
// the same way before every operation, refuses a COM port setting outside 1..256 before
// anything starts, shows the progress of reads and writes, hands each finished operation to
// the handler of its kind (information, read), shows the numbered error message, announces
// start (event 36) and end (38, then 37 with 1 on success) and last calls the caller's finish
// callback, also after a failure. Flows chain operations from their finish callbacks: the
// callback is cleared before it is called, so it may start the next operation.
//
// The COM port comes from a function (the settings in the program); the progress window is
// the owner's and may be absent. Failures are result codes; every one is shown once, here.
class indCloneMan {
public:
    using Callback = void (*)(void* context, cmcCloneResult* result);
    // What a read or write is for; its line in the Cloning window. Voice transfers, which take
    // up to half an hour, show the time remaining and may be cancelled.
    enum class Phase { Read, Write, Backup, Verify, VoiceRead, VoiceWrite };

    static constexpr int kProgressTickMs = 30;
    static constexpr int kFirstPort = 1;
    static constexpr int kLastPort = 256;
    static constexpr const char* kPortSettings = "921600,N,8,1";
    static constexpr uint8_t kEvCloneStarts = 36;
    static constexpr uint8_t kEvCloneEnded = 37;
    static constexpr uint8_t kEvProgressClosed = 38;
    enum Code : uint8_t {
        CodeOk = 0,
        CodePort = 2,
        CodeMissing = 8,
        CodeIllegalInformation = 11,
        CodeDestination = 13,
        CodeModel = 14,
        CodeFormat = 15,
        CodeCancelled = cmcCloneDrv::CodeCancelled,
    };
    // Time remaining is shown once the data has flowed this long.
    static constexpr uint32_t kRateSampleMs = 1000;

    explicit indCloneMan(std::function<int()> comPort,
                         std::unique_ptr<platform::SerialDevice> device = platform::createSerialDevice());
    ~indCloneMan();
    indCloneMan(const indCloneMan&) = delete;
    indCloneMan& operator=(const indCloneMan&) = delete;

    void SetProgressWindow(cmcCloneProgress* window) { progress_ = window; }
    void SetModelWords(uint16_t modelCode, uint16_t second) { driver_.SetModelWords(modelCode, second); }
    void SetImageSize(int32_t size) { driver_.SetImageSize(size); }
    void SetInformationHandler(Callback handler, void* context);
    // The voice part replaces it for its own reads.
    void SetReadHandler(Callback handler, void* context);
    [[nodiscard]] std::pair<Callback, void*> ReadHandler() const { return {readHandler_, readContext_}; }
    // A paragraph added to the next error message, e.g. where the data before a write is kept.
    // Cleared when an operation ends.
    void SetErrorNote(std::string note) { errorNote_ = std::move(note); }

    [[nodiscard]] bool IsBusy() const { return driver_.IsBusy(); }

    // A voice read or write runs and may still be stopped.
    [[nodiscard]] bool CanCancel() const;
    // What the user must agree to before a cancel goes ahead (a write left incomplete); empty
    // when nothing needs saying.
    [[nodiscard]] std::string CancelWarning() const;
    // Stops the running voice transfer at once; it ends with CodeCancelled, which shows no
    // message. False when there is nothing to stop.
    bool Cancel();
    // The Cloning window's Cancel button: asks the warning first, if there is one, and cancels
    // only after OK, and only while the same transfer still runs. True when it cancelled.
    bool RequestCancel();

    bool Information(Callback finish, void* context);
    // The range list must live until the finish callback has run.
    bool Read(const cmcCloneRange* ranges, Callback finish, void* context, Phase phase = Phase::Read);
    bool Write(const cmcEeprom& image, const cmcCloneRange* ranges, Callback finish, void* context,
               Phase phase = Phase::Write);
    // Takes the image's bytes rather than a copy, when it has the image size set; `image` is
    // then left empty.
    bool Write(cmcEeprom&& image, const cmcCloneRange* ranges, Callback finish, void* context,
               Phase phase = Phase::Write);

    // The ranges of the running read or write, for its handler; null otherwise.
    [[nodiscard]] const cmcCloneRange* Ranges() const { return ranges_; }
    [[nodiscard]] uint64_t TotalBytes() const { return total_; }
    [[nodiscard]] cmcCloneProgress::State Progress() const;
    [[nodiscard]] indCloneDrv& Driver() { return driver_; }

    // The message a code shows: its line, a blank line and its hint lines. Code 2 names the
    // port, and `portHint` (why the system refused it) follows as a paragraph of its own.
    [[nodiscard]] static std::string ErrorMessage(int code, int port, const std::string& portHint = {});
    // Why the port could not be opened, in words a user can act on; empty when nothing is known.
    [[nodiscard]] std::string PortHint(int port);

private:
    static void completed(void* context, cmcCloneResult* result);
    void complete(cmcCloneResult* result);
    void configure();
    bool write(const std::function<bool()>& start, const cmcCloneRange* ranges, Callback finish, void* context,
               Phase phase);
    void started(Phase phase);
    void openProgress();
    void progressTick();
    [[nodiscard]] std::string remainingText() const;

    std::function<int()> comPort_;
    indCloneDrv driver_;
    std::unique_ptr<cmcTask> progressTask_;
    cmcCloneProgress* progress_ = nullptr;
    bool progressOpen_ = false;

    Callback infoHandler_ = nullptr;
    void* infoContext_ = nullptr;
    Callback readHandler_ = nullptr;
    void* readContext_ = nullptr;
    Callback finish_ = nullptr;
    void* finishContext_ = nullptr;

    const cmcCloneRange* ranges_ = nullptr;
    uint64_t total_ = 0;
    Phase phase_ = Phase::Read;
    bool cancellable_ = false;
    uint64_t transfer_ = 0; // counts the reads and writes started
    // The first progress tick that saw data, for the rate behind the time remaining.
    bool rateStarted_ = false;
    uint32_t rateStartMs_ = 0;
    uint64_t rateStartDone_ = 0;
    int port_ = 0;
    std::string errorNote_;
};
