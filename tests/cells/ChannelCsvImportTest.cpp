/*
 * Tests importing channel CSV text into a document image, plus the CSV reader beneath it. Each
 * fixture test builds a new document for a destination from its defaults image, writes channels
 * through datCh records, then imports text and inspects the image. listBytes gathers, for one
 * list, every channel's record, bank-slot bytes and bitmap bits, and difference names the first
 * channel and byte where two such gatherings part. refused snapshots the document, imports, checks
 * that nothing changed and returns the problem texts. SetUp installs the fixture's event manager
 * globally and TearDown clears it, so imports only run while events_ is alive.
 */
#include "cells/ChannelCsvImport.h"

#include "base/cmcEvMan.h"
#include "cells/CsvReader.h"
#include "cells/ImageMap.h"
#include "cells/NewDocument.h"
#include "cells/datCh.h"
#include "cells/indBankIndex.h"
#include "image/cmcEeprom.h"
#include "tests/support/Texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Reason = CsvProblem::Reason;

// Bit item of a bitmap starting at base, counted from the low bit of each byte: item 13 is bit 5
// of byte base + 1. The bool is pushed as 0 or 1.
bool bitOf(const cmcEeprom& image, int32_t base, int item) { return (image.GetByte(base + item / 8) >> (item % 8)) & 1; }

// Everything the image keeps of each channel of a list: its record, its bits and its bank slot.
std::vector<uint8_t> listBytes(const cmcEeprom& image, CsvList list)
{
    // Every channel of a list adds the same number of bytes, which lets difference divide the
    // total by the channel count.
    std::vector<uint8_t> bytes;
    auto add = [&](int32_t address, int32_t length) {
        for (int32_t i = 0; i < length; ++i)
            bytes.push_back(image.GetByte(address + i));
    };
    // The range carries no block, so the bounds span the whole list; first..end is half-open.
    CsvListBounds bounds = CsvBoundsOf({list, std::nullopt});
    for (int i = bounds.first; i < bounds.end; ++i) {
        switch (list) {
        case CsvList::Memory:
        case CsvList::ScanEdges:
            // Memory and scan-edge channels share one layout, indexed by the absolute channel
            // number: the record, two bank-slot bytes and the blank, skip and p-skip bits.
            add(i * imagemap::kChannelRecordSize, imagemap::kChannelRecordSize);
            add(imagemap::kBankSlots + i * 2, 2);
            for (int32_t bits : {imagemap::kChannelBlankBits, imagemap::kChannelSkipBits, imagemap::kChannelPSkipBits})
                bytes.push_back(bitOf(image, bits, i));
            break;
        case CsvList::Tv:
            // TV channels have their own records and only blank and skip bits, with no bank slot.
            add(imagemap::kTvRecords + i * imagemap::kTvRecordSize, imagemap::kTvRecordSize);
            bytes.push_back(bitOf(image, imagemap::kTvBlankBits, i));
            bytes.push_back(bitOf(image, imagemap::kTvSkipBits, i));
            break;
        case CsvList::Preset:
            // Presets use the channel record size but keep only a blank bit.
            add(imagemap::kPresetRecords + i * imagemap::kChannelRecordSize, imagemap::kChannelRecordSize);
            bytes.push_back(bitOf(image, imagemap::kPresetBlankBits, i));
            break;
        }
    }
    return bytes;
}

// Where two lists first differ ("channel 12, byte 3"), or nothing when they are the same.
std::string difference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, CsvList list,
                       size_t channels)
{
    // Bytes per channel: the whole of want divided by the list's channel count. It relies on
    // listBytes giving every channel of the list the same length.
    const size_t per = want.size() / size_t(CsvBoundsOf({list, std::nullopt}).end - CsvBoundsOf({list, std::nullopt}).first);
    // Only the first channels * per bytes are compared, so a block check looks at its hundred
    // channels and ignores the rest of the list; i / per counts from the list's first channel.
    for (size_t i = 0; i < std::min(got.size(), channels * per); ++i)
        if (got[i] != want[i])
            return "channel " + std::to_string(i / per) + ", byte " + std::to_string(i % per) + ": " +
                   std::to_string(got[i]) + " instead of " + std::to_string(want[i]);
    // An empty string means no difference; tests compare against "" so a mismatch prints where it
    // is.
    return {};
}

class ChannelCsvImport : public ::testing::Test {
protected:
    // Installs this test's event manager globally; TearDown clears it again, so no later test can
    // reach a destroyed manager.
    void SetUp() override { SetEvMan(&events_); }
    void TearDown() override { SetEvMan(nullptr); }

