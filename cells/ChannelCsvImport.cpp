/*
 * Imports a CSV channel list into a document completely or not at all. Importer::Run reads the
 * records, maps header names to the list's columns, collects rows and gives each a channel, either
 * the one written or the next free one, then types every value into a scratch copy through an
 * indActiveCell over cmcStandaloneOps, as if it were entered in the sheet. Problems are gathered
 * with their line numbers instead of stopping at the first, and the copy replaces the document
 * only when none arose. CsvProblemText turns a problem into a message from the overlay texts.
 */
#include "cells/ChannelCsvImport.h"

#include "cells/CsvReader.h"
#include "cells/ImageMap.h"
#include "cells/ListOperations.h"
#include "cells/LogicIds.h"
#include "cells/NamePainter.h"
#include "cells/cmcStandaloneOps.h"
#include "cells/datCh.h"
#include "cells/indActiveCell.h"
#include "cells/indBankIndex.h"
#include "image/cmcEeprom.h"
#include "markup/cmcCellObj.h"
#include "platform/TextCodec.h"
#include "text/cmcGTex.h"

#include <algorithm>
#include <map>
#include <optional>

using namespace logic;

namespace {

using Reason = CsvProblem::Reason;

constexpr int64_t kMicro = 1000000; // ParseMegahertz reads millionths
// Frequency limits in Hz, the same unit as ParseMegahertz's millionths of a MHz: "0.15" reads
// 150000.
constexpr int64_t kLowestFrequency = 150000;
constexpr int64_t kHighestFrequency = 3304999990;
constexpr size_t kDetailLength = 40; // characters of a value quoted in a message

struct NumberLimits {
    int64_t minimum;
    int64_t maximum;
};
// Limits in whole units; they are scaled by kMicro before being compared with a parsed value.
constexpr NumberLimits kTrainLimits{0, 3000};
constexpr NumberLimits kSlotLimits{0, imagemap::kSlotsPerBank - 1};

int32_t logicOf(std::string_view column)
{
    static const std::map<std::string_view, int32_t> kLogics{
        {"Frequency", CL_Mch_Freq},         {"Duplex", CL_Mch_Dup},         {"Offset", CL_Mch_Offset_Freq},
        {"Mode", CL_Mch_Mode},              {"FMTS", CL_Mch_FMTS_Pitch},    {"SSBTS", CL_Mch_SSBTS_Pitch},
        {"Name", CL_Mch_Name},              {"Skip", CL_Mch_Scan_Skip},     {"ToneMode", CL_Mch_Decode},
        {"Tone", CL_Mch_TSQL_Freq},         {"DTCS", CL_Mch_DTCS},          {"Polarity", CL_Mch_DTCS_Polarity},
        {"Train", CL_Mch_Air_Freq},         {"Bank", CL_Mch_Bank_Group},    {"Slot", CL_Mch_Bank_ChNo},
    };
    auto found = kLogics.find(column);
    // Channel and unknown columns give CL_Null.
    return found == kLogics.end() ? CL_Null : found->second;
}

int32_t categoryOf(CsvList list)
{
    switch (list) {
    case CsvList::Tv: return CT_TvCh;
    case CsvList::Preset: return CT_PreSetCh;
    default: return CT_Conv;
    }
}

// ASCII only; other bytes pass unchanged.
char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return upper(x) == upper(y); });
}

