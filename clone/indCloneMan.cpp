#include "clone/indCloneMan.h"

#include "base/cmcEvMan.h"
#include "base/cmcTask.h"
#include "platform/MessageBox.h"
#include "platform/SerialDevice.h"
#include "platform/TextCodec.h"
#include "text/cmcGTex.h"

#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int kLastCodeLine = 17;
constexpr int kCannotClone = 1;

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
    ranges_ = nullptr;
    total_ = 0;
    configure();
    return driver_.StartInfo(&indCloneMan::completed, this);
}

bool indCloneMan::Read(const cmcCloneRange* ranges, Callback finish, void* context, Phase phase)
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
    if (!driver_.StartRead(ranges, &indCloneMan::completed, this))
        return false;
    openProgress(phase);
    return true;
}

bool indCloneMan::Write(const cmcEeprom& image, const cmcCloneRange* ranges, Callback finish, void* context,
                        Phase phase)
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
    if (!driver_.StartWrite(image, ranges, &indCloneMan::completed, this))
        return false;
    openProgress(phase);
    return true;
}

void indCloneMan::openProgress(Phase phase)
{
    if (progress_ && !progressOpen_) {
        progress_->Open(GText("GI_Mess_Clone_Progress", 0), GText("GI_Mess_Clone_Progress", 1 + int(phase)));
        progressOpen_ = true;
        progress_->Update(Progress());
    }
    progressTask_->Start(kProgressTickMs);
}

cmcCloneProgress::State indCloneMan::Progress() const
{
    cmcCloneProgress::State state;
    state.total = total_;
    state.done = total_ == 0 ? 0 : std::min<uint64_t>(driver_.DataByteCount(), total_);
    state.filled = cloneprogress::Filled(state.done, state.total);
    return state;
}

void indCloneMan::progressTick()
{
    if (progressOpen_ && progress_)
        progress_->Update(Progress());
    if (!driver_.IsBusy())
        progressTask_->Stop();
}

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

    if (result->code != CodeOk) {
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

    Callback finish = finish_;
    void* context = finishContext_;
    finish_ = nullptr;
    finishContext_ = nullptr;
    if (finish)
        finish(context, result);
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
    return replaceFirst(replaceFirst(GText("GI_Mess_CloneErr_PortHint", 3), "%s", device), "%s", reason);
}
