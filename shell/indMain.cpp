/*
 * Receiver-specific main object built on cuiMain. It fixes the model constants and the address
 * ranges that undo ignores, answers help contexts, and builds new documents and sheets for the
 * stored destination. It reacts to events by re-queuing bank captions or by copying receiver
 * options into the settings. As the memory clone host, each callback turns a clone step into a
 * document action, such as the destination fix-up after a read. Static helpers load a clone file
 * and compute tree captions and sheet calls without a window, and Main() hands out the object
 * registered through SetMain.
 */
#include "shell/indMain.h"

#include "cells/DestinationFixUp.h"
#include "cells/ImageMap.h"
#include "cells/NameRules.h"
#include "cells/NewDocument.h"
#include "cells/ReceiverSheets.h"
#include "cells/TvPresets.h"
#include "cells/VoiceTrack.h"
#include "cells/indDestination.h"
#include "image/CloneMap.h"
#include "image/cmcIcfFile.h"
#include "image/data/TvPresetTables.h"
#include "markup/CellParser.h"
#include "markup/NameTables.h"
#include "markup/NestedBody.h"
#include "markup/cmcCellObj.h"
#include "markup/cuiSheet.h"
#include "platform/Fatal.h"
#include "platform/SettingsStore.h"
#include "base/Environ.h"
#include "base/cmcEvMan.h"
#include "base/indEnviron.h"
#include "text/cmcGTex.h"

#include <charconv>


namespace {
// Event numbers this object sends or queues through the event manager: the caption event carries a
// tree item number and its new text, and the other two follow a preset TV load.
constexpr uint8_t kItemCaptionEvent = 43;
constexpr uint8_t kRedrawSheetEvent = 13;
constexpr uint8_t kSelectTreeNodeEvent = 26;
// Cell categories HelpContext compares against to pick the auto-write or TV topic block.
constexpr int32_t kAutoWriteCategory = 4; // CT_AmwCh
constexpr int32_t kTvCategory = 5;        // CT_TvCh
} // namespace

// The base gets the image size; memoryClone_ and voice_ are built in their declaration order, both
// on the base's clone manager and with this object as their host or main.
indMain::indMain() : cuiMain(kImageSize), memoryClone_(CloneManager(), *this), voice_(*this, CloneManager())
{
    // Called from the constructor, so this resolves to indMain's own InitConstants, never to an
    // override further down.
    InitConstants();
    // The bank link index follows from the channels; it is rebuilt after an undo or redo. The
    // voice track table follows the voice memory, which undo does not touch.
    IgnoreInHistory(imagemap::kBankLinkIndex,
                    imagemap::kBankLinkIndex + imagemap::kBankCount * imagemap::kSlotsPerBank * 2 - 1);
    // Both bounds are inclusive: the range ends at the last byte of the track table, three bytes
    // per track, so for N tracks it stops at kVoiceTrackTable + 3N - 1.
    IgnoreInHistory(voicetrack::kTrackCountAddress,
                    imagemap::kVoiceTrackTable + 3 * imagemap::kVoiceTrackCount - 1);
    // A single-byte range, given as equal first and last addresses.
    IgnoreInHistory(voicetrack::kPresentAddress, voicetrack::kPresentAddress);
}

indMain::~indMain() = default;

void indMain::InitConstants()
{
    MapLastAddress = kMapLastAddress;
    ModelCode = kModelCode;
    ModelSubCode = kModelSubCode;
}