    // The new document of a destination, with its defaults image.
    void newDocument(int destination)
    {
        // put, channel and import all use the destination set here. The document becomes a copy of
        // the defaults image, sized to it first.
        destination_ = destination;
        BuildNewDocumentImage(defaults_, destination);
        document_.SetSize(defaults_.GetSize());
        document_.Assign(defaults_);
    }

    // Loads the stored record first, so any field the test leaves alone keeps what the image
    // already holds; more may set further fields before the store.
    void put(int kind, int index, uint32_t frequency, const char* name, void (*more)(datCh&) = nullptr)
    {
        datCh record(document_, destination_);
        record.Load(kind, index);
        record.SetInUse(true);
        record.Frequency = frequency;
        record.Name.fill(' ');
        // The name is space-padded and cut at the field's size without a terminator: "RPT,\"A\""
        // is 7 bytes, leaving one trailing space.
        std::memcpy(record.Name.data(), name, std::min<size_t>(std::strlen(name), record.Name.size()));
        if (more)
            more(record);
        record.Store(kind, index);
    }

    [[nodiscard]] datCh channel(int kind, int index)
    {
        datCh record(document_, destination_);
        record.Load(kind, index);
        return record;
    }

    CsvImport import(const std::string& text, CsvRange range = {})
    {
        // Imports with the fixture's destination and two false flags; an empty range is the
        // default.
        return ImportChannelCsv(text, document_, defaults_, {destination_, false, false}, range);
    }

    // The messages of a failed import, one line each; the document must not have changed.
    std::vector<std::string> refused(const std::string& text, CsvRange range = {})
    {
        // A copy taken before the import, to prove a refused import leaves every byte as it was.
        cmcEeprom before;
        before.SetSize(document_.GetSize());
        before.Assign(document_);
        CsvImport result = import(text, range);
        // A refusal must be all or nothing: even rows that parsed must not have been written.
        EXPECT_TRUE(document_.IsSame(before)) << text;
        std::vector<std::string> lines;
        for (const CsvProblem& problem : result.problems)
            lines.push_back(CsvProblemText(problem));
        return lines;
    }

    testsupport::ScopedTexts texts_;
    cmcEvMan events_;
    int destination_ = 1;
    cmcEeprom defaults_;
    cmcEeprom document_;
};

TEST_F(ChannelCsvImport, ExportThenImportIntoANewDocumentGivesTheSameRecordsForEveryList)
{
    newDocument(1);
    // A comma and double quotes in the name make export quote the field and import undo it.
    put(datCh::KindChannel, 10, 433500000, "RPT,\"A\"", [](datCh& r) {
        r.Duplex = 1;
        r.Offset = 5000000;
        r.ToneMode = 2;
        r.ToneIndex = 8;
        r.FmStep = 3;
        r.SsbStep = 2;
        r.TrainTone = 1750;
        r.Skip = 3;
        r.Bank = 1;
        r.Slot = 12;
    });
    // An arrow and a wide symbol in the name, DTCS reversed.
    put(datCh::KindChannel, 11, 118100000, "\x1C" "TWR\xF0", [](datCh& r) {
        r.Mode = 2;
        r.ToneMode = 4;
        r.DtcsIndex = 50;
        r.Polarity = 1;
        r.Bank = 1;
        r.Slot = 13;
        r.Skip = 1;
    });
    put(datCh::KindChannel, 999, 7200000, "LSB", [](datCh& r) { r.Mode = 3; });
    // A channel linked into a bank slot before it got its frequency.
    put(datCh::KindChannel, 20, datCh::kNoFrequencyYet, "", [](datCh& r) {
        r.Bank = 2;
        r.Slot = 40;
    });
    // Channel 1003 lies past the memory channels, so only the scan-edges export carries it.
    put(datCh::KindChannel, 1003, 137000000, "AIR", [](datCh& r) { r.Duplex = 2; });
    put(datCh::KindTv, 4, 95750000, "1A", [](datCh& r) {
        r.Mode = 1;
        r.Skip = 1;
    });
    put(datCh::KindTv, 69, 805750000, "69", [](datCh& r) { r.Mode = 2; });
    put(datCh::KindPreset, 2, 7200000, "RADIO", [](datCh& r) {
        r.Duplex = 2;
        r.Offset = 100000;
    });
    // The source's bank index is rebuilt so the record bytes compared below match what an import
    // produces.
    RebuildBankIndex(document_);
    // A copy is needed because newDocument overwrites document_ on every pass of the loop.
    cmcEeprom source;
    source.SetSize(document_.GetSize());
    source.Assign(document_);

    // {Memory, 0} is block 0, the first hundred memory channels; the other ranges are whole lists.
    const CsvRange ranges[] = {{CsvList::Memory, std::nullopt}, {CsvList::Memory, 0}, {CsvList::ScanEdges, std::nullopt},
                               {CsvList::Tv, std::nullopt}, {CsvList::Preset, std::nullopt}};
    for (const CsvRange& range : ranges) {
        SCOPED_TRACE(int(range.list));
        const std::string text = ExportChannelCsv(source, 1, range);
        newDocument(1);
        CsvImport result = import(text, range);
        // front() is read only when the assertion fails, and a failed import has at least one
        // problem.
        ASSERT_TRUE(result.Ok()) << CsvProblemText(result.problems.front());
        EXPECT_GT(result.channels, 0);
        // A block keeps to its hundred.
        EXPECT_EQ(difference(listBytes(document_, range.list), listBytes(source, range.list), range.list,
                             range.block ? 100 : imagemap::kChannelCount),
                  "");
        if (range.block) {
            // Channel 999 lies outside block 0, so a block import leaves the new document's value
            // there.
            EXPECT_NE(channel(datCh::KindChannel, 999).Frequency, 7200000u);
        }
        // The other lists stay the new document's.
        if (range.list != CsvList::Tv) {
            // Importing one list must leave the TV list as the defaults hold it; a TV import is
            // itself the list being checked, so it is skipped.
            EXPECT_EQ(listBytes(document_, CsvList::Tv), listBytes(defaults_, CsvList::Tv));
        }
        // The test never rebuilds the index after importing, so the import must refresh it:
        // channel 10 is in bank 1 slot 12 only after a memory import.
        EXPECT_EQ(BankIndexEntry(document_, 1, 12), range.list == CsvList::Memory ? 10 : bankindex::kEmpty);
    }
}

