/*
 * Runs every clone operation through one driver. Each entry point refuses while the driver is
 * busy, records the finish callback and, for reads and writes, the byte total of the ranges,
 * configures the driver and starts it. started then opens the progress window and a periodic tick
 * that refreshes it and estimates the voice time remaining. When the driver reports back, complete
 * lets the information or read handler judge the result, shows any error, closes the window, sends
 * the end events and finally calls the finish callback.
 */
#include "clone/indCloneMan.h"

#include "base/cmcEvMan.h"
#include "base/cmcTask.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/SerialDevice.h"
#include "platform/TextCodec.h"
#include "text/cmcGTex.h"

#include <vector>

using namespace std::chrono_literals;

namespace {

// Codes above kLastCodeLine, or negative ones, have no line of their own and show line
// kCannotClone.
constexpr int kLastCodeLine = 17;
constexpr int kCannotClone = 1;

bool isVoice(indCloneMan::Phase phase)
{
    return phase == indCloneMan::Phase::VoiceRead || phase == indCloneMan::Phase::VoiceWrite;
}

// The hint lines under each code's line.
std::vector<int> hintLines(int code)
{
    switch (code) {
    case 0:
    case 16:
        return {};
    case 10: return {0, 2, 3};
    case 11:
    case 12: return {0, 1, 2, 3, 4, 5};
    case 13: return {6, 7};
    case 14: return {0, 4, 5};
    default: return {0, 1, 2, 3};
    }
}

std::string replaceFirst(std::string text, const std::string& placeholder, const std::string& value)
{
    // Only the first occurrence is replaced, so a text with two placeholders needs two calls, as
    // PortHint does.
    if (size_t at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), value);
    return text;
}

} // namespace

indCloneMan::indCloneMan(std::function<int()> comPort, std::unique_ptr<platform::SerialDevice> device)
    : comPort_(std::move(comPort)), driver_(std::move(device)), progressTask_(std::make_unique<cmcTask>())
{
    progressTask_->SetHandler([this](cmcTask*) { progressTick(); });
}

indCloneMan::~indCloneMan()
{
    progressTask_->Clear();
    if (progressOpen_ && progress_)
        progress_->Close();
}

void indCloneMan::SetInformationHandler(Callback handler, void* context)
{
    infoHandler_ = handler;
    infoContext_ = context;
}

void indCloneMan::SetReadHandler(Callback handler, void* context)
{
    readHandler_ = handler;
    readContext_ = context;
}

void indCloneMan::configure()
{
    // The port is read again before each operation, so a changed setting takes effect on the next
    // one.
    port_ = comPort_ ? comPort_() : 0;
    driver_.SetPort(port_, kPortSettings);
    driver_.SetSettleDelay(200ms);
    driver_.SetAppendFrameCount(true);
    driver_.SetDataBytesPerFrame(32);
    driver_.SetEndAnswerTimeout(10000ms);
    driver_.SetAddress32(true);
    driver_.SetReadChunk(4096);
}

bool indCloneMan::Information(Callback finish, void* context)
{
    int port = comPort_ ? comPort_() : 0;
    if (port < kFirstPort || port > kLastPort) {
        platform::showMessage(GTextBlock("GI_Mess_ComSettingErr_Head"), GText("GI_Sys_AppTitle", 0),
                              platform::Icon::Stop);
        return false;
    }
    if (driver_.IsBusy())
        return false;
    EvMan().Send(kEvCloneStarts);
    finish_ = finish;
    finishContext_ = context;
    // Information has no ranges or byte total and never opens the progress window or allows
    // cancelling.
    ranges_ = nullptr;
    total_ = 0;
    cancellable_ = false;
    configure();
    return driver_.StartInfo(&indCloneMan::completed, this);
}

bool indCloneMan::Read(const cmcCloneRange* ranges, Callback finish, void* context, Phase phase)
{
    if (driver_.IsBusy())
        return false;
    total_ = 0;
    // Sums range lengths up to the first entry whose first exceeds last, widening to 64 bits
    // before subtracting: 0..0x0FFF and 0x2000..0x2FFF followed by a terminator give 8192.
    for (const cmcCloneRange* r = ranges; r && r->first <= r->last; ++r)
        total_ += uint64_t(int64_t(r->last) - r->first + 1);
    finish_ = finish;
    finishContext_ = context;
    ranges_ = ranges;
    configure();
    if (!driver_.StartRead(ranges, &indCloneMan::completed, this))
        return false;
    started(phase);
    return true;
}

