/*
 * Tests CSV export of channel lists and its helpers. Channels are written into a new-document
 * image with PutChannel, then ExportChannelCsv's text for each list, or for a block of a hundred
 * memory channels, is compared line for line: only channels in use appear, columns and value names
 * are fixed whatever the program's language, and each destination reads the same record bytes by
 * its own options. The rest checks field quoting and the names that pick a list.
 */
#include "cells/ChannelCsv.h"

#include "cells/NewDocument.h"
#include "cells/datCh.h"
#include "image/cmcEeprom.h"
#include "tests/support/Texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Copies only strlen(name) bytes into the loaded record's name, so the rest of the field keeps
// what it held before.
void PutChannel(cmcEeprom& image, int destination, int kind, int index, uint32_t frequency, const char* name,
                void (*more)(datCh&) = nullptr)
{
    datCh record(image, destination);
    record.Load(kind, index);
    record.SetInUse(true);
    record.Frequency = frequency;
    std::memcpy(record.Name.data(), name, std::strlen(name));
    if (more)
        more(record);
    record.Store(kind, index);
}

// Each line, the last one included, ends in CR LF, as export ends every row.
std::string Lines(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return text;
}

TEST(ChannelCsv, WritesTheChannelsInUseOfEachListAsTheEnglishSheetShowsThem)
{
    // The program speaking Japanese changes nothing in the file.
    testsupport::ScopedTexts texts(testsupport::ScopedTexts::Language::Japanese);
    cmcEeprom image;
    BuildNewDocumentImage(image, 1);
    // Blanks every memory channel of the new document so that only the channels put below are
    // exported.
    for (int index = 0; index < 1000; ++index) {
        datCh blank(image, 1);
        blank.SetInUse(false);
        blank.Store(datCh::KindChannel, index);
    }
    PutChannel(image, 1, datCh::KindChannel, 99, 433500000, "RPT,\"A\"", [](datCh& r) {
        r.Duplex = 1;
        r.Offset = 5000000;
        r.ToneMode = 2;
        r.ToneIndex = 8;
        r.FmStep = 3;
        r.SsbStep = 2;
        r.TrainTone = 300;
        r.Skip = 3;
        r.Bank = 1;
        r.Slot = 12;
    });
    PutChannel(image, 1, datCh::KindChannel, 100, 118100000, "TOWER", [](datCh& r) { r.Mode = 2; });
    PutChannel(image, 1, datCh::KindChannel, 1003, 137000000, "AIR");
    PutChannel(image, 1, datCh::KindTv, 4, 95750000, "1A", [](datCh& r) { r.Mode = 1; r.Skip = 0; });
    PutChannel(image, 1, datCh::KindPreset, 2, 7200000, "RADIO");

    const char* header = "Channel,Frequency,Duplex,Offset,Mode,FMTS,SSBTS,Name,Skip,ToneMode,Tone,DTCS,Polarity,"
                         "Train,Bank,Slot";
    // The name holding a comma and quotes is written quoted, with each inner quote doubled.
    const char* ch99 = "99,433.500000,-DUP,5.000000,FM,5k,1k,\"RPT,\"\"A\"\"\",PSkip,TSQL,88.5,023,Normal,300,B,12";
    const char* ch100 = "100,118.100000,,0.000000,AM,0.01k,0.01k,TOWER,OFF,OFF,67.0,023,Normal,0,-,0";

    // Channel 1003 is not a memory channel, and blank channels are left out, so the whole memory
    // list gives two rows.
    EXPECT_EQ(ExportChannelCsv(image, 1, {CsvList::Memory, std::nullopt}), Lines({header, ch99, ch100}));
    // A block keeps to its hundred: channel 99 is the last of block 0, 100 the first of block 1.
    EXPECT_EQ(ExportChannelCsv(image, 1, {CsvList::Memory, 0}), Lines({header, ch99}));
    EXPECT_EQ(ExportChannelCsv(image, 1, {CsvList::Memory, 1}), Lines({header, ch100}));
    // An empty block still gets its header row.
    EXPECT_EQ(ExportChannelCsv(image, 1, {CsvList::Memory, 2}), Lines({header}));

    std::string scan = ExportChannelCsv(image, 1, {CsvList::ScanEdges, std::nullopt});
    // A new document holds every edge pair; they are named as the sheet names them.
    EXPECT_EQ(scan.substr(scan.find("\r\n") + 2, 4), "00A,") << scan;
    EXPECT_NE(scan.find("\r\n01B,137.000000,,0.000000,AM,8.33k,1k,AIR,OFF,"), std::string::npos) << scan;
    EXPECT_NE(scan.find("\r\n03B,"), std::string::npos) << scan;
    // TV and preset lists write fewer columns than the memory list.
    EXPECT_EQ(ExportChannelCsv(image, 1, {CsvList::Tv, std::nullopt}),
              Lines({"Channel,Frequency,Mode,Name,Skip", "4,95.750000,WFM,1A,OFF"}));
    EXPECT_EQ(ExportChannelCsv(image, 1, {CsvList::Preset, std::nullopt}),
              Lines({"Channel,Frequency,Duplex,Offset,Mode,FMTS,SSBTS,Name,ToneMode,Tone,DTCS,Polarity,Train",
                     "2,7.200000,,0.000000,FM,0.01k,0.01k,RADIO,OFF,67.0,023,Normal,0"}));
}

