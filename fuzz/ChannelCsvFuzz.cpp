// Fuzz target: File > Import CSV with any text. The first byte chooses the list (memory, one
// memory block, scan edges, TV, preset) and the destination; the rest is the file. A refused
// file must leave the document as it was and say where each fault is; a file that is taken must
// export and import again to the same document.
#include "fuzz/FuzzSupport.h"

#include "cells/ChannelCsv.h"
#include "cells/ChannelCsvImport.h"
#include "cells/NewDocument.h"
#include "image/cmcEeprom.h"

#include <algorithm>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Setup();
    if (size < 1)
        return 0;
    static const CsvRange kRanges[] = {{CsvList::Memory, std::nullopt}, {CsvList::Memory, 3},
                                       {CsvList::ScanEdges, std::nullopt}, {CsvList::Tv, std::nullopt},
                                       {CsvList::Preset, std::nullopt}};
    const CsvRange range = kRanges[data[0] % 5];
    const int destination = (data[0] / 5) % 2 == 0 ? 1 : 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    static cmcEeprom defaults[2];
    cmcEeprom& fresh = defaults[destination == 0 ? 0 : 1];
    if (fresh.GetSize() == 0)
        BuildNewDocumentImage(fresh, destination);
    cmcEeprom document;
    document.SetSize(fresh.GetSize());
    document.Assign(fresh);

    const DestinationState state{destination, false, false};
    CsvImport first = ImportChannelCsv(text, document, fresh, state, range);
    const int lines = 1 + int(std::count(text.begin(), text.end(), '\n') + std::count(text.begin(), text.end(), '\r'));
    if (!first.Ok()) {
        if (!document.IsSame(fresh))
            fuzzsupport::Fail("a refused file changed the document");
        for (const CsvProblem& problem : first.problems)
            if (problem.line < 1 || problem.line > lines || CsvProblemText(problem).empty())
                fuzzsupport::Fail("a fault without its place: line " + std::to_string(problem.line));
        return 0;
    }

    const std::string exported = ExportChannelCsv(document, destination, range);
    cmcEeprom again;
    again.SetSize(fresh.GetSize());
    again.Assign(fresh);
    CsvImport second = ImportChannelCsv(exported, again, fresh, state, range);
    if (!second.Ok())
        fuzzsupport::Fail("an exported list is refused: " + CsvProblemText(second.problems.front()));
    if (!again.IsSame(document))
        fuzzsupport::Fail("an imported list does not export and import to the same document");
    return 0;
}
