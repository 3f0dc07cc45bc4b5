/*
 * Writes a channel list of the image as CSV and moves such files to and from disk.
 * ExportChannelCsv takes the list's index range from CsvBoundsOf, loads each record through datCh,
 * skips those not in use, and asks CsvValue for every column; CsvValue reads option texts from an
 * English-overlay cache, and CsvQuoted then guards each field. WriteCsvFile and ReadCsvFile are
 * the file side, and ReadCsvFile caps what it reads at kCsvFileLimit.
 */
#include "cells/ChannelCsv.h"

#include "cells/BandIndex.h"
#include "cells/CellFormat.h"
#include "cells/ImageMap.h"
#include "cells/NamePainter.h"
#include "cells/datCh.h"
#include "image/cmcEeprom.h"
#include "cells/LogicIds.h"
#include "markup/cmcFCache.h"
#include "text/cmcGTex.h"

#include <QFile>
#include <QSaveFile>
#include <QString>


namespace {

// Memory channels and scan edges share these columns.
const std::vector<std::string> kChannelColumns{"Channel", "Frequency", "Duplex", "Offset", "Mode", "FMTS",
                                               "SSBTS", "Name", "Skip", "ToneMode", "Tone", "DTCS",
                                               "Polarity", "Train", "Bank", "Slot"};
// Presets have no Skip, Bank or Slot.
const std::vector<std::string> kPresetColumns{"Channel", "Frequency", "Duplex", "Offset", "Mode",
                                              "FMTS", "SSBTS", "Name", "ToneMode", "Tone",
                                              "DTCS", "Polarity", "Train"};
const std::vector<std::string> kTvColumns{"Channel", "Frequency", "Mode", "Name", "Skip"};

} // namespace

CsvListBounds CsvBoundsOf(const CsvRange& range)
{
    switch (range.list) {
    case CsvList::Memory:
        // Block 3 covers indexes 300..399.
        if (range.block)
            return {datCh::KindChannel, *range.block * 100, *range.block * 100 + 100};
        return {datCh::KindChannel, 0, imagemap::kMemoryChannelCount};
    // Scan edges are channel-kind records stored after the memory channels.
    case CsvList::ScanEdges: return {datCh::KindChannel, imagemap::kMemoryChannelCount, imagemap::kChannelCount};
    case CsvList::Tv: return {datCh::KindTv, 0, imagemap::kTvCount};
    case CsvList::Preset: return {datCh::KindPreset, 0, imagemap::kPresetCount};
    }
    // Reached only for a value outside the enum; the empty range makes the export header-only.
    return {datCh::KindNone, 0, 0};
}

