// Fuzz target: opening a clone data file as the program does (header, data lines, format tag,
// coverage, destination fix-up), then the tree's warning checks over what was loaded. A file
// that opens must save and open again to the same image; one that does not must leave the
// document as it was.
#include "fuzz/FuzzSupport.h"

#include "cells/cmcStandaloneOps.h"
#include "cells/indActiveCell.h"
#include "cells/indDestination.h"
#include "image/CloneMap.h"
#include "image/cmcEeprom.h"
#include "image/cmcIcfFile.h"
#include "markup/cmcFCache.h"
#include "shell/WarningChecks.h"
#include "shell/indMain.h"
#include "text/cmcGTex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Setup();
    static const std::string file = fuzzsupport::TempPath("input.icf");
    static const std::string again = fuzzsupport::TempPath("again.icf");
    fuzzsupport::WriteFile(file, data, size);

    // The destination the document is fitted to comes from the input, so every one is tried.
    int destination = int(size % 17);
    cmcEeprom document;
    document.SetSize(int32_t(indMain::kImageSize));
    document.Fill(0xA5);
    if (indMain::LoadCloneFile(file, document, indDestination(destination), nullptr) != cmcIcfFile::kOk) {
        for (int32_t a = 0; a < document.GetSize(); ++a)
            if (document.GetByte(a) != 0xA5)
                fuzzsupport::Fail("a failed open changed the document");
        return 0;
    }

    cmcStandaloneOps ops(document);
    cmcFCache cache(&GTex());
    indActiveCell::Services services;
    services.ops = &ops;
    services.destination = [destination] { return DestinationState{destination, false, false}; };
    services.cache = &cache;
    indActiveCell logic(services);
    (void)RunWarningChecks(logic, &ops);

    if (clonemap::WriteFile(again, document) != cmcIcfFile::kOk)
        fuzzsupport::Fail("an opened document cannot be saved");
    cmcEeprom reread;
    reread.SetSize(document.GetSize());
    if (clonemap::ReadChecked(again, reread) != cmcIcfFile::kOk)
        fuzzsupport::Fail("a saved document does not open again");
    for (int32_t a = 0; a <= int32_t(indMain::kMapLastAddress); ++a)
        if (reread.GetByte(a) != document.GetByte(a))
            fuzzsupport::Fail("a saved document opens with other bytes at " + std::to_string(a));
    return 0;
}