int32_t indMain::HelpContext(const cmcCellObj& cell)
{
    cmcGTex& help = HelpGTex();
    // Language 1 selects the JPN blocks; every other value falls back to ENG.
    std::string language = Environ().Language == 1 ? "JPN" : "ENG";
    std::string block = "GI_AppItem_Topic_ID_" + language;
    if (cell.category == kAutoWriteCategory)
        block += "_AmwCh";
    else if (cell.category == kTvCategory)
        block += "_TvCh";
    // Splits a help line at its first tab into key and value; a line without a tab is all key with
    // an empty value, so it can match a name but yields no topic.
    auto fields = [](const std::string& line) {
        size_t tab = line.find('\t');
        return std::make_pair(line.substr(0, tab), tab == std::string::npos ? std::string() : line.substr(tab + 1));
    };

    std::string name = LogicName(cell.logic), topic;
    // No name for the cell's logic, or no topic block for this language and sheet kind, gives
    // context 0 without scanning.
    if (name.empty() || !help.HasKey(block))
        return 0;
    // Scans the topic block line by line until a line starting with '#' ends it; the first line
    // keyed by the logic name supplies the topic.
    for (int i = 0;; ++i) {
        std::string line = help.GetText(block, i);
        if (!line.empty() && line[0] == '#')
            break;
        if (auto [first, second] = fields(line); first == name) {
            topic = second;
            break;
        }
    }
    if (topic.empty())
        return 0;
    int32_t context = 0;
    // Unlike the topic scan, this loop does not stop at a match, so when several lines name the
    // topic the last parsable number wins; from_chars takes only leading digits, so a value "1050
    // x" still yields 1050.
    for (int i = 0;; ++i) {
        std::string line = help.GetText("GI_AppItem_Context_ID_" + language, i);
        if (!line.empty() && line[0] == '#')
            break;
        if (auto [first, second] = fields(line); first == topic) {
            int32_t number = 0;
            // A value that does not start with a number leaves any earlier match in place.
            if (std::from_chars(second.data(), second.data() + second.size(), number).ec == std::errc())
                context = number;
        }
    }
    return context;
}

// The new document is built for the destination held in the settings at the moment of the call.
void indMain::BuildNewDocument(cmcEeprom& image) { BuildNewDocumentImage(image, Environ().Destination); }

std::unique_ptr<cuiSheet> indMain::CreateSheet(const std::string& style, cmcSheetHost& host, const std::string& key,
                                               const cmcImageList* marks)
{
    // Sheets are built with a null second host argument and see the settings' destination and the
    // current image.
    return CreateReceiverSheet(style, host, nullptr, key, marks, Environ().Destination, CurrentImage());
}

void indMain::OnEvent(const cmcEvent& event)
{
    // The base handler runs first, so its reaction to the same event precedes the
    // receiver-specific one.
    cuiMain::OnEvent(event);
    indEnviron& environ = Environ();
    const std::optional<indReceiverInfo>& info = memoryClone_.ReceiverInfo();
    switch (event.id) {
    case EvImageReplaced:
        // Queues one caption event per bank, tree items kFirstBankItem to kFirstBankItem + 25 (3
        // to 28), each with that bank's name from the current image.
        for (int bank = 0; bank < kBankCount; ++bank)
            EvMan().Queue(kItemCaptionEvent, 0, kFirstBankItem + bank, BankCaption(CurrentImage(), bank));
        break;
    case EvCloneInfo:
        CloneInformation();
        break;
    case kEvReceiverOptions:
        // The band plan follows the settings wherever it is asked for.
        if (info && environ.Destination < 17) {
            // The flags are stored as 0 or 1, and only while receiver information exists and the
            // settings' destination is below 17; otherwise the settings keep their flags.
            environ.RxExpansion = info->RxExpansion() ? 1 : 0;
            environ.FccInhibit = info->FccInhibit() ? 1 : 0;
        }
        break;
    case kEvNewForDestination:
        if (info) {
            // The destination read from the receiver replaces the settings' one before
            // StartNewDocument, so the new document is built for that destination.
            environ.Destination = int8_t(info->Destination());
            StartNewDocument();
        }
        break;
    default:
        break;
    }
}

std::string indMain::ReceiverComment() const
{
    const std::optional<indReceiverInfo>& info = memoryClone_.ReceiverInfo();
    // Empty before any receiver information has been read.
    return info ? info->Comment() : std::string();
}

// Any answer but Cancel lets the clone replace the document, a declined save included.
bool indMain::MayReplaceDocument() { return QuerySave(SaveQuery::Document) != platform::Answer::Cancel; }

void indMain::CommitEdit() { EvMan().Send(EvCommitEdit); }