std::string_view trimmedRight(std::string_view text)
{
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// A channel number as written: digits, or on the scan edge list also an edge's name ("5B",
// "05B"). Nothing for anything else; whether it lies in the list is the caller's question.
std::optional<int> channelNumber(CsvList list, std::string_view text)
{
    std::string t;
    for (char c : TrimBlanks(text))
        t += upper(c);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // Example: "5b" becomes "5B", edge 5 * 2 + 1 = 11, channel kMemoryChannelCount + 11.
    if (list == CsvList::ScanEdges && (t.size() == 2 || t.size() == 3) && (t.back() == 'A' || t.back() == 'B') &&
        std::all_of(t.begin(), t.end() - 1, digit))
        return imagemap::kMemoryChannelCount + std::stoi(t.substr(0, t.size() - 1)) * 2 + (t.back() == 'B' ? 1 : 0);
    // At most nine digits keep std::stoi within int.
    if (t.empty() || t.size() > 9 || !std::all_of(t.begin(), t.end(), digit))
        return std::nullopt;
    return std::stoi(t);
}

// A number of the field is within its limits; texts that are no number are left to the field,
// which refuses them in its own words.
bool outside(std::string_view text, int64_t minimum, int64_t maximum)
{
    std::optional<int64_t> value = ParseMegahertz(text);
    // Only a text that parses as a number can be outside.
    return value && (*value < minimum || *value > maximum);
}

// A TV name shows digits and A..J; small a..j become capitals.
NameCodes tvName(std::string_view text)
{
    NameCodes name;
    for (size_t i = 0; i < text.size();) {
        const uint8_t lead = uint8_t(text[i]);
        // The byte count comes from the UTF-8 lead byte; any multi-byte character, or any single
        // byte other than a digit, A..J, a..j or a space, stops the scan and is returned in
        // unshown.
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const char c = text[i];
        if (length > 1 || !((c >= '0' && c <= '9') || (upper(c) >= 'A' && upper(c) <= 'J') || c == ' ')) {
            name.unshown = std::string(text.substr(i, length));
            return name;
        }
        name.codes += c;
        ++i;
    }
    return name;
}

// Every row of the file with the channel it goes to.
struct Row {
    int line = 0;
    std::vector<std::string> fields; // by column, as the header orders them
    // Empty until an accepted written number or assignFreeChannels gives one.
    std::optional<int> channel;
    // True when the written number was refused, so the row gets no free channel either.
    bool channelFault = false;
};

// Used once per import: Run drives the steps in order, and ops_ and logic_ exist only after the
// rows are read, when scratch_ holds the document's copy.
class Importer {
public:
    Importer(cmcEeprom& document, cmcEeprom& defaults, const DestinationState& destination, const CsvRange& range)
        : document_(document), defaults_(defaults), destination_(destination), range_(range),
          bounds_(CsvBoundsOf(range)), columns_(CsvColumns(range.list))
    {
    }

    CsvImport Run(std::string_view text);

private:
    void problem(int line, std::string column, Reason reason, std::string detail = {}, std::string detail2 = {},
                 EditRefusal refusal = EditRefusal::None)
    {
        result_.problems.push_back(
            CsvProblem{line, std::move(column), reason, std::move(detail), std::move(detail2), refusal});
    }
    bool readHeader(const CsvRecord& header);
    void readRow(const CsvRecord& record);
    void assignFreeChannels();
    void typeRow(const Row& row, int channel);
    void typeValue(const Row& row, int channel, const std::string& column, const std::string& text);
    void waitingChannel(const Row& row, int channel);
    [[nodiscard]] const std::string* field(const Row& row, const std::string& column) const;
    [[nodiscard]] std::string shown(int channel, const std::string& column);
    [[nodiscard]] cmcCellObj cellOf(const std::string& column, int channel) const;

    cmcEeprom& document_;
    cmcEeprom& defaults_;
    DestinationState destination_;
    CsvRange range_;
    CsvListBounds bounds_;
    const std::vector<std::string>& columns_;
    CsvEnglishTexts english_;
    std::vector<int> columnOf_; // per header position: index into columns_, or -1 for none
    std::vector<Row> rows_;
    // The document's copy that every row is typed into.
    cmcEeprom scratch_;
    std::unique_ptr<cmcStandaloneOps> ops_;
    std::unique_ptr<indActiveCell> logic_;
    CsvImport result_;
};

CsvImport Importer::Run(std::string_view text)
{
    CsvText csv = ReadCsv(text);
    if (csv.fault != CsvText::Fault::None) {
        // A fault in the CSV text itself ends the import with one problem.
        const Reason reason = csv.fault == CsvText::Fault::NotUtf8     ? Reason::NotUtf8
                              : csv.fault == CsvText::Fault::OpenQuote ? Reason::OpenQuote
                                                                       : Reason::TextAfterQuote;
        problem(csv.faultLine, {}, reason);
        return std::move(result_);
    }
    // The first non-blank record is the header; blank records before it are skipped.
    auto record = std::find_if(csv.records.begin(), csv.records.end(), [](const CsvRecord& r) { return !r.Blank(); });
    if (record == csv.records.end()) {
        problem(csv.records.empty() ? 1 : csv.records.front().line, {}, Reason::NoHeader);
        return std::move(result_);
    }
    if (!readHeader(*record))
        return std::move(result_);
    const int listSize = bounds_.end - bounds_.first;
    for (++record; record != csv.records.end(); ++record) {
        if (record->Blank())
            continue;
        // More rows than the list has channels cannot all find one; saying so once keeps the
        // work bounded whatever the file holds.
        if (int(rows_.size()) == listSize) {
            problem(record->line, {}, Reason::TooManyRows, std::to_string(listSize));
            return std::move(result_);
        }
        readRow(*record);
    }
    // Free channels are handed out only after every row was read, so an earlier unnamed row cannot
    // take a channel that a later row names.
    assignFreeChannels();

    // The rows are typed into a copy, which becomes the document only when every row was good.
    scratch_.SetSize(document_.GetSize());
    scratch_.Assign(document_);
    ops_ = std::make_unique<cmcStandaloneOps>(scratch_, &defaults_);
    indActiveCell::Services services;
    services.ops = ops_.get();
    services.destination = [state = destination_] { return state; };
    services.cache = &english_.cache;
    logic_ = std::make_unique<indActiveCell>(services);
    // Every row is typed even after problems, so one run reports all of them.
    for (const Row& row : rows_)
        // A row whose channel is wrong is still checked, on a stand-in that is never kept.
        typeRow(row, row.channel ? *row.channel : bounds_.first);

    if (!result_.problems.empty()) {
        // Problems arise step by step, not line by line; the stable sort orders them by line and
        // keeps each line's problems in their own order.
        std::stable_sort(result_.problems.begin(), result_.problems.end(),
                         [](const CsvProblem& a, const CsvProblem& b) { return a.line < b.line; });
        return std::move(result_);
    }
    // The bank index is rebuilt from the typed records before the copy becomes the document.
    RebuildBankIndex(scratch_);
    document_.Assign(scratch_);
    result_.channels = int(rows_.size());
    return std::move(result_);
}

bool Importer::readHeader(const CsvRecord& header)
{
    const size_t before = result_.problems.size();
    bool frequency = false;
    for (const std::string& name : header.fields) {
        std::string_view trimmed = TrimBlanks(name);
        int index = -1;
        // Matching ignores ASCII case and surrounding blanks, so "frequency" names the Frequency
        // column.
        for (size_t c = 0; c < columns_.size(); ++c)
            if (sameIgnoringCase(trimmed, columns_[c]))
                index = int(c);
        // A blank header cell is no problem; its column only refuses non-empty fields.
        if (index < 0 && !trimmed.empty())
            problem(header.line, std::string(trimmed), Reason::UnknownColumn, std::string(trimmed));
        // The check runs before this index is added, so only the second and later uses are
        // reported.
        if (index >= 0 && std::find(columnOf_.begin(), columnOf_.end(), index) != columnOf_.end())
            problem(header.line, columns_[size_t(index)], Reason::ColumnTwice);
        frequency = frequency || (index >= 0 && columns_[size_t(index)] == "Frequency");
        columnOf_.push_back(index);
    }
    if (!frequency)
        problem(header.line, "Frequency", Reason::NoFrequencyColumn);
    // The header is good only when it added no problem.
    return result_.problems.size() == before;
}

void Importer::readRow(const CsvRecord& record)
{
    Row row;
    row.line = record.line;
    row.fields.resize(columns_.size());
    bool extra = false;
    for (size_t i = 0; i < record.fields.size(); ++i) {
        // Fields past the header's end count as unknown columns.
        const int column = i < columnOf_.size() ? columnOf_[i] : -1;
        if (column >= 0)
            row.fields[size_t(column)] = record.fields[i];
        else if (!record.fields[i].empty())
            extra = true;
    }
    if (extra)
        problem(row.line, {}, Reason::ExtraField);

    // A blank or absent Channel leaves the row to assignFreeChannels.
    const std::string* number = field(row, "Channel");
    if (number && !TrimBlanks(*number).empty()) {
        std::string written(TrimBlanks(*number));
        std::optional<int> channel = channelNumber(range_.list, written);
        // The row is marked faulty first and cleared only on acceptance, so a refused number also
        // keeps the row from taking a free channel.
        row.channelFault = true;
        if (!channel) {
            problem(row.line, "Channel", Reason::NotAChannel, written);
        } else if (*channel < bounds_.first || *channel >= bounds_.end) {
            problem(row.line, "Channel", Reason::ChannelOutside, written);
        } else {
            auto first = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.channel == channel; });
            if (first != rows_.end()) {
                // detail2 names the earlier row's line.
                problem(row.line, "Channel", Reason::ChannelTwice, written, std::to_string(first->line));
            } else {
                row.channel = channel;
                row.channelFault = false;
            }
        }
    }
    rows_.push_back(std::move(row));
}