TEST_F(ChannelCsvImport, AJapaneseDestinationKeepsItsOwnOptionsAndKatakanaBothWays)
{
    // Destination 0 keeps the Auto mode, the TRAIN tone mode and katakana names, which the round
    // trip must carry unchanged.
    newDocument(0);
    // "ｱｲｳ" (codes 177..179), the yen sign, Auto mode and the TRAIN tone.
    put(datCh::KindChannel, 5, 145000000, "\xB1\xB2\xB3\x5C", [](datCh& r) {
        r.Mode = 6;
        r.ToneMode = 5;
        r.TrainTone = 1750;
        r.FmStep = 15;
    });
    const std::string text = ExportChannelCsv(document_, 0, {CsvList::Memory, 0});
    // Taken before newDocument replaces the document; the compare covers 1000 channels so the
    // block import must also leave channels outside block 0 alone.
    const std::vector<uint8_t> want = listBytes(document_, CsvList::Memory);
    newDocument(0);
    ASSERT_TRUE(import(text, {CsvList::Memory, 0}).Ok());
    EXPECT_EQ(difference(listBytes(document_, CsvList::Memory), want, CsvList::Memory, 1000), "");

    const std::string katakana = "Channel,Frequency,Name\r\n7,145.000000,\xEF\xBD\xB1\xEF\xBD\xB2\r\n";
    // The UTF-8 half-width katakana become one byte each in the record, and the rest of the 8-byte
    // name is spaces.
    ASSERT_TRUE(import(katakana).Ok());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(channel(datCh::KindChannel, 7).Name.data()), 8),
              "\xB1\xB2      ");

    // Elsewhere the receiver has no katakana, no Auto mode and no TRAIN tone.
    newDocument(1);
    // The same text is refused for destination 1; the message quotes the character as it was
    // written in the file.
    EXPECT_EQ(refused(katakana),
              std::vector<std::string>{"Line 2, column Name: The receiver cannot show '\xEF\xBD\xB1' in a name."});
    // Both bad fields of one row are reported, and nothing is written.
    EXPECT_EQ(refused("Frequency,Mode,ToneMode\n145,Auto,TRAIN\n"),
              (std::vector<std::string>{"Line 2, column Mode: 'Auto' is not one of its choices.",
                                        "Line 2, column ToneMode: 'TRAIN' is not one of its choices."}));
}

