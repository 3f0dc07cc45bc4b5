#include "shell/indMain.h"

#include "cells/NameRules.h"
#include "cells/NewDocument.h"
#include "cells/ReceiverSheets.h"
#include "markup/cuiSheet.h"
#include "shell/Globals.h"
#include "shell/cmcEvMan.h"
#include "shell/indEnviron.h"


namespace {
constexpr uint8_t kItemCaptionEvent = 43;
} // namespace

indMain::indMain() : cuiMain(kImageSize) { InitConstants(); }

indMain::~indMain() = default;

void indMain::InitConstants()
{
    MapLastAddress = kMapLastAddress;
    ModelCode = kModelCode;
    ModelSubCode = kModelSubCode;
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