bool indCloneMan::Write(const cmcEeprom& image, const cmcCloneRange* ranges, Callback finish, void* context,
                        Phase phase)
{
    // The lambda captures by reference and runs inside write, before this call returns, so image
    // and ranges are still alive.
    return write([&] { return driver_.StartWrite(image, ranges, &indCloneMan::completed, this); }, ranges, finish,
                 context, phase);
}

bool indCloneMan::Write(cmcEeprom&& image, const cmcCloneRange* ranges, Callback finish, void* context, Phase phase)
{
    return write([&] { return driver_.StartWrite(std::move(image), ranges, &indCloneMan::completed, this); }, ranges,
                 finish, context, phase);
}

bool indCloneMan::write(const std::function<bool()>& start, const cmcCloneRange* ranges, Callback finish,
                        void* context, Phase phase)
{
    if (driver_.IsBusy())
        return false;
    total_ = 0;
    for (const cmcCloneRange* r = ranges; r && r->first <= r->last; ++r)
        total_ += uint64_t(int64_t(r->last) - r->first + 1);
    finish_ = finish;
    finishContext_ = context;
    ranges_ = ranges;
    configure();
    if (!start())
        return false;
    started(phase);
    return true;
}

void indCloneMan::started(Phase phase)
{
    phase_ = phase;
    cancellable_ = isVoice(phase);
    // A new number for each transfer lets RequestCancel tell whether its question outlived the
    // transfer it was asked about.
    ++transfer_;
    rateStarted_ = false;
    openProgress();
}

void indCloneMan::openProgress()
{
    if (progress_ && !progressOpen_) {
        cmcCloneProgress::Options options;
        options.timed = isVoice(phase_);
        if (cancellable_)
            options.cancel = [this] { return RequestCancel(); };
        progress_->Open(GText("GI_Mess_Clone_Progress", 0), GText("GI_Mess_Clone_Progress", 1 + int(phase_)),
                        options);
        progressOpen_ = true;
        progress_->Update(Progress());
    }
    // The tick runs even without a window, since it also records when data started to flow.
    progressTask_->Start(kProgressTickMs);
}

cmcCloneProgress::State indCloneMan::Progress() const
{
    cmcCloneProgress::State state;
    state.total = total_;
    // Clamped to the total; 500 of 1000 bytes fills 33 * 500 / 1000 = 16 segments.
    state.done = total_ == 0 ? 0 : std::min<uint64_t>(driver_.DataByteCount(), total_);
    state.filled = cloneprogress::Filled(state.done, state.total);
    if (isVoice(phase_) && driver_.IsBusy())
        state.remaining = remainingText();
    return state;
}

