/*
 * Each Edit function takes a cell's current value and an EditInput and returns an EditOutcome. A
 * committed text is parsed: readMicros for decimals, readHex for hexadecimal, the name codec for
 * names, option labels for selections. When taken it becomes value or bytes, with changed set; a
 * refusal leaves the value as it was. Input without a commit is a key. The key either steps the
 * value at once or asks for an editor window (result 1), or it primes the in-place editor (result
 * 2) through openWithCharacter or openWithText. Nothing is stored here; the caller acts on the
 * outcome.
 */
#include "cells/ValueEditors.h"

#include "cells/LogicIds.h"
#include "markup/cmcFCache.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int32_t kEnter = 13;
constexpr int32_t kBackspace = 8;
constexpr int32_t kSpace = ' ';
constexpr int kMicro = 6;                         // decimals kept by the number reader
constexpr int64_t kMicroUnit = 1'000'000;
constexpr int64_t kLargestWhole = 1'000'000'000'000; // larger typed numbers count as this
// Frequency text beyond 11 characters, after trimming, is not read.
constexpr size_t kFrequencyTextLength = 11;
constexpr size_t kPrefixTextLength = 10;
constexpr size_t kNameTextLength = 255;
// Upper bound, in whole units, of a number typed into a NumericNearest selection.
constexpr int64_t kNearestLimit = 10000;
// Highest channel number; the scan edge names end at "24B", which is 1049.
constexpr int64_t kLastChannel = 1049;