void Importer::assignFreeChannels()
{
    datCh record(document_, destination_.destination);
    // next carries over between rows, so each search resumes after the last channel given.
    int next = bounds_.first;
    for (Row& row : rows_) {
        if (row.channel || row.channelFault)
            continue;
        for (; next < bounds_.end; ++next) {
            // A channel is free when no row names it and the document's record there is not in
            // use; the document is read here, not the copy.
            const bool named = std::any_of(rows_.begin(), rows_.end(), [&](const Row& r) { return r.channel == next; });
            record.Load(bounds_.kind, next);
            if (!named && !record.InUse())
                break;
        }
        // Once the list runs out, each remaining unnamed row gets its own problem.
        if (next >= bounds_.end) {
            problem(row.line, "Channel", Reason::NoFreeChannel);
            continue;
        }
        row.channel = next++;
    }
}

const std::string* Importer::field(const Row& row, const std::string& column) const
{
    auto at = std::find(columns_.begin(), columns_.end(), column);
    const int index = int(at - columns_.begin());
    // Null when the list has no such column or the header did not name it.
    if (at == columns_.end() || std::find(columnOf_.begin(), columnOf_.end(), index) == columnOf_.end())
        return nullptr;
    return &row.fields[size_t(index)];
}

std::string Importer::shown(int channel, const std::string& column)
{
    datCh record(scratch_, destination_.destination);
    record.Load(bounds_.kind, channel);
    // A channel not in use shows empty text for every column.
    return record.InUse() ? CsvValue(english_, range_.list, destination_.destination, column, record) : std::string();
}