TEST(ChannelCsv, JapaneseDestinationsKeepTheirOwnOptionsAndKatakanaInEnglishTexts)
{
    testsupport::ScopedTexts texts;
    cmcEeprom image;
    BuildNewDocumentImage(image, 0);
    // Half-width katakana "ｱｲ" (codes 177, 178), Auto mode, the TRAIN tone mode.
    PutChannel(image, 0, datCh::KindChannel, 0, 145000000, "\xB1\xB2", [](datCh& r) {
        r.Mode = 6;
        r.ToneMode = 5;
        r.TrainTone = 1750;
    });
    std::string japanese = ExportChannelCsv(image, 0, {CsvList::Memory, 0});
    EXPECT_NE(japanese.find(",Auto,"), std::string::npos) << japanese;
    EXPECT_NE(japanese.find(",\xEF\xBD\xB1\xEF\xBD\xB2,"), std::string::npos) << japanese;
    EXPECT_NE(japanese.find(",TRAIN,"), std::string::npos) << japanese;
    EXPECT_NE(japanese.find(",1750,"), std::string::npos) << japanese;

    // Another destination reads the same record with Auto as FM and the katakana as spaces.
    std::string european = ExportChannelCsv(image, 1, {CsvList::Memory, 0});
    EXPECT_NE(european.find("0,145.000000,,0.000000,FM,"), std::string::npos) << european;
    EXPECT_NE(european.find(",,OFF,OFF,"), std::string::npos) << european;
}

TEST(ChannelCsv, QuotesOnlyFieldsThatNeedIt)
{
    struct Case {
        const char* field;
        const char* written;
    };
    // A field is quoted only when it holds a comma, a quote or a line end; an empty field stays
    // empty.
    const Case cases[] = {{"plain", "plain"}, {"", ""},           {"a,b", "\"a,b\""},
                          {"say \"x\"", "\"say \"\"x\"\"\""},    {"two\r\nlines", "\"two\r\nlines\""}};
    for (const Case& c : cases)
        EXPECT_EQ(CsvQuoted(c.field), c.written) << c.field;
}

TEST(ChannelCsv, ListNames)
{
    EXPECT_EQ(CsvListNamed("memory"), CsvList::Memory);
    EXPECT_EQ(CsvListNamed("scan"), CsvList::ScanEdges);
    EXPECT_EQ(CsvListNamed("tv"), CsvList::Tv);
    EXPECT_EQ(CsvListNamed("preset"), CsvList::Preset);
    // An unknown name gives no list.
    EXPECT_EQ(CsvListNamed("bank"), std::nullopt);
}

} // namespace
