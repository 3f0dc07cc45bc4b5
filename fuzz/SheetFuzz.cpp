// Fuzz target: the sheet builder over a sheet call. The first line is the call text; the other
// lines are text-store lines read before the program's own English texts, so the input can
// define or replace a sheet's "_Style", "_BasicCell" and "_Cells" blocks and cell models. The
// sheet is made as the main window makes it (its kind from the call), built over a new document
// with the program's cell logic, and every cell's text is asked for. A stop is allowed only
// with the messages documented for defective definitions.
#include "fuzz/FuzzSupport.h"

#include "cells/HeadlessSheet.h"
#include "cells/NewDocument.h"
#include "cells/ReceiverSheets.h"
#include "cells/cmcStandaloneOps.h"
#include "cells/indActiveCell.h"
#include "image/cmcEeprom.h"
#include "markup/CellParser.h"
#include "markup/cmcFCache.h"
#include "markup/cuiSheet.h"
#include "shell/indMain.h"
#include "text/cmcGTex.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

// Loops repeat their body; an input whose loops would make a grid beyond any real sheet's size
// only measures the machine's memory, so it is passed over.
constexpr int64_t kCellBudget = 200000;

bool withinBudget(const std::vector<std::string>& lines)
{
    int64_t cells = 0;
    int64_t repeat = 1;
    for (const std::string& line : lines) {
        if (IsDirectiveLine(line)) {
            for (const std::string& item : PlainItems(line))
                if (auto count = LoopFromCount(item))
                    repeat = std::max<int64_t>(repeat, *count);
            continue;
        }
        cells += CountCells(line);
    }
    return cells * repeat <= kCellBudget;
}

// A text store that reads the given lines first, then the English texts.
class LayeredTexts {
public:
    explicit LayeredTexts(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines)
            pointers_.push_back(line.c_str());
        pointers_.insert(pointers_.end(), kOverlayEnglish.lines, kOverlayEnglish.lines + kOverlayEnglish.count);
        store_.AttachOverlay(Overlay{pointers_.data(), pointers_.size()});
        previous_ = &GTex();
        SetGTex(&store_);
    }
    ~LayeredTexts() { SetGTex(previous_); }
    LayeredTexts(const LayeredTexts&) = delete;
    LayeredTexts& operator=(const LayeredTexts&) = delete;

    cmcGTex& Store() { return store_; }

private:
    std::vector<const char*> pointers_;
    cmcGTex store_;
    cmcGTex* previous_ = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Setup();
    static const cmcEeprom* document = [] {
        auto* image = new cmcEeprom;
        image->SetSize(int32_t(indMain::kImageSize));
        BuildNewDocumentImage(*image, 0);
        return image;
    }();
    // The sheet's cells write to the image; each input starts from the same document.
    cmcEeprom image;
    image.Assign(*document);

    std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t firstBreak = text.find('\n');
    std::string callText(text.substr(0, firstBreak));
    std::vector<std::string> lines;
    for (size_t start = firstBreak == std::string_view::npos ? text.size() + 1 : firstBreak + 1; start <= text.size();) {
        size_t end = std::min(text.find('\n', start), text.size());
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (!withinBudget(lines))
        return 0;

    LayeredTexts texts(lines);
    try {
        SheetCall call = ParseSheetCall(callText);
        for (const char* suffix : {"_Style", "_BasicCell", "_Cells"})
            if (call.key.empty() || !texts.Store().HasKey(call.key + suffix))
                return 0; // the main window opens only sheets that its texts define

        cmcStandaloneOps ops(image);
        cmcFCache cache(&texts.Store());
        indActiveCell::Services services;
        services.ops = &ops;
        services.destination = [] { return DestinationState{0, false, false}; };
        services.cache = &cache;
        indActiveCell logic(services);
        cmcHeadlessHost host;
        std::unique_ptr<cuiSheet> sheet = CreateSheetForCallText(host, callText, nullptr, 0, image);
        sheet->SetHandler(&logic);
        sheet->Build();
        (void)SheetTextLines(*sheet, logic);
        sheet.reset();
        fuzzsupport::Advance(20); // what the sheet queued for the event manager
    } catch (const fuzzsupport::FatalStop& stop) {
        fuzzsupport::ExpectFatal(stop, {"Cannot use the specified category.", "Cannot use the specified cell.",
                                        "Ch No. Error", "Illegal Ch No.", "Cyclic cell model.", "GTEX Error !",
                                        "Illegal Cell assign"});
    }
    return 0;
}