cmcCellObj Importer::cellOf(const std::string& column, int channel) const
{
    cmcCellObj cell;
    cell.category = categoryOf(range_.list);
    cell.logic = logicOf(column);
    cell.argument = channel;
    return cell;
}

void Importer::typeRow(const Row& row, int channel)
{
    listops::Context context{scratch_, defaults_, destination_.destination, {}};
    (void)listops::Clear(context, listops::Block{bounds_.kind, bounds_.first, bounds_.end - 1}, {channel});

    const std::string* frequency = field(row, "Frequency");
    // A row with no frequency keeps the channel waiting for one.
    if (!frequency || TrimBlanks(*frequency).empty()) {
        waitingChannel(row, channel);
        return;
    }
    const size_t before = result_.problems.size();
    typeValue(row, channel, "Frequency", *frequency);
    // Without its frequency the channel takes no other value.
    if (result_.problems.size() != before)
        return;
    // Static so that typeValue gets a reference to an empty text.
    static const std::string kNoName;
    for (const std::string& column : columns_) {
        if (column == "Channel" || column == "Frequency")
            continue;
        // A channel without a name gets one of spaces, not whatever its band default holds.
        if (const std::string* text = field(row, column); text || column == "Name")
            typeValue(row, channel, column, text ? *text : kNoName);
    }
}

