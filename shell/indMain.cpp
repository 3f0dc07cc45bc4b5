#include "shell/indMain.h"

#include "cells/NameRules.h"
#include "cells/NewDocument.h"
#include "cells/ReceiverSheets.h"
#include "markup/NameTables.h"
#include "markup/cmcCellObj.h"
#include "markup/cuiSheet.h"
#include "shell/Globals.h"
#include "shell/cmcEvMan.h"
#include "shell/indEnviron.h"
#include "text/cmcGTex.h"

#include <charconv>


namespace {
constexpr uint8_t kItemCaptionEvent = 43;
constexpr int32_t kAutoWriteCategory = 4; // CT_AmwCh
constexpr int32_t kTvCategory = 5;        // CT_TvCh
} // namespace

indMain::indMain() : cuiMain(kImageSize) { InitConstants(); }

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
    std::string language = Environ().Language == 1 ? "JPN" : "ENG";
    std::string block = "GI_AppItem_Topic_ID_" + language;
    if (cell.category == kAutoWriteCategory)
        block += "_AmwCh";
    else if (cell.category == kTvCategory)
        block += "_TvCh";
    auto fields = [](const std::string& line) {
        size_t tab = line.find('\t');
        return std::make_pair(line.substr(0, tab), tab == std::string::npos ? std::string() : line.substr(tab + 1));
    };

    std::string name = LogicName(cell.logic), topic;
    if (name.empty() || !help.HasKey(block))
        return 0;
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
    for (int i = 0;; ++i) {
        std::string line = help.GetText("GI_AppItem_Context_ID_" + language, i);
        if (!line.empty() && line[0] == '#')
            break;
        if (auto [first, second] = fields(line); first == topic) {
            int32_t number = 0;
            if (std::from_chars(second.data(), second.data() + second.size(), number).ec == std::errc())
                context = number;
        }
    }
    return context;
}

void indMain::BuildNewDocument(cmcEeprom& image) { BuildNewDocumentImage(image, Environ().Destination); }

std::unique_ptr<cuiSheet> indMain::CreateSheet(const std::string& style, cmcSheetHost& host, const std::string& key,
                                               const cmcImageList* marks)
{
    return CreateReceiverSheet(style, host, nullptr, key, marks, Environ().Destination, CurrentImage());
}

void indMain::OnEvent(const cmcEvent& event)
{
    cuiMain::OnEvent(event);
    if (event.id == EvImageReplaced)
        for (int bank = 0; bank < kBankCount; ++bank)
            EvMan().Queue(kItemCaptionEvent, 0, kFirstBankItem + bank, BankCaption(CurrentImage(), bank));
}
