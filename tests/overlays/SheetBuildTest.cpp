// Every sheet the user can open, built by the sheet model from the English overlay: the grid
// has the fixed rows of its style followed by one row per channel, and each channel row's
// cells are bound to that channel.
#include "tests/overlays/OverlaySupport.h"

#include "markup/NameTables.h"
#include "base/cmcEvMan.h"
#include "tests/sheet/SheetFixture.h"
#include "tests/support/Texts.h"

#include <gtest/gtest.h>

using namespace overlaytest;

namespace {

class OverlaySheets : public ::testing::Test {
protected:
    OverlaySheets() { SetEvMan(&events_); }
    ~OverlaySheets() override { SetEvMan(nullptr); }

    testsupport::ScopedTexts texts_;
    cmcEvMan events_;
};

struct Expected {
    const char* key;
    int32_t fixedRows;
    int32_t dataRows;     // rows after the fixed ones (the base sheet skips no directive lines)
    const char* category; // of the channel rows, or "" for sheets without them
};

} // namespace

TEST_F(OverlaySheets, EverySheetBuildsWithItsFixedRowsAndOneRowPerChannel)
{
    const std::vector<Expected> sheets{
        {"GI_Sheet_TopPage", 1, 10, ""},
        {"GI_Sheet_TreeTop", 1, 0, ""},
        {"GI_Sheet_CloneInfo", 1, 3, ""},
        {"GI_Sheet_MemoryCH", 5, 100, "CT_Conv"},
        {"GI_Sheet_ScanEdge", 5, 50, "CT_Conv"},
        {"GI_Sheet_BankName", 3, 26, ""},
        {"GI_Sheet_BankCH", 5, 100, "CT_BankCh"},
        {"GI_Sheet_Auto_MemoryCH", 5, 200, "CT_AmwCh"},
        {"GI_Sheet_TVCH", 3, 70, "CT_TvCh"},
        {"GI_Sheet_PreSetCH", 5, 10, "CT_PreSetCh"},
        {"GI_Sheet_Recording", 3, 39, ""},
        {"GI_Sheet_Common", 1, 95, ""},
    };
    for (const Expected& e : sheets) {
        SCOPED_TRACE(e.key);
        sheettest::TestHost host;
        sheettest::RecordingLogic logic;
        cuiSheet sheet(host, nullptr, 0, 0, nullptr, e.key, nullptr);
        sheet.SetHandler(&logic);
        sheet.Build();
        EXPECT_EQ(sheet.StyleFixedRows(), e.fixedRows);
        EXPECT_EQ(sheet.RowCount(), e.fixedRows + e.dataRows);
        if (*e.category == 0)
            continue;
        // Channel rows: the row-number column and every field carry the channel's index.
        int32_t firstIndex = std::string(e.key) == "GI_Sheet_ScanEdge" ? 1000 : 0;
        for (int32_t r = 0; r < e.dataRows; ++r) {
            int32_t row = e.fixedRows + r;
            int fields = 0;
            for (int32_t c = 0; c < sheet.ColCount(); ++c) {
                const cmcCellObj& cell = sheet.CellAt(c, row);
                if (LogicName(cell.logic).rfind("CL_Mch_", 0) != 0)
                    continue;
                ++fields;
                ASSERT_EQ(cell.category, LookupCategory(e.category)) << "row " << row;
                ASSERT_EQ(cell.argument, firstIndex + r) << "row " << row << " " << LogicName(cell.logic);
            }
            ASSERT_GT(fields, 0) << "row " << row;
        }
    }
}
