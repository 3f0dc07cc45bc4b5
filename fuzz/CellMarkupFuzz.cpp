// Fuzz target: the cell markup parser over rows of text. The first byte chooses whether the
// Japanese double-byte rules apply; the rest are rows, one per line. Each row is parsed as a
// basic cell and as a row of cells with variables, and read as a sheet call, a font
// description and a directive line. A stop is allowed only with the messages the parser
// documents for defective definitions.
#include "fuzz/FuzzSupport.h"

#include "markup/CellParser.h"
#include "platform/TextCodec.h"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Setup();
    if (size < 1)
        return 0;
    platform::setTextEncoding((data[0] & 1) ? platform::TextEncoding::ShiftJis : platform::TextEncoding::Windows1252);
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    cmcVariables variables{};
    cmcCellObj basic;
    try {
        for (size_t start = 0; start <= text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            std::string_view row = text.substr(start, end - start);
            start = end + 1;

            (void)ParseSheetCall(row);
            cmcFont font;
            ParseFont(row, font);
            if (IsDirectiveLine(row))
                for (const std::string& item : PlainItems(row))
                    (void)LoopFromCount(item), (void)IsLoopTo(item);

            int cells = 0;
            std::optional<std::string_view> rest = row;
            while (rest) {
                cmcCellObj cell;
                rest = SplitCell(*rest, cell, &variables, &basic);
                cmcCellObj copy;
                CopyCell(copy, cell);
                (void)EffectivePopupMenu(copy);
                (void)EffectiveFont(copy);
                ++cells;
            }
            if (cells != CountCells(row))
                fuzzsupport::Fail("CountCells and SplitCell disagree on a row");
            // Without variables, as a sheet's basic cell is parsed.
            SplitCell(row, basic, nullptr, nullptr);
        }
    } catch (const fuzzsupport::FatalStop& stop) {
        fuzzsupport::ExpectFatal(stop, {"Cannot use the specified category.", "Cannot use the specified cell.",
                                        "Ch No. Error", "Illegal Ch No.", "GTEX Error !\nThe index 'CellModel_"});
    }
    platform::setTextEncoding(platform::TextEncoding::Windows1252);
    return 0;
}