// While Initial Setup runs the main window is hidden and any receiver is welcome.
std::optional<int> indMain::RequiredDestination()
{
    // No form, or a hidden one, yields no requirement; a visible window demands the settings'
    // destination.
    if (!Form() || !Form()->Visible())
        return std::nullopt;
    return Environ().Destination;
}

// The info argument is unused: the kEvReceiverOptions handler in OnEvent reads the flags from
// memoryClone_.ReceiverInfo() instead.
void indMain::TakeReceiverOptions(const indReceiverInfo&) { EvMan().Send(kEvReceiverOptions); }

std::pair<int, int> indMain::CheckMarks()
{
    // Bank captions are re-queued before the warning marks are counted; the pair from
    // RefreshWarningMarks is passed on unchanged.
    EvMan().Send(EvImageReplaced);
    return RefreshWarningMarks();
}

void indMain::StoreModel() { ApplyDestination(CurrentImage()); }

// The leading :: reaches the free PrepareWriteCopy; unqualified, the name would find this member
// and call itself.
void indMain::PrepareWriteCopy(cmcEeprom& copy) { ::PrepareWriteCopy(copy, DefaultImage(), indDestination::FromSettings()); }

void indMain::DocumentRead()
{
    // Tones are cleaned before the destination fix-up, and the document becomes a read document
    // only after the fix-up has sent EvImageReplaced.
    CleanTonesAfterRead(CurrentImage(), indDestination::FromSettings());
    ApplyDestination(CurrentImage());
    BecomeReadDocument();
}

void indMain::WriteDone() { EvMan().Send(EvImageReplaced); }

void indMain::InformationRead(const indReceiverInfo&)
{
    // While the window is hidden, as during Initial Setup, the result goes on through
    // kEvSetupInformation and no dialog opens.
    if (!Form() || !Form()->Visible()) {
        EvMan().Send(kEvSetupInformation);
        return;
    }
    Form()->ShowSheetDialog(GText("GI_Sys_AppTitle", 0), "GI_Sheet_CloneInfo");
    EvMan().Send(EvImageReplaced);
}

bool indMain::BackupBeforeWrite() { return Environ().BackupOn(); }

bool indMain::VerifyAfterWrite() { return Environ().VerifyOn(); }

void indMain::ApplyDestination(cmcEeprom& image)
{
    // The track table describes the voice memory the program holds, and nothing else: a table
    // of tracks whose sound is not here would have a voice write send blank sound over the
    // receiver's recordings.
    ApplyDestinationFixUp(image, DefaultImage(), indDestination::FromSettings(), voice_.Memory().DirectorySlots(),
                          &EvMan());
    // Sent after the fix-up, so the bank captions are rebuilt from the fixed image.
    EvMan().Send(EvImageReplaced);
}

indDestination indMain::StoredDestination()
{
    // Reads the user-scope "Etc Data" value of "Setup" and unpacks it; a missing value returns a
    // default indDestination.
    platform::SettingsStore store(platform::SettingsStore::Scope::User);
    if (std::optional<int32_t> etc = store.readInt("Setup", "Etc Data")) {
        indEnviron::EtcData data = indEnviron::UnpackEtcData(uint32_t(*etc));
        return indDestination(data.destination, data.rxExpansion != 0, data.fccInhibit != 0);
    }
    return indDestination();
}

int indMain::LoadCloneFile(const std::string& fileName, cmcEeprom& image, const indDestination& destination,
                           cmcEvMan* events)
{
    // Reading into a scratch image of the target's size keeps image untouched when the read or its
    // check fails; image is assigned only at the end.
    cmcEeprom loaded;
    loaded.SetSize(image.GetSize());
    int code = clonemap::ReadChecked(fileName, loaded);
    if (code != cmcIcfFile::kOk)
        return code;
    cmcEeprom defaults;
    // The defaults are a fresh new document for the requested destination code rather than the
    // running program's default image, so no main object is needed.
    BuildNewDocumentImage(defaults, destination.Code());
    // Voice slots come from the loaded image itself, since no voice memory object takes part here.
    ApplyDestinationFixUp(loaded, defaults, destination, VoiceSlotsOf(loaded), events);
    image.Assign(loaded);
    return cmcIcfFile::kOk;
}