// From the rate since data began to flow, so the settle delay and the requests before it do
// not count; "estimating" until there is a second of it.
std::string indCloneMan::remainingText() const
{
    uint64_t done = std::min<uint64_t>(driver_.DataByteCount(), total_);
    // Unsigned subtraction keeps the elapsed time right across one wrap of the millisecond tick.
    uint32_t elapsed = rateStarted_ ? platform::clock().tickMs() - rateStartMs_ : 0;
    if (!rateStarted_ || elapsed < kRateSampleMs || done <= rateStartDone_)
        return GText("GI_Mess_Clone_Remaining", 1);
    uint64_t left = total_ - done;
    // Scales the remaining bytes by the measured rate and rounds up to whole seconds: 800000 left
    // with 100000 done in 5000 ms gives 40000 ms, shown as 0:00:40.
    uint64_t seconds = (left * elapsed / (done - rateStartDone_) + 999) / 1000;
    char time[32];
    std::snprintf(time, sizeof time, "%d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
    return replaceFirst(GText("GI_Mess_Clone_Remaining", 0), "%s", time);
}

void indCloneMan::progressTick()
{
    if (!rateStarted_ && driver_.DataByteCount() > 0) {
        rateStarted_ = true;
        rateStartMs_ = platform::clock().tickMs();
        rateStartDone_ = driver_.DataByteCount();
    }
    if (progressOpen_ && progress_)
        progress_->Update(Progress());
    if (!driver_.IsBusy())
        progressTask_->Stop();
}

bool indCloneMan::CanCancel() const { return cancellable_ && driver_.IsBusy(); }

std::string indCloneMan::CancelWarning() const
{
    return CanCancel() && phase_ == Phase::VoiceWrite ? GTextBlock("GI_Mess_Clone_CancelWrite") : std::string();
}

bool indCloneMan::Cancel() { return CanCancel() && driver_.Abort(); }

bool indCloneMan::RequestCancel()
{
    if (!CanCancel())
        return false;
    std::string warning = CancelWarning();
    if (!warning.empty()) {
        // The transfer goes on while the question shows; it may end meanwhile.
        uint64_t asked = transfer_;
        platform::Answer answer = platform::showMessage(warning, GText("GI_Sys_AppTitle", 0), platform::Icon::Exclamation,
                                                        platform::Buttons::OkCancel, platform::Answer::Cancel);
        // A different count means another transfer started while the question showed; if the
        // transfer merely ended, the CanCancel check inside Cancel refuses.
        if (answer != platform::Answer::Ok || asked != transfer_)
            return false;
    }
    return Cancel();
}

// The driver takes a plain function and a context pointer, so this forwards to the member.
void indCloneMan::completed(void* context, cmcCloneResult* result) { static_cast<indCloneMan*>(context)->complete(result); }

void indCloneMan::complete(cmcCloneResult* result)
{
    // The handlers judge what arrived; a failed operation keeps the driver's own code.
    if (result->code == CodeOk && result->mode == cmcCloneDrv::ModeInfo) {
        if (infoHandler_)
            infoHandler_(infoContext_, result);
        else
            result->code = CodeIllegalInformation;
    } else if (result->code == CodeOk && result->mode == cmcCloneDrv::ModeRead) {
        if (readHandler_)
            readHandler_(readContext_, result);
        else
            result->code = CodeMissing;
    }

    // No cancel is possible once a result is in, even while the message below shows.
    cancellable_ = false;
    // A cancel was the user's own doing: nothing to report.
    if (result->code != CodeOk && result->code != CodeCancelled) {
        std::string text = ErrorMessage(result->code, port_, result->code == CodePort ? PortHint(port_) : std::string());
        if (!errorNote_.empty())
            text += "\n\n" + errorNote_;
        platform::showMessage(text, GText("GI_Sys_AppTitle", 0), platform::Icon::Stop);
    }
    errorNote_.clear();

    EvMan().Send(kEvProgressClosed);
    progressTask_->Stop();
    if (progressOpen_) {
        progressOpen_ = false;
        if (progress_)
            progress_->Close();
    }
    EvMan().Send(kEvCloneEnded, result->code == CodeOk ? 1 : 0);

    // Copied and cleared before the call, so a finish callback that starts another operation sets
    // a fresh callback that is not overwritten here.
    Callback finish = finish_;
    void* context = finishContext_;
    finish_ = nullptr;
    finishContext_ = nullptr;
    if (finish)
        finish(context, result);
    // A chained operation started by the callback keeps its own range list.
    if (!driver_.IsBusy())
        ranges_ = nullptr;
}

std::string indCloneMan::ErrorMessage(int code, int port, const std::string& portHint)
{
    int line = code >= 0 && code <= kLastCodeLine ? code : kCannotClone;
    std::string text = GText("GI_Mess_CloneErr_Head", line);
    if (code == CodePort)
        text = replaceFirst(text, "%d", std::to_string(port));
    std::vector<int> hints = hintLines(code);
    for (size_t i = 0; i < hints.size(); ++i)
        text += (i == 0 ? "\n\n" : "\n") + GText("GI_Mess_CloneErr_Check", hints[i]);
    if (!portHint.empty())
        text += "\n\n" + portHint;
    return text;
}

std::string indCloneMan::PortHint(int port)
{
    cmcComm& comm = driver_.Comm();
    std::string device = platform::fileNameToText(platform::serialDevicePath(port));
    // Permission, Busy and Missing have texts of their own; Other falls through to the system's
    // reason, and None gives nothing.
    switch (comm.LastFailure()) {
    case platform::SerialFailure::None:
        return {};
    case platform::SerialFailure::Permission:
        return replaceFirst(GText("GI_Mess_CloneErr_PortHint", 0), "%s", device);
    case platform::SerialFailure::Busy:
        return replaceFirst(GText("GI_Mess_CloneErr_PortHint", 1), "%s", device);
    case platform::SerialFailure::Missing:
        return replaceFirst(GText("GI_Mess_CloneErr_PortHint", 2), "%s", device);
    case platform::SerialFailure::Other:
        break;
    }
    std::string reason = comm.LastReason();
    if (reason.empty())
        return {};
    // The first call puts the device into the first %s, and the second puts the reason into the
    // next.
    return replaceFirst(replaceFirst(GText("GI_Mess_CloneErr_PortHint", 3), "%s", device), "%s", reason);
}