TEST_F(ChannelCsvImport, EveryBadRowIsReportedWithItsLineColumnAndReasonAndNothingChanges)
{
    newDocument(1);
    struct Case {
        const char* text;
        CsvRange range;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"Frequency,Mode\n145,XYZ\n146,FM\n147,USB\n", {},
         {"Line 2, column Mode: 'XYZ' is not one of its choices."}},
        {"Channel,Frequency\n5,0.1\n6,3305\n7,abc\n8,145\n", {},
         {"Line 2, column Frequency: 0.1 MHz is outside the receiver's range, 0.150000 to 3304.999990 MHz.",
          "Line 3, column Frequency: 3305 MHz is outside the receiver's range, 0.150000 to 3304.999990 MHz.",
          "Line 4, column Frequency: 'abc' was not taken. Enter a number."}},
        {"Channel,Frequency,Name\n5,145,\"TOO LONG!\"\n6,145,caf\xC3\xA9\n", {},
         {"Line 2, column Name: A name has at most 8 characters.",
          "Line 3, column Name: The receiver cannot show '\xC3\xA9' in a name."}},
        {"Channel,Frequency\n1000,145\nx1,145\n150,145\n", {CsvList::Memory, 0},
         {"Line 2, column Channel: Channel 1000 is not in this list.",
          "Line 3, column Channel: 'x1' is not a channel number.",
          "Line 4, column Channel: Channel 150 is not in this list."}},
        {"Channel,Frequency\n5,145\n6,146\n5,147\n", {},
         {"Line 4, column Channel: Channel 5 is also on line 2."}},
        {"Channel,Frequency\n25A,145\n3,145\n", {CsvList::ScanEdges, std::nullopt},
         {"Line 2, column Channel: Channel 25A is not in this list.",
          "Line 3, column Channel: Channel 3 is not in this list."}},
        {"Channel,Frequency,Offset,Train,Slot,Tone,DTCS\n5,145,160,3001,100,90,999\n", {},
         {"Line 2, column Offset: 160 MHz is outside the offset's range, 0.000000 to 159.999990 MHz.",
          "Line 2, column Tone: '90' is not one of its choices.",
          "Line 2, column DTCS: '999' is not one of its choices.", "Line 2, column Train: 3001 is outside 0..3000.",
          "Line 2, column Slot: 100 is outside 0..99."}},
        {"Channel,Frequency,Name\n5,95.75,1K\n", {CsvList::Tv, std::nullopt},
         {"Line 2, column Name: The receiver cannot show 'K' in a name."}},
        {"Frequency,Bank\n145,A\n", {CsvList::Tv, std::nullopt},
         {"Line 1, column Bank: 'Bank' is not a column of this list."}},
        {"Name,Mode\nA,FM\n", {}, {"Line 1, column Frequency: The Frequency column is missing."}},
        {"Frequency,frequency\n145,146\n", {}, {"Line 1, column Frequency: The column is named twice."}},
        {"", {}, {"Line 1: The file is empty; its first row must name the columns."}},
        {"Frequency,Name\n145,\"open\n", {}, {"Line 2: A quoted field is not closed."}},
        {"Frequency,Name\n145,\"A\"B\n", {}, {"Line 2: A closing quote must end its field."}},
        {"Frequency,Name\n145,\xFF\n", {}, {"Line 2: The text is not UTF-8."}},
        {"Frequency\n145,extra\n", {}, {"Line 2: A value stands in a column that the header does not name."}},
        {"Frequency\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n", {CsvList::Preset, std::nullopt},
         {"Line 12: The list has only 10 channels; the file has more rows."}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refused(c.text, c.range), c.messages) << c.text;

    // Every channel of the block is taken: a row without a number has nowhere to go.
    for (int i = 0; i < 100; ++i)
        put(datCh::KindChannel, 100 + i, 145000000, "");
    // Block 1 is channels 100..199, all in use after the loop above, so a row with no channel
    // number has no free channel to take.
    EXPECT_EQ(refused("Frequency\n145\n", {CsvList::Memory, 1}),
              std::vector<std::string>{"Line 2, column Channel: No free channel is left in the list."});
}