void Importer::typeValue(const Row& row, int channel, const std::string& column, const std::string& written)
{
    const bool name = column == "Name";
    const bool tv = range_.list == CsvList::Tv;
    // Names lose only trailing spaces, since leading ones belong to the name; other values are
    // trimmed on both sides.
    std::string text(name ? trimmedRight(written) : TrimBlanks(written));
    // The name is typed always, so that it ends up in the receiver's own characters.
    if (!name && text == shown(channel, column))
        return;

    // Range checks come before typing, so the message quotes the file's value.
    if (column == "Frequency" && outside(text, kLowestFrequency, kHighestFrequency))
        return problem(row.line, column, Reason::FrequencyRange, text);
    if (column == "Offset" && outside(text, 0, datCh::kMaxOffset))
        return problem(row.line, column, Reason::OffsetRange, text);
    for (auto [numeric, limits] : {std::pair{"Train", kTrainLimits}, std::pair{"Slot", kSlotLimits}})
        if (column == numeric && outside(text, limits.minimum * kMicro, limits.maximum * kMicro))
            return problem(row.line, column, Reason::NumberRange, text,
                           std::to_string(limits.minimum) + ".." + std::to_string(limits.maximum));
    // No train tone at all (a cleared channel's 0) is kept: typing would make it 300.
    if (column == "Train" && ParseMegahertz(text) == 0) {
        datCh record(scratch_, destination_.destination);
        record.Load(bounds_.kind, channel);
        record.TrainTone = 0;
        record.Store(bounds_.kind, channel);
        return;
    }
    std::string typed = text;
    if (name) {
        const size_t length = tv ? imagemap::kTvNameLength : imagemap::kNameLength;
        // TV names go through tvName; others are converted for the destination's character set.
        NameCodes codes = tv ? tvName(text) : NameFromUtf8(text, destination_.destination);
        if (codes.unshown)
            return problem(row.line, column, Reason::NameCharacter, *codes.unshown);
        // The length counts name codes, not UTF-8 bytes.
        if (codes.codes.size() > length)
            return problem(row.line, column, Reason::NameTooLong, std::to_string(length));
        typed = tv ? codes.codes : EncodeNameText(codes.codes);
    }

    // The value goes in as text typed into the channel's cell, so the sheet's own checks apply.
    EditRefusal refusal = logic_->StoreText(cellOf(column, channel), std::string(), typed);
    // When an empty field is refused as empty, the value stays as the cleared channel has it.
    if (refusal == EditRefusal::Empty && text.empty())
        return; // left out for this row
    if (refusal == EditRefusal::NoSuchChoice)
        return problem(row.line, column, Reason::NoSuchChoice, text);
    if (refusal != EditRefusal::None)
        return problem(row.line, column, Reason::Refused, text, {}, refusal);
    // Typing picks the nearest tone or code; a file names one exactly.
    if ((column == "Tone" || column == "DTCS") && ParseMegahertz(shown(channel, column)) != ParseMegahertz(text))
        return problem(row.line, column, Reason::NoSuchChoice, text);
}