namespace {

std::string Trimmed(std::string text)
{
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::string TrimmedRight(std::string text)
{
    size_t last = text.find_last_not_of(' ');
    text.resize(last == std::string::npos ? 0 : last + 1);
    return text;
}

// The sheets read an option through the plain choices where a selection has them, else the
// marking ones.
std::string OptionText(cmcFCache& cache, const std::string& sheet, uint32_t value)
{
    // A single Flex0 choice is enough for the sheet to read every value through Flex0.
    if (!cache.Choices(sheet, logic::Flex0).byValue.empty())
        return cache.TextOf(sheet, logic::Flex0, int32_t(value));
    return cache.TextOf(sheet, logic::CL_FlexMarking, int32_t(value));
}

std::string ChannelNumberText(CsvList list, int index)
{
    if (list != CsvList::ScanEdges)
        return std::to_string(index);
    // Example: index kMemoryChannelCount + 11 is edge 11, pair 5, odd, so "05B"; single-digit
    // pairs get a leading zero.
    int edge = index - imagemap::kMemoryChannelCount;
    std::string pair = std::to_string(edge / 2);
    return std::string(pair.size() < 2 ? 1 : 0, '0') + pair + (edge % 2 == 0 ? 'A' : 'B');
}

} // namespace

std::optional<CsvList> CsvListNamed(std::string_view name)
{
    if (name == "memory")
        return CsvList::Memory;
    if (name == "scan")
        return CsvList::ScanEdges;
    if (name == "tv")
        return CsvList::Tv;
    if (name == "preset")
        return CsvList::Preset;
    return std::nullopt;
}

const std::vector<std::string>& CsvColumns(CsvList list)
{
    switch (list) {
    case CsvList::Tv: return kTvColumns;
    case CsvList::Preset: return kPresetColumns;
    default: return kChannelColumns;
    }
}

std::string CsvQuoted(std::string_view field)
{
    // Fields without a comma, quote, CR or LF go out as they are.
    if (field.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(field);
    std::string quoted = "\"";
    for (char c : field) {
        // Each quote is doubled inside the quoted field: a"b becomes "a""b".
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// Attaching the English overlay to this object's own store lets cache read English texts without
// changing the program's language.
CsvEnglishTexts::CsvEnglishTexts() { store.AttachOverlay(kOverlayEnglish); }

std::string CsvValue(CsvEnglishTexts& english, CsvList list, int destination, std::string_view column,
                     const datCh& r)
{
    cmcFCache& cache = english.cache;
    const bool japanese = IsJapaneseDestination(destination);
    const bool tv = list == CsvList::Tv;
    if (column == "Channel")
        return ChannelNumberText(list, int(r.Index));
    // A record with no valid frequency yet writes an empty field.
    if (column == "Frequency")
        return r.HasValidFrequency() ? Trimmed(FormatFrequency(r.Frequency)) : std::string();
    if (column == "Duplex")
        return OptionText(cache, "GI_Sheet_Sel_Mch_Dup", r.Duplex);
    if (column == "Offset")
        return Trimmed(FormatFrequency(r.Offset));
    if (column == "Mode")
        return OptionText(cache,
                          tv         ? "GI_Sheet_Sel_Mch_Mode_TvCh"
                          : japanese ? "GI_Sheet_Sel_Mch_Mode_Jpn"
                                     : "GI_Sheet_Sel_Mch_Mode_Exp",
                          r.Mode);
    if (column == "FMTS" || column == "SSBTS")
        return OptionText(cache, japanese ? "GI_Sheet_Sel_Mch_TS_Pitch_Jpn" : "GI_Sheet_Sel_Mch_TS_Pitch_Exp",
                          column == "FMTS" ? r.FmStep : r.SsbStep);
    if (column == "Name")
        return tv ? TrimmedRight(FormatTextField(r.Name.data(), imagemap::kTvNameLength))
                  : TrimmedRight(NameAsUtf8(r.Name.data(), imagemap::kNameLength, destination));
    if (column == "Skip")
        return OptionText(cache, tv ? "GI_Sheet_Sel_TvCh_Skip" : "GI_Sheet_Sel_Mch_Scan_Skip", r.Skip);
    if (column == "ToneMode")
        return OptionText(cache, japanese ? "GI_Sheet_Sel_Mch_TSQL_Jpn" : "GI_Sheet_Sel_Mch_TSQL_Exp", r.ToneMode);
    if (column == "Tone")
        return OptionText(cache, "GI_Sheet_Sel_Mch_TFreq", r.ToneIndex);
    if (column == "DTCS")
        return OptionText(cache, "GI_Sheet_Sel_Mch_DTCS", r.DtcsIndex);
    if (column == "Polarity")
        return OptionText(cache, "GI_Sheet_Sel_Mch_DTCS_Polarity", r.Polarity);
    if (column == "Train")
        return FormatNumber(r.TrainTone);
    if (column == "Bank")
        return OptionText(cache, "GI_Sheet_Sel_Mch_Bank_Group",
                          r.Bank < uint32_t(imagemap::kBankCount) ? r.Bank : datCh::kNoBank);
    if (column == "Slot")
        return FormatNumber(r.Slot);
    return std::string();
}

std::string ExportChannelCsv(cmcEeprom& image, int destination, const CsvRange& range)
{
    // One English text set serves the whole export; each CsvValue call reads through its cache.
    CsvEnglishTexts english;
    const std::vector<std::string>& columns = CsvColumns(range.list);
    std::string out;
    auto writeRow = [&out](const std::vector<std::string>& fields) {
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                out += ',';
            out += CsvQuoted(fields[i]);
        }
        out += "\r\n";
    };
    // The header goes out even when no channel is in use.
    writeRow(columns);

    CsvListBounds bounds = CsvBoundsOf(range);
    // One record is reused; Load refills it for every index.
    datCh record(image, destination);
    std::vector<std::string> fields(columns.size());
    for (int index = bounds.first; index < bounds.end; ++index) {
        record.Load(bounds.kind, index);
        // Unused channels leave no row, so the Channel column, not the row order, tells which
        // channel a row is.
        if (!record.InUse())
            continue;
        for (size_t c = 0; c < columns.size(); ++c)
            fields[c] = CsvValue(english, range.list, destination, columns[c], record);
        writeRow(fields);
    }
    return out;
}

bool WriteCsvFile(const std::string& fileName, const std::string& text)
{
    // QSaveFile writes aside and replaces the named file only on commit.
    QSaveFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size())) {
        // Cancelling keeps any existing file as it was.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

CsvFileRead ReadCsvFile(const std::string& fileName, std::string& text)
{
    QFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return CsvFileRead::CannotOpen;
    // One byte beyond the limit tells a file that is too large, whatever its size claims.
    QByteArray bytes = file.read(kCsvFileLimit + 1);
    if (bytes.size() > kCsvFileLimit)
        return CsvFileRead::TooLarge;
    // A read error is reported as CannotOpen.
    if (file.error() != QFileDevice::NoError)
        return CsvFileRead::CannotOpen;
    // The bytes are kept as read; no decoding happens here.
    text.assign(bytes.constData(), size_t(bytes.size()));
    return CsvFileRead::Ok;
}
