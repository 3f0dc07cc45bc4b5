#include "shell/cuiMain.h"

#include "platform/TextCodec.h"
#include "shell/cmcEvMan.h"
#include "shell/indEnviron.h"
#include "shell/Globals.h"
#include "text/cmcGTex.h"

cuiMain::cuiMain(size_t imageSize) : imageSize_(imageSize)
{
    bool japanese = Environ().Language == 1;
    platform::setTextEncoding(japanese ? platform::TextEncoding::ShiftJis : platform::TextEncoding::Windows1252);
    GTex().AttachOverlay(japanese ? kOverlayJapanese : kOverlayEnglish);
    HelpGTex().AttachOverlay(kOverlayHelp);
    EvMan().Register(&cuiMain::dispatch, this);
}

cuiMain::~cuiMain() { EvMan().Unregister(&cuiMain::dispatch, this); }

void cuiMain::dispatch(void* context, const cmcEvent& event) { static_cast<cuiMain*>(context)->OnEvent(event); }

void cuiMain::OnEvent(const cmcEvent&) {}
