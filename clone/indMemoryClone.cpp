/*
 * Runs Clone Read, Clone Write and Clone Information as chains of callbacks on the clone manager.
 * Each public command calls begin and then startInformation. Each later step is a static callback
 * that recovers the object from its context pointer and starts the next manager operation or ends
 * the command. The information handler installed at construction checks every exchange and stores
 * the parsed block in info_, which the after-information steps hand to the host. A write builds
 * packed_ and writeList_ once in writeSecondPass; the backup, write and verify steps reuse them,
 * and backup_ feeds the notes shown on failure.
 */
#include "clone/indMemoryClone.h"

#include "clone/CloneBackup.h"
#include "clone/CloneRanges.h"
#include "clone/WriteCopy.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"
#include "text/cmcGTex.h"

#include <cstdio>
#include <cstring>

namespace {

// Every registration in this file passes this or &flows as the context, so the cast recovers the
// same object.
indMemoryClone& self(void* context) { return *static_cast<indMemoryClone*>(context); }

std::string title() { return GText("GI_Sys_AppTitle", 0); }

std::string hex(uint32_t value, int digits)
{
    char text[16];
    // The width comes from digits, so hex(0x1A, 4) gives "001A"; eight digits of a 32-bit value
    // fit the buffer.
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// Fills the "%s" places of a text in order.
std::string fill(std::string text, std::initializer_list<std::string> values)
{
    // With fill("a %s b %s", {"x"}) the result is "a x b %s": places without a value stay as they
    // are.
    size_t from = 0;
    for (const std::string& value : values) {
        size_t at = text.find("%s", from);
        if (at == std::string::npos)
            break;
        text.replace(at, 2, value);
        // The search resumes after the inserted value, so a "%s" inside a value is never filled in
        // turn.
        from = at + value.size();
    }
    return text;
}

} // namespace

indMemoryClone::indMemoryClone(indCloneMan& manager, indMemoryCloneHost& host) : manager_(manager), host_(host)
{
    // The handler checks every exchange the manager makes for this object; the destructor removes
    // it so the manager never calls into a destroyed object.
    manager_.SetInformationHandler(&indMemoryClone::onInformation, this);
}

indMemoryClone::~indMemoryClone() { manager_.SetInformationHandler(nullptr, nullptr); }

bool indMemoryClone::begin(Command command)
{
    // A busy manager refuses the command before anything changes; such a command never reaches
    // Finished.
    if (manager_.IsBusy())
        return false;
    // Kept so that finish can report which command ended.
    command_ = command;
    manager_.SetModelWords(kModelCode, 0);
    return true;
}

bool indMemoryClone::startInformation(indCloneMan::Callback next) { return manager_.Information(next, this); }

void indMemoryClone::finish(Outcome outcome)
{
    // Cleared so the next Write asks for confirmation again, whatever way this one ended.
    confirmed_ = false;
    host_.Finished(command_, outcome);
}

// Information handler -----------------------------------------------------------------------

void indMemoryClone::onInformation(void* context, cmcCloneResult* result) { self(context).CheckInformation(*result); }

void indMemoryClone::CheckInformation(cmcCloneResult& result)
{
    // Only successful exchanges are checked; a failure code from the manager passes through
    // unchanged.
    if (result.code != indCloneMan::CodeOk)
        return;
    if (result.id1 != kModelCode) {
        result.code = indCloneMan::CodeIllegalInformation;
        return;
    }
    if (result.id2 != kModelSubCode) {
        result.code = indCloneMan::CodeModel;
        return;
    }
    std::optional<indReceiverInfo> info = indReceiverInfo::FromAnswer(result.info.Data(), result.info.Count());
    if (!info) {
        result.code = indCloneMan::CodeIllegalInformation;
        return;
    }
    // Stored before the destination check, so a receiver refused for its destination still
    // replaces info_.
    info_ = info;
    std::optional<int> required = host_.RequiredDestination();
    // A held destination of 16 or more always fails; with 3 held, a receiver reporting 3 passes
    // and one reporting 5 gets CodeDestination.
    if (required && (*required >= 16 || *required != info->Destination()))
        result.code = indCloneMan::CodeDestination;
}

// A memory read must carry the clone format signature; the copy only tests it.
void indMemoryClone::onMemoryRead(void* context, cmcCloneResult* result)
{
    // The answer is unpacked over a copy of the document, so the document itself never changes
    // here.
    indMemoryClone& flows = self(context);
    cmcEeprom copy;
    copy.Assign(flows.host_.Document());
    // The signature area is zeroed first, so the test cannot pass on the document's own signature.
    uint8_t blank[cloneranges::kSignatureLength] = {};
    copy.Write(cloneranges::kSignatureAddress, blank, cloneranges::kSignatureLength);
    cloneranges::Unpack(result->image, flows.manager_.Ranges(), copy);
    // A signature address outside the copy also counts as a format fault.
    if (!copy.IsValidAddress(cloneranges::kSignatureAddress + cloneranges::kSignatureLength - 1) ||
        std::memcmp(copy.Data() + cloneranges::kSignatureAddress, kFormatSignature, cloneranges::kSignatureLength) != 0)
        result->code = indCloneMan::CodeFormat;
}

// What a verify reads is compared byte for byte afterwards.
void indMemoryClone::onVerifyRead(void*, cmcCloneResult*) {}

// Clone Read --------------------------------------------------------------------------------

bool indMemoryClone::Read()
{
    if (!begin(Command::Read))
        return false;
    // The busy check comes before this question, so the user is not asked when the command cannot
    // start.
    if (!host_.MayReplaceDocument())
        return false;
    return startInformation(&indMemoryClone::afterInfoForRead);
}

void indMemoryClone::afterInfoForRead(void* context, cmcCloneResult* result)
{
    indMemoryClone& flows = self(context);
    // A manager still busy after the exchange also ends the read.
    if (result->code != indCloneMan::CodeOk || flows.manager_.IsBusy())
        return flows.finish(Outcome::CloneFailed);
    // The read handler is installed again before each read because other flows may have replaced
    // it meanwhile.
    flows.manager_.SetImageSize(int32_t(cloneranges::Total(cloneranges::kRead)));
    flows.manager_.SetReadHandler(&indMemoryClone::onMemoryRead, &flows);
    if (!flows.manager_.Read(cloneranges::kRead, &indMemoryClone::afterRead, &flows, indCloneMan::Phase::Read))
        flows.finish(Outcome::CloneFailed);
}

void indMemoryClone::afterRead(void* context, cmcCloneResult* result)
{
    indMemoryClone& flows = self(context);
    if (result->code != indCloneMan::CodeOk)
        return flows.finish(Outcome::CloneFailed);
    // The receiver's flags first, so that the fix-up of what was read uses them.
    if (flows.info_)
        flows.host_.TakeReceiverOptions(*flows.info_);
    // Only the kRead ranges are overwritten; the rest of the document keeps its bytes.
    cloneranges::Unpack(result->image, cloneranges::kRead, flows.host_.Document());
    flows.host_.DocumentRead();
    flows.finish(Outcome::Done);
}

// Clone Write -------------------------------------------------------------------------------

bool indMemoryClone::Write()
{
    if (!begin(Command::Write))
        return false;
    host_.CommitEdit();
    confirmed_ = false;
    backup_.clear();
    return startInformation(&indMemoryClone::afterInfoForWrite);
}

void indMemoryClone::afterInfoForWrite(void* context, cmcCloneResult* result)
{
    indMemoryClone& flows = self(context);
    if (result->code != indCloneMan::CodeOk)
        return flows.finish(Outcome::CloneFailed);
    // A CodeOk result means CheckInformation passed, so info_ holds this exchange's block.
    flows.host_.TakeReceiverOptions(*flows.info_);
    auto [errors, warnings] = flows.host_.CheckMarks();
    if (errors > 0) {
        platform::showMessage(GTextBlock("GI_Mess_DataError"), title(), platform::Icon::Stop);
        return flows.finish(Outcome::CheckFailed);
    }
    // The error check above runs on both passes; the second pass skips the question.
    if (flows.confirmed_)
        return flows.writeSecondPass();
    std::string question = GTextBlock(warnings > 0 ? "GI_Mess_DataWarn" : "GI_Mess_Confirm_CloneWrite");
    platform::Answer answer =
        platform::showMessage(question, title(), platform::Icon::Exclamation, platform::Buttons::OkCancel);
    if (answer != platform::Answer::Ok)
        return flows.finish(Outcome::Cancelled);
    // The receiver is asked again after the user's answer: it may have been changed meanwhile.
    flows.confirmed_ = true;
    // The same callback runs again, and with confirmed_ set it goes on to writeSecondPass.
    if (!flows.startInformation(&indMemoryClone::afterInfoForWrite))
        flows.finish(Outcome::CloneFailed);
}

void indMemoryClone::writeSecondPass()
{
    // Reset at once, so a failure in a later step leaves no confirmation behind.
    confirmed_ = false;
    host_.StoreModel();
    // The document is prepared by the host, then the copy gets the extended table for this
    // receiver; the write list is chosen from that copy and packed_ holds its ranges end to end.
    cmcEeprom copy;
    copy.Assign(host_.Document());
    host_.PrepareWriteCopy(copy);
    imagedata::ExtendedTableBytes table = writecopy::ExtendedTableFor(*info_);
    copy.Write(cloneranges::kExtendedTableAddress, table.data(), int32_t(table.size()));
    writeList_ = writecopy::WriteList(copy, *info_);
    cloneranges::Pack(copy, writeList_, packed_);

    // Without a backup the write starts at once and backup_ stays empty.
    if (!host_.BackupBeforeWrite())
        return startWrite();
    // The backup reads the same ranges as Clone Read, with the same format check on what arrives.
    manager_.SetImageSize(int32_t(cloneranges::Total(cloneranges::kRead)));
    manager_.SetReadHandler(&indMemoryClone::onMemoryRead, this);
    manager_.SetErrorNote(GTextBlock("GI_Mess_CloneBackup_Failed"));
    if (!manager_.Read(cloneranges::kRead, &indMemoryClone::afterBackup, this, indCloneMan::Phase::Backup))
        finish(Outcome::BackupFailed);
}

void indMemoryClone::afterBackup(void* context, cmcCloneResult* result)
{
    indMemoryClone& flows = self(context);
    if (result->code != indCloneMan::CodeOk)
        return flows.finish(Outcome::BackupFailed);
    cmcEeprom image;
    // Sized like the document so that unpacking the kRead ranges fits.
    image.SetSize(flows.host_.Document().GetSize());
    cloneranges::Unpack(result->image, cloneranges::kRead, image);
    clonebackup::Saved saved = clonebackup::Save(image, flows.info_->Comment());
    // An empty path marks a failed save; its problem text is shown with the message.
    if (saved.path.empty()) {
        platform::showMessage(GTextBlock("GI_Mess_CloneBackup_Failed") + "\n\n" + saved.problem, title(),
                              platform::Icon::Stop);
        return flows.finish(Outcome::BackupFailed);
    }
    flows.backup_ = saved.path;
    flows.startWrite();
}

std::string indMemoryClone::backupNote() const
{
    // The note goes into every failure message after the backup step, so the user learns where the
    // receiver's old memory is.
    if (backup_.empty())
        return GTextBlock("GI_Mess_CloneBackup_None");
    return fill(GTextBlock("GI_Mess_CloneBackup_Kept"), {platform::fileNameToText(backup_)});
}

void indMemoryClone::startWrite()
{
    // The manager's image size is the packed length, matching what writeList_ covers.
    manager_.SetImageSize(packed_.GetSize());
    manager_.SetErrorNote(backupNote());
    if (!manager_.Write(packed_, writeList_, &indMemoryClone::afterWrite, this, indCloneMan::Phase::Write))
        finish(Outcome::CloneFailed);
}

void indMemoryClone::afterWrite(void* context, cmcCloneResult* result)
{
    indMemoryClone& flows = self(context);
    if (result->code != indCloneMan::CodeOk)
        return flows.finish(Outcome::CloneFailed);
    // Without verification the success message leaves out the verified line.
    if (!flows.host_.VerifyAfterWrite())
        return flows.succeeded(false);
    flows.manager_.SetImageSize(flows.packed_.GetSize());
    // This read handler does nothing; the comparison happens in verify.
    flows.manager_.SetReadHandler(&indMemoryClone::onVerifyRead, &flows);
    flows.manager_.SetErrorNote(GTextBlock("GI_Mess_CloneVerify_Unread") + "\n\n" + flows.backupNote());
    // The verify read uses writeList_, so result.image lines up index by index with packed_.
    if (!flows.manager_.Read(flows.writeList_, &indMemoryClone::afterVerify, &flows, indCloneMan::Phase::Verify))
        flows.finish(Outcome::VerifyFailed);
}

void indMemoryClone::afterVerify(void* context, cmcCloneResult* result)
{
    indMemoryClone& flows = self(context);
    if (result->code != indCloneMan::CodeOk)
        return flows.finish(Outcome::VerifyFailed);
    flows.verify(*result);
}

void indMemoryClone::verify(const cmcCloneResult& result)
{
    const cmcEeprom& read = result.image;
    int32_t size = packed_.GetSize();
    for (int32_t i = 0; i < size; ++i) {
        uint8_t sent = packed_.GetByte(i);
        // A byte missing from the read image counts as the complement of what was sent, so it
        // always differs: sent 0x3C gives 0xC3.
        uint8_t got = read.IsValidAddress(i) ? read.GetByte(i) : uint8_t(~sent);
        if (sent == got)
            continue;
        // AddressOf maps the packed index back to a receiver address through writeList_; only the
        // first difference is reported.
        std::string text = fill(GTextBlock("GI_Mess_CloneVerify_Failed"),
                                {hex(uint32_t(cloneranges::AddressOf(writeList_, i)), 4), hex(sent, 2), hex(got, 2)});
        platform::showMessage(text + "\n\n" + backupNote(), title(), platform::Icon::Stop);
        return finish(Outcome::VerifyFailed);
    }
    succeeded(true);
}

void indMemoryClone::succeeded(bool verified)
{
    // The host is told before the message box is shown.
    host_.WriteDone();
    std::string text = GTextBlock("GI_Mess_CloneWrite_Succeeded");
    if (verified)
        text += "\n\n" + GTextBlock("GI_Mess_CloneWrite_Verified");
    platform::showMessage(text, title(), platform::Icon::Information);
    finish(Outcome::Done);
}

// Clone Information -------------------------------------------------------------------------

bool indMemoryClone::Information()
{
    if (!begin(Command::Information))
        return false;
    return startInformation(&indMemoryClone::afterInformation);
}

void indMemoryClone::afterInformation(void* context, cmcCloneResult* result)
{
    indMemoryClone& flows = self(context);
    if (result->code != indCloneMan::CodeOk)
        return flows.finish(Outcome::CloneFailed);
    // The option flags are taken before the host is given the information, as in Clone Read.
    flows.host_.TakeReceiverOptions(*flows.info_);
    flows.host_.InformationRead(*flows.info_);
    flows.finish(Outcome::Done);
}