void Importer::waitingChannel(const Row& row, int channel)
{
    datCh record(scratch_, destination_.destination);
    record.Load(bounds_.kind, channel);
    // The channel is kept in use with kNoFrequencyYet as its frequency.
    record.SetInUse(true);
    record.Frequency = datCh::kNoFrequencyYet;
    // Only Bank and Slot are kept, and only for memory and scan edges; every other field of such a
    // row is ignored.
    if (range_.list == CsvList::Memory || range_.list == CsvList::ScanEdges) {
        if (const std::string* bank = field(row, "Bank"); bank && !TrimBlanks(*bank).empty()) {
            EditInput input;
            input.commit = EditInput::Typed;
            input.text = *bank;
            // Prefix typing lets a bank be given by the start of its name.
            EditOutcome outcome = EditSelection(english_.cache, {"GI_Sheet_Sel_Mch_Bank_Group", SelectionList::Typing::Prefix},
                                                int32_t(record.Bank), input);
            if (outcome.refusal != EditRefusal::None)
                return problem(row.line, "Bank", Reason::NoSuchChoice, std::string(TrimBlanks(*bank)));
            record.Bank = uint32_t(outcome.value);
        }
        if (const std::string* slot = field(row, "Slot"); slot && !TrimBlanks(*slot).empty()) {
            std::string text(TrimBlanks(*slot));
            std::optional<int64_t> value = ParseMegahertz(text);
            if (!value)
                return problem(row.line, "Slot", Reason::Refused, text, {}, EditRefusal::NotANumber);
            if (*value < kSlotLimits.minimum * kMicro || *value > kSlotLimits.maximum * kMicro)
                return problem(row.line, "Slot", Reason::NumberRange, text,
                               std::to_string(kSlotLimits.minimum) + ".." + std::to_string(kSlotLimits.maximum));
            // Rounded to the nearest whole slot: "3.6" gives (3600000 + 500000) / 1000000 = 4.
            record.Slot = uint32_t((*value + kMicro / 2) / kMicro);
        }
    }
    record.Store(bounds_.kind, channel);
}

// At most kDetailLength characters of a UTF-8 text, "..." marking a cut.
std::string shortened(const std::string& text)
{
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // UTF-8 continuation bytes do not count as characters.
        if ((uint8_t(text[i]) & 0xC0) == 0x80)
            continue;
        // Example: a text of 41 characters keeps its first 40 and gains "...".
        if (++characters > kDetailLength)
            return text.substr(0, i) + "...";
    }
    return text;
}

// The overlay's "%s" and "%d" filled in order with UTF-8 values; the result is UTF-8.
std::string filled(const std::string& overlayText, std::initializer_list<std::string> values)
{
    std::string pattern = platform::toUtf8(overlayText);
    std::string out;
    auto value = values.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        // Values are used in order; markers past the last value stay as written.
        if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == 'd') &&
            value != values.end()) {
            out += *value++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

} // namespace

CsvImport ImportChannelCsv(std::string_view text, cmcEeprom& document, cmcEeprom& defaults,
                           const DestinationState& destination, const CsvRange& range)
{
    // Each import builds a fresh Importer and returns its result.
    return Importer(document, defaults, destination, range).Run(text);
}

std::string CsvProblemText(const CsvProblem& problem)
{
    // A refused value is explained with the edit refusal's own text; other reasons use detail2.
    const std::string second = problem.reason == Reason::Refused ? platform::toUtf8(EditRefusalText(problem.refusal))
                                                                 : shortened(problem.detail2);
    const std::string reason =
        filled(GText("GI_AppMess_Csv_Problem", int(problem.reason)), {shortened(problem.detail), second});
    // Overlay text 2 is for problems with no column, text 1 for those with one.
    if (problem.column.empty())
        return filled(GText("GI_AppMess_Csv_Import", 2), {std::to_string(problem.line), reason});
    return filled(GText("GI_AppMess_Csv_Import", 1), {std::to_string(problem.line), shortened(problem.column), reason});
}