TEST_F(ChannelCsvImport, ColumnsInAnyOrderAndLeftOutOnesTakeWhatTypingTheFrequencyGives)
{
    newDocument(1);
    // Channels 0..3 are in use in a new document; 5 is named by the file.
    ASSERT_TRUE(channel(datCh::KindChannel, 3).InUse());
    ASSERT_FALSE(channel(datCh::KindChannel, 4).InUse());
    // The BOM, spaces and case in the header are ignored and the blank line is skipped. Rows
    // without a channel number take the first free channel in order: "B,1" gets 4, since 0..3 are
    // in use, A names 5 itself, and C then gets 6.
    CsvImport result = import("\xEF\xBB\xBF name , FREQUENCY,channel\r\n"
                              "\"B,1\",145.1,\r\n"
                              "\r\n"
                              "A,433.5,5\r\n"
                              "C,146.52\r\n");
    ASSERT_TRUE(result.Ok()) << CsvProblemText(result.problems.front());
    // Three rows are counted; the blank line is no channel.
    EXPECT_EQ(result.channels, 3);
    datCh first = channel(datCh::KindChannel, 4), named = channel(datCh::KindChannel, 5),
          last = channel(datCh::KindChannel, 6);
    EXPECT_EQ(first.Frequency, 145100000u);
    // The quoted comma is part of the name, padded with spaces to 8.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.Name.data()), 8), "B,1     ");
    EXPECT_EQ(named.Frequency, 433500000u);
    EXPECT_EQ(last.Frequency, 146520000u);

    // What the band default gives a channel's first frequency, as the sheet does.
    datCh typed(defaults_, 1);
    typed.Load(datCh::KindChannel, 4);
    typed.TakeBandDefault(defaults_, 145100000);
    EXPECT_EQ(first.Mode, typed.Mode);
    EXPECT_EQ(first.FmStep, typed.FmStep);
    EXPECT_EQ(first.TrainTone, typed.TrainTone);
    // A channel the file does not link stays in no bank.
    EXPECT_EQ(first.Bank, datCh::kNoBank);

    // A row replaces its channel; empty fields leave what a new channel gets, an empty Duplex is
    // simplex and typing's prefixes and normalisation apply.
    put(datCh::KindChannel, 5, 145000000, "OLD", [](datCh& r) {
        r.Duplex = 2;
        r.Bank = 3;
    });
    // The row replaces channel 5 in full: 145.000004 MHz rounds to 145000000 Hz, the empty Duplex
    // clears the old 2, the prefix "us" selects mode 4, Train 1234 rounds to 1230 and bank letter
    // "c" gives bank 2 (export writes bank 1 as "B").
    ASSERT_TRUE(import("Channel,Frequency,Duplex,Mode,Offset,Train,Bank\n5,145.000004,,us,,1234,c\n").Ok());
    datCh replaced = channel(datCh::KindChannel, 5);
    EXPECT_EQ(replaced.Frequency, 145000000u);
    EXPECT_EQ(replaced.Duplex, 0u);
    EXPECT_EQ(replaced.Mode, 4u);
    EXPECT_EQ(replaced.TrainTone, 1230u);
    EXPECT_EQ(replaced.Bank, 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(replaced.Name.data()), 8), "        ")
        << "a name left out is spaces, whatever the band default holds";
}

TEST(CsvReader, ReadsQuotedFieldsLineEndsAndTheByteOrderMark)
{
    // Covers a BOM that is dropped, a quoted comma, doubled quotes, CR LF inside quotes, empty
    // trailing fields, a blank line and a last line with no line end.
    CsvText csv = ReadCsv("\xEF\xBB\xBF" "a,\"b,c\",\"say \"\"hi\"\"\"\r\n"
                          "\"two\r\nlines\",,\n"
                          "\n"
                          "last,\xE3\x82\xA2");
    ASSERT_EQ(csv.fault, CsvText::Fault::None);
    ASSERT_EQ(csv.records.size(), 4u);
    EXPECT_EQ(csv.records[0].fields, (std::vector<std::string>{"a", "b,c", "say \"hi\""}));
    EXPECT_EQ(csv.records[1].line, 2);
    EXPECT_EQ(csv.records[1].fields, (std::vector<std::string>{"two\r\nlines", "", ""}));
    EXPECT_EQ(csv.records[2].line, 4);
    EXPECT_TRUE(csv.records[2].Blank());
    EXPECT_EQ(csv.records[3].line, 5);
    EXPECT_EQ(csv.records[3].fields, (std::vector<std::string>{"last", "\xE3\x82\xA2"}));

    struct Case {
        const char* text;
        CsvText::Fault fault;
        int line;
    };
    const Case faults[] = {
        {"a\n\"b", CsvText::Fault::OpenQuote, 2},
        {"a\n\"b\"c", CsvText::Fault::TextAfterQuote, 2},
        {"a\r\nb\xC0\xAF", CsvText::Fault::NotUtf8, 2},        // an overlong slash
        {"a\rb\r\xED\xA0\x80", CsvText::Fault::NotUtf8, 3},    // a surrogate
        {"\xE3\x82", CsvText::Fault::NotUtf8, 1},              // cut short
    };
    for (const Case& c : faults) {
        CsvText bad = ReadCsv(c.text);
        EXPECT_EQ(bad.fault, c.fault) << c.text;
        EXPECT_EQ(bad.faultLine, c.line) << c.text;
    }
}

} // namespace