std::string indMain::TreeCaption(const std::string& callText, const cmcEeprom& image)
{
    cmcCellObj basic;
    // The basic cell is parsed once and handed to every node's SplitCell, so this walk and
    // TreeSheetCalls parse nodes the same way.
    SplitCell(GText("GI_Tree_Main_BasicCell", 0), basic, nullptr, nullptr);
    std::optional<std::string> caption;
    WalkNestedBody(GTex(), "GI_Tree_Main_Body", -1, [&](int32_t, std::string_view text) {
        // Only the first node whose logic text equals callText sets the caption; later matches are
        // skipped. A node without caption text gives an empty caption.
        if (!caption) {
            cmcCellObj cell;
            SplitCell(text, cell, nullptr, &basic);
            if (cell.logicText && *cell.logicText == callText)
                caption = cell.text.value_or(std::string());
        }
        return int32_t(0);
    });
    if (!caption)
        return {};
    // The tree renames bank nodes by the first sheet parameter (event 43), so does this.
    std::string parameters = ParseSheetCall(callText).parameters;
    int32_t item = -1;
    std::string_view first = std::string_view(parameters).substr(0, parameters.find(','));
    auto [end, error] = std::from_chars(first.data(), first.data() + first.size(), item);
    // The whole first parameter must be a number. With "4", item 4 is bank index 1, whose name
    // replaces the tree caption; "4a", or an item outside 3..28, keeps the markup caption.
    if (error == std::errc() && end == first.data() + first.size() && item >= kFirstBankItem &&
        item < kFirstBankItem + kBankCount)
        caption = BankCaption(image, item - kFirstBankItem);
    // Trims spaces and tabs at both ends, e.g. "  Bank B\t" becomes "Bank B"; a caption of blanks
    // alone becomes empty.
    size_t from = caption->find_first_not_of(" \t");
    return from == std::string::npos ? std::string() : caption->substr(from, caption->find_last_not_of(" \t") - from + 1);
}

std::vector<std::string> indMain::TreeSheetCalls()
{
    cmcCellObj basic;
    SplitCell(GText("GI_Tree_Main_BasicCell", 0), basic, nullptr, nullptr);
    const int32_t callSheet = LookupLogic("CallSheet");
    std::vector<std::string> calls;
    WalkNestedBody(GTex(), "GI_Tree_Main_Body", -1, [&](int32_t, std::string_view text) {
        cmcCellObj cell;
        SplitCell(text, cell, nullptr, &basic);
        // Every node adds one entry, empty unless its logic is CallSheet, so the vector index
        // matches the node's place in the walk; that index is what the callback returns.
        calls.push_back(cell.logic == callSheet ? cell.logicText.value_or(std::string()) : std::string());
        return int32_t(calls.size() - 1);
    });
    return calls;
}

void indMain::LoadPresetTv(int32_t table)
{
    // Table numbers outside 0..kTvPresetTables-1 are ignored without showing anything.
    if (table < 0 || table >= imagedata::kTvPresetTables)
        return;
    // The TV channel sheet first, so that the user sees what the question is about; the tree
    // follows it.
    static const std::string kTvSheet = "[St_CCBank]GI_Sheet_TVCH,30";
    ShowSheet(kTvSheet);
    EvMan().Send(kSelectTreeNodeEvent, kTvSheet);
    // When AskAndLoadPresetTvTable returns false, the sheet stays shown but nothing is redrawn or
    // checked for changes.
    if (!AskAndLoadPresetTvTable(CurrentImage(), table, indDestination::FromSettings().Code()))
        return;
    // After a load, a sheet redraw is queued, then the main window checks for changes and
    // schedules a refresh of its warnings.
    EvMan().Queue(kRedrawSheetEvent);
    ModifiedCheck();
    ScheduleWarningRefresh();
}

namespace {
// Set only through SetMain; the object is not owned here.
indMain* g_main = nullptr;
} // namespace

indMain& Main()
{
    // Calling Main before SetMain, or after SetMain(nullptr), ends the program through
    // platform::fatal.
    if (!g_main)
        platform::fatal("The main object does not exist.");
    return *g_main;
}
void SetMain(indMain* main) { g_main = main; }