bool isDigit(int32_t c) { return c >= '0' && c <= '9'; }
bool isPrintable(int32_t c) { return c >= 32 && c <= 126; }
bool isKatakana(int32_t c) { return c >= 161 && c <= 223; }
bool isHexDigit(int32_t c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// A number as typed, scaled by 10^6 and rounded there with halves away from zero: "88.5" gives
// 88500000, "-0.0000005" gives -1. Whole parts beyond 10^12 count as 10^12.
std::optional<int64_t> readMicros(std::string_view text)
{
    text = TrimBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int64_t whole = 0;
    int64_t fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    bool anyDigit = false;
    bool point = false;
    for (char c : text) {
        // Only the first point is a decimal point; a second one fails the digit check below.
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (!isDigit(c))
            return std::nullopt;
        anyDigit = true;
        int digit = c - '0';
        if (!point) {
            // The whole part saturates at 10^12 instead of overflowing.
            whole = std::min(kLargestWhole, whole * 10 + digit);
        } else if (fractionDigits < kMicro) {
            fraction = fraction * 10 + digit;
            ++fractionDigits;
        } else if (fractionDigits == kMicro) {
            roundUp = digit >= 5;
            ++fractionDigits;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    // Fewer than six decimals are scaled up: "88.5" has fraction 5 from one digit, and it becomes
    // 500000.
    for (int i = std::min(fractionDigits, kMicro); i < kMicro; ++i)
        fraction *= 10;
    // The sign is applied after rounding the magnitude, which makes halves round away from zero.
    int64_t magnitude = whole * kMicroUnit + fraction + (roundUp ? 1 : 0);
    return negative ? -magnitude : magnitude;
}

std::optional<int64_t> readHex(std::string_view text)
{
    text = TrimBlanks(text);
    if (text.empty())
        return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (!isHexDigit(c))
            return std::nullopt;
        int digit = isDigit(c) ? c - '0' : upper(c) - 'A' + 10;
        // Saturates at 2^40 so long input cannot overflow; hexadecimal text takes no sign or
        // point.
        value = std::min<int64_t>(int64_t(1) << 40, value * 16 + digit);
    }
    return value;
}

// numerator / denominator to the nearest whole number, halves away from zero (denominator > 0).
int64_t divideRounded(int64_t numerator, int64_t denominator)
{
    int64_t magnitude = numerator < 0 ? -numerator : numerator;
    // Adding half the denominator before truncating rounds the quotient: 7/2 gives (14+2)/4 = 4.
    // For -7/2 the magnitude is rounded the same way before the sign returns, giving -4.
    int64_t quotient = (2 * magnitude + denominator) / (2 * denominator);
    return numerator < 0 ? -quotient : quotient;
}

// The in-place editor primed with a typed character, the caret after it.
void openWithCharacter(EditOutcome& out, int32_t key)
{
    // Result 2 asks the cell to open the in-place editor with this text.
    out.result = 2;
    out.editorText = std::string(1, char(key));
    out.selectionStart = 1;
    out.selectionLength = 0;
}

// The in-place editor over the current text, all of it selected.
void openWithText(EditOutcome& out, std::string text)
{
    out.result = 2;
    out.editorText = std::move(text);
    out.selectionStart = 0;
    out.selectionLength = int32_t(out.editorText.size());
}

std::string padded(std::string_view text, size_t length)
{
    // Longer text is cut and shorter text padded with spaces, so the result is exactly length
    // bytes.
    std::string field(text.substr(0, std::min(text.size(), length)));
    field.resize(length, ' ');
    return field;
}

} // namespace

std::string_view TrimBlanks(std::string_view text)
{
    // Blanks are space, tab, CR and LF; text made only of them becomes empty.
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string DisplayNumber(const NumericEntry& entry, int64_t value)
{
    // The stored value is shown offset by base; in hexadecimal, value + base is shown as an
    // unsigned 32-bit number.
    return entry.hexadecimal ? FormatHex(uint32_t(value + entry.base)) : FormatNumber(value, entry.base);
}

EditOutcome EditNumber(const NumericEntry& entry, int64_t value, const EditInput& input)
{
    EditOutcome out;
    out.value = value;
    // changed is set only when the new value differs from the one passed in.
    auto take = [&](int64_t next) {
        out.value = next;
        out.changed = next != value;
    };
    if (input.commit != EditInput::NoCommit) {
        if (TrimBlanks(input.text).empty()) {
            out.refusal = EditRefusal::Empty;
            return out;
        }
        std::optional<int64_t> typed;
        if (entry.hexadecimal) {
            // Hexadecimal input is whole, so it is scaled to millionths to share the step rounding
            // below.
            if (std::optional<int64_t> hex = readHex(input.text))
                typed = *hex * kMicroUnit;
        } else {
            typed = readMicros(input.text);
        }
        if (!typed) {
            out.refusal = EditRefusal::NotANumber;
            return out;
        }
        // The typed number is the shown one, so base is removed before rounding to a step. With
        // base 1 and step 5, typing "13.5" gives (13.5 - 1) / 5 = 2.5. That rounds to 3 steps,
        // value 15 before clamping.
        int64_t steps = divideRounded(*typed - entry.base * kMicroUnit, entry.step * kMicroUnit);
        take(std::clamp(steps * entry.step, entry.minimum, entry.maximum));
        return out;
    }
    const int32_t key = input.key;
    // Space steps up and Backspace down. A value already outside minimum..maximum jumps to minimum
    // (Space) or maximum (Backspace). A step past either end wraps around to the other end.
    if (key == kSpace || key == kBackspace) {
        int64_t next = value + (key == kSpace ? entry.step : -entry.step);
        if (value < entry.minimum || value > entry.maximum)
            next = key == kSpace ? entry.minimum : entry.maximum;
        else if (next > entry.maximum)
            next = entry.minimum;
        else if (next < entry.minimum)
            next = entry.maximum;
        take(next);
        out.result = 1;
    } else if (entry.hexadecimal ? isHexDigit(key) : (isDigit(key) || (key == '-' && entry.minimum + entry.base < 0))) {
        openWithCharacter(out, key);
    } else if (key == kEnter) {
        openWithText(out, DisplayNumber(entry, value));
    }
    return out;
}

std::optional<int64_t> ParseMegahertz(std::string_view text)
{
    text = TrimBlanks(text);
    // Millionths of a megahertz are hertz, so readMicros gives hertz directly: "145.1" is
    // 145100000.
    return readMicros(text.substr(0, std::min(text.size(), kFrequencyTextLength)));
}

EditOutcome EditFrequency(const FrequencyEntry& entry, uint32_t hz, bool empty, const EditInput& input)
{
    EditOutcome out;
    out.value = hz;
    if (input.commit != EditInput::NoCommit) {
        if (TrimBlanks(input.text).empty()) {
            out.refusal = EditRefusal::Empty;
            return out;
        }
        std::optional<int64_t> typed = ParseMegahertz(input.text);
        if (!typed) {
            out.refusal = EditRefusal::NotANumber;
            return out;
        }
        out.value = std::clamp<int64_t>(*typed, entry.minimumHz, entry.maximumHz);
        // An empty field counts as changed even when the typed frequency equals hz, so the channel
        // gets stored.
        out.changed = empty || out.value != int64_t(hz);
        return out;
    }
    std::string current = empty ? std::string() : std::string(TrimBlanks(FormatFrequency(hz)));
    const int32_t key = input.key;
    if (key == '.') {
        // The decimals are what one usually changes: the caret goes just after the point.
        out.result = 2;
        // For an empty field, "0.000000" is offered with the caret at index 2.
        out.editorText = empty ? std::string("0.000000") : current;
        out.selectionStart = int32_t(out.editorText.find('.') + 1);
        out.selectionLength = 0;
    } else if (isDigit(key) || key == '-') {
        openWithCharacter(out, key);
    } else if (key == kEnter || key == kSpace) {
        openWithText(out, current);
    }
    return out;
}

std::optional<int64_t> ParseChannelNumber(std::string_view text)
{
    std::string upperText;
    for (char c : TrimBlanks(text))
        upperText += upper(c);
    // Scan edge names map to 1000 + 2 × pair, plus 1 for side B: "5B" is 1011 and "24A" is 1048.
    auto edge = [](int pair, char side) { return 1000 + pair * 2 + (side == 'B' ? 1 : 0); };
    auto isSide = [](char c) { return c == 'A' || c == 'B'; };
    if (upperText.size() == 3 && isDigit(upperText[0]) && isDigit(upperText[1]) && isSide(upperText[2]))
        return std::min<int64_t>(kLastChannel, edge((upperText[0] - '0') * 10 + upperText[1] - '0', upperText[2]));
    if (upperText.size() == 2 && isDigit(upperText[0]) && isSide(upperText[1]))
        return edge(upperText[0] - '0', upperText[1]);
    std::optional<int64_t> micros = readMicros(upperText);
    if (!micros)
        return std::nullopt;
    // Any other text is a number, rounded to the nearest whole channel and held within 0..1049.
    return std::clamp<int64_t>(divideRounded(*micros, kMicroUnit), 0, kLastChannel);
}

EditOutcome EditChannelNumber(int64_t value, bool empty, const EditInput& input)
{
    EditOutcome out;
    out.value = value;
    if (input.commit != EditInput::NoCommit) {
        if (TrimBlanks(input.text).empty()) {
            out.refusal = EditRefusal::Empty;
            return out;
        }
        std::optional<int64_t> typed = ParseChannelNumber(input.text);
        if (!typed) {
            out.refusal = EditRefusal::NotANumber;
            return out;
        }
        out.value = *typed;
        // As with frequencies, an empty row always counts as changed.
        out.changed = empty || *typed != value;
        return out;
    }
    const int32_t key = input.key;
    if (isDigit(key) || key == 'A' || key == 'B' || key == 'a' || key == 'b')
        openWithCharacter(out, key);
    else if (key == kSpace || key == kBackspace || key == kEnter)
        openWithText(out, empty ? std::string() : std::string(TrimBlanks(FormatChannelNumber(value))));
    return out;
}

EditOutcome EditText(std::string_view field, const EditInput& input)
{
    EditOutcome out;
    out.bytes = std::string(field);
    if (input.commit != EditInput::NoCommit) {
        // The committed text is fitted to the field's length, and non-printable characters become
        // spaces.
        std::string next = padded(input.text, field.size());
        for (char& c : next)
            if (!isPrintable(uint8_t(c)))
                c = ' ';
        out.changed = next != field;
        out.bytes = std::move(next);
        return out;
    }
    const int32_t key = input.key;
    // Space, though printable, opens the editor over the current text rather than starting a new
    // one with a space.
    if (key == kSpace || key == kBackspace || key == kEnter)
        openWithText(out, FormatTextField(reinterpret_cast<const uint8_t*>(field.data()), field.size()));
    else if (isPrintable(key))
        openWithCharacter(out, key);
    return out;
}

std::string EncodeNameText(std::string_view field)
{
    std::string text;
    for (char c : field) {
        uint8_t code = uint8_t(c);
        // A code below 16 ends the name; nothing after it is encoded.
        if (code < 16)
            break;
        std::string piece;
        if (code == '%') {
            piece = "%%";
        } else if ((isPrintable(code) && code != '`') || isKatakana(code)) {
            piece = std::string(1, c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", unsigned(code));
            piece = hex;
        }
        // A piece that would take the text past 255 characters ends it, so an escape is never
        // split.
        if (text.size() + piece.size() > kNameTextLength)
            break;
        text += piece;
    }
    return text;
}

namespace {
// The codes a Character Editor text stands for, at most limit of them.
std::string nameCodes(std::string_view text, size_t limit)
{
    // Text beyond 255 characters is ignored, and decoding stops once limit codes are made.
    text = text.substr(0, std::min(text.size(), kNameTextLength));
    std::string codes;
    for (size_t i = 0; i < text.size() && codes.size() < limit; ++i) {
        uint8_t c = uint8_t(text[i]);
        if (c == '%' && i + 1 < text.size() && text[i + 1] == '%') {
            codes += '%';
            ++i;
        } else if (c == '%' && i + 2 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2])) {
            std::optional<int64_t> code = readHex(text.substr(i + 1, 2));
            // An escape naming a code below 16 is not taken: only '%' is added, and the two hex
            // digits are read next as plain characters.
            if (*code < 16) {
                codes += '%';
            } else {
                codes += char(*code);
                i += 2;
            }
        } else {
            // Control characters become spaces; codes 127 and above pass through unchanged.
            codes += isPrintable(c) || c >= 127 ? char(c) : ' ';
        }
    }
    return codes;
}
} // namespace

std::string DecodeNameText(std::string_view text, size_t length)
{
    std::string field = nameCodes(text, length);
    field.resize(length, ' ');
    return field;
}

size_t NameTextLength(std::string_view text) { return nameCodes(text, kNameTextLength).size(); }

EditOutcome EditName(std::string_view field, bool japanese, const EditInput& input)
{
    EditOutcome out;
    out.bytes = std::string(field);
    if (input.commit != EditInput::NoCommit) {
        std::string next = DecodeNameText(input.text, field.size());
        out.changed = next != field;
        out.bytes = std::move(next);
        return out;
    }
    const int32_t key = input.key;
    // Trailing spaces are padding and are left out of the text the Character Editor starts with.
    if (key == kEnter || key == kBackspace) {
        out.window = EditorWindow::CharacterEditor;
        std::string_view name = field;
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        out.windowText = EncodeNameText(name);
    } else if (isPrintable(key) || (japanese && isKatakana(key))) {
        out.window = EditorWindow::CharacterEditor;
        out.windowText = EncodeNameText(std::string(1, char(key)));
    }
    // Whatever opens the Character Editor answers 1, the key taken.
    if (out.window != EditorWindow::None)
        out.result = 1;
    return out;
}

EditOutcome EditBits(const BitsField& field, uint32_t value, const EditInput& input)
{
    EditOutcome out;
    out.value = value;
    uint32_t mask = 0;
    // Mask of the field's bits, counted from 1: first 2 and last 4 give 0b1110. Bits outside 1..32
    // are left out.
    for (int bit = field.first; bit <= field.last; ++bit)
        if (bit >= 1 && bit <= 32)
            mask |= 1u << (bit - 1);
    auto take = [&](uint32_t next) {
        out.value = next;
        out.changed = next != value;
    };
    auto toggle = [&](int bit) {
        // A bit outside the field is ignored, though the caller still answers the key as taken.
        if (bit >= field.first && bit <= field.last && bit >= 1 && bit <= 32)
            take(value ^ (1u << (bit - 1)));
    };

    if (input.commit != EditInput::NoCommit) {
        std::string_view text = TrimBlanks(input.text);
        if (text.empty()) {
            out.refusal = EditRefusal::Empty;
            return out;
        }
        // All-digit text is a decimal number for the whole field. Its bits within mask replace the
        // field's bits, and the other bits keep their value.
        if (std::all_of(text.begin(), text.end(), [](char c) { return isDigit(c); })) {
            std::optional<int64_t> micros = readMicros(text);
            take((value & ~mask) | (uint32_t(*micros / kMicroUnit) & mask));
            return out;
        }
        // As the field shows it: one label or "_" per bit.
        const std::string shown = FormatBits(mask, field.first, field.last, field.labels);
        std::string_view raw = input.text;
        // Otherwise the untrimmed text must have one character per bit, as the field shows with
        // every bit set.
        if (raw.size() != shown.size()) {
            out.refusal = EditRefusal::NotANumber;
            return out;
        }
        uint32_t next = value & ~mask;
        for (size_t i = 0; i < raw.size(); ++i) {
            char c = upper(raw[i]);
            // A position showing its label sets bit first + i, and '_' or a space clears it.
            // Anything else refuses the whole text. Typed letters are compared upper-cased.
            if (c == shown[i])
                next |= 1u << (field.first + int(i) - 1);
            else if (c != '_' && c != ' ') {
                out.refusal = EditRefusal::NotANumber;
                return out;
            }
        }
        take(next);
        return out;
    }

    const int32_t key = input.key;
    if (isDigit(key)) {
        // Digit keys toggle bits 1..9, and '0' toggles bit 10.
        toggle(key == '0' ? 10 : key - '0');
        out.result = 1;
    } else if (field.labels == BitLabels::Letters && ((key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z'))) {
        // With letter labels, A is bit 1, B bit 2 and so on, in either case.
        toggle(upper(char(key)) - 'A' + 1);
        out.result = 1;
    } else if (key == kSpace) {
        // Space sets every field bit when none is set and otherwise clears them all; Backspace
        // inverts them.
        take((value & mask) == 0 ? value | mask : value & ~mask);
        out.result = 1;
    } else if (key == kBackspace) {
        take(value ^ mask);
        out.result = 1;
    } else if (key == kEnter) {
        out.window = EditorWindow::BitsDialog;
        out.result = 1;
    }
    return out;
}

int32_t OptionLogicOf(cmcFCache& cache, const std::string& sheet)
{
    return cache.Choices(sheet, logic::Flex0).byValue.empty() ? logic::CL_FlexMarking : logic::Flex0;
}

std::string DisplaySelection(cmcFCache& cache, const SelectionList& list, int32_t value)
{
    return cache.TextOf(list.sheet, OptionLogicOf(cache, list.sheet), value);
}

EditOutcome EditSelection(cmcFCache& cache, const SelectionList& list, int32_t value, const EditInput& input)
{
    EditOutcome out;
    out.value = value;
    const int32_t optionLogic = OptionLogicOf(cache, list.sheet);
    const cmcFCache::Entry& entry = cache.Choices(list.sheet, optionLogic);
    auto take = [&](int64_t next) {
        out.value = next;
        out.changed = next != value;
    };
    // Typed text is matched against the options row by row, left to right.
    auto inRows = [&] {
        // A sorted copy, so byPosition keeps its order for stepping. The stable sort keeps that
        // order among records at the same line and cell.
        std::vector<cmcFCache::Record> rows = entry.byPosition;
        std::stable_sort(rows.begin(), rows.end(), [](const cmcFCache::Record& a, const cmcFCache::Record& b) {
            return a.line != b.line ? a.line < b.line : a.cell < b.cell;
        });
        return rows;
    };
    auto labelOf = [&](const cmcFCache::Record& r) { return TrimBlanks(entry.texts[size_t(r.text)]); };
    auto sameIgnoringCase = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return upper(x) == upper(y); });
    };

    if (input.commit == EditInput::Dialog && input.choice) {
        take(*input.choice);
        return out;
    }
    if (input.commit != EditInput::NoCommit) {
        std::string_view text = TrimBlanks(input.text);
        // An option may be shown as nothing (simplex); taken by its whole label, nothing names it.
        const bool blankOption = list.typing == SelectionList::Typing::None &&
                                 std::any_of(entry.byPosition.begin(), entry.byPosition.end(),
                                             [&](const cmcFCache::Record& r) { return labelOf(r).empty(); });
        // Empty text is refused unless a blank option exists; it is then matched against that
        // blank label below.
        if (text.empty() && !blankOption) {
            out.refusal = EditRefusal::Empty;
            return out;
        }
        if (list.typing == SelectionList::Typing::NumericNearest) {
            std::optional<int64_t> typed = readMicros(text);
            if (!typed) {
                out.refusal = EditRefusal::NotANumber;
                return out;
            }
            // Typed numbers are held within 0..10000 before the nearest label is sought.
            int64_t target = std::clamp<int64_t>(*typed, 0, kNearestLimit * kMicroUnit);
            std::optional<int64_t> best;
            int64_t bestDistance = 0;
            for (const cmcFCache::Record& r : inRows()) {
                std::optional<int64_t> number = readMicros(labelOf(r));
                if (!number)
                    continue;
                int64_t distance = *number > target ? *number - target : target - *number;
                // Labels that are not numbers are skipped; on equal distance, the earlier option
                // in row order wins.
                if (!best || distance < bestDistance) {
                    best = r.argument;
                    bestDistance = distance;
                }
            }
            if (!best) {
                out.refusal = EditRefusal::NoSuchChoice;
                return out;
            }
            take(*best);
            return out;
        }
        if (list.typing == SelectionList::Typing::Prefix) {
            // Only the first 10 typed characters count. The first option in row order whose label
            // starts with them, ignoring case, is taken.
            text = text.substr(0, std::min(text.size(), kPrefixTextLength));
            for (const cmcFCache::Record& r : inRows())
                if (std::string_view label = labelOf(r); label.size() >= text.size() &&
                                                         sameIgnoringCase(label.substr(0, text.size()), text)) {
                    take(r.argument);
                    return out;
                }
        } else {
            // Without typing the field takes an option by its whole label (text imported as is).
            for (const cmcFCache::Record& r : inRows())
                if (sameIgnoringCase(labelOf(r), text)) {
                    take(r.argument);
                    return out;
                }
        }
        out.refusal = EditRefusal::NoSuchChoice;
        return out;
    }

    const int32_t key = input.key;
    if (key == kSpace || key == kBackspace) {
        const int32_t delta = key == kSpace ? 1 : -1;
        // Space and Backspace move one option forwards or backwards through the cache.
        cmcFCache::StepResult step = cache.Step(list.sheet, optionLogic, value, delta);
        // A value that is no option steps to the first option forwards, to the last backwards.
        if (!step.found && delta < 0 && !entry.byPosition.empty())
            step.value = entry.byPosition.back().argument;
        take(step.value);
        out.result = 1;
    } else if (key == kEnter) {
        out.window = EditorWindow::Selection;
        out.result = 1;
    } else if (list.typing == SelectionList::Typing::NumericNearest && isDigit(key)) {
        openWithCharacter(out, key);
    } else if (list.typing == SelectionList::Typing::Prefix && isPrintable(key) && key != kSpace) {
        openWithCharacter(out, key);
    }
    return out;
}
