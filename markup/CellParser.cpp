/*
 * Parses the cell markup of table rows. SplitCell cuts a row at its first unescaped '|' and splits
 * the cell's text into brace groups of attributes and the display text outside them.
 * ApplyAttributes walks the attribute characters (alignment and flag letters, '!' to negate the
 * next one, and parenthesised items) and hands each item to ApplyItem, which dispatches on its
 * prefix. Models are named attribute strings applied recursively, with a static stack that stops
 * cycles. Every scan steps by whole characters, so a double-byte character is never split. Helpers
 * read sheet calls, directive lines and loop items.
 */
#include "markup/CellParser.h"

#include "markup/NameTables.h"
#include "platform/Fatal.h"
#include "platform/TextCodec.h"
#include "text/cmcGTex.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

// Bytes of the character at i: 2 for a double-byte character, 1 otherwise (0 at the end).
size_t charLength(std::string_view s, size_t i)
{
    if (i >= s.size())
        return 0;
    // A lead byte in the last position has no trail byte to pair with, so it counts as one byte
    // and no scan can step past the end.
    if (i + 1 < s.size() && platform::isLeadByte(static_cast<unsigned char>(s[i])))
        return 2;
    return 1;
}

// Bytes of a backslash escape at i: the backslash and the whole character after it.
size_t escapeLength(std::string_view s, size_t i) { return 1 + charLength(s, i + 1); }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

size_t skipBlanks(std::string_view s, size_t i)
{
    while (i < s.size() && isBlank(s[i]))
        ++i;
    return i;
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Leading blanks, optional sign, digits; the value saturates instead of overflowing.
std::optional<int64_t> parseDecimal(std::string_view s, size_t* end = nullptr)
{
    size_t i = skipBlanks(s, 0);
    bool negative = false;
    // Only one sign is taken; for "+-5" the second sign is not a digit, so no digits follow and
    // the result is nullopt.
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    size_t first = i;
    int64_t value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (s[i] - '0'), int64_t(1) << 40);
    // *end is set even on failure, to the index where digits were expected, counted within s.
    if (end)
        *end = i;
    if (i == first)
        return std::nullopt;
    return negative ? -value : value;
}

int32_t clamp32(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

[[noreturn]] void chNoError() { platform::fatal("Ch No. Error"); }

// "@ch" and one digit not followed by another digit, at pos: the variable number, with pos
// moved past it; -1 when the text there is not of that form.
int variableAt(std::string_view s, size_t& pos)
{
    // The size test also rejects "@ch" at the very end before s[pos + 3] is read.
    if (!startsWith(s.substr(pos), "@ch") || pos + 3 >= s.size())
        return -1;
    char d = s[pos + 3];
    if (d < '0' || d > '9')
        return -1;
    // A second digit rejects the whole reference: "@ch12" gives -1, so only variables 0..9 can be
    // named. pos moves only on success.
    if (pos + 4 < s.size() && s[pos + 4] >= '0' && s[pos + 4] <= '9')
        return -1;
    pos += 4;
    return d - '0';
}

// The variable a well-formed reference names; stops the program otherwise.
int32_t& variableRef(std::string_view s, size_t& pos, cmcVariables* variables)
{
    int n = variableAt(s, pos);
    if (n < 0 || !variables)
        chNoError();
    return (*variables)[size_t(n)];
}

// Models being applied, innermost last: a model that reaches itself again would never end.
std::vector<std::string>& activeModels()
{
    // One stack is shared by every call, so nested applications see the whole chain of models
    // above them.
    static std::vector<std::string> models;
    return models;
}

void applyModel(cmcCellObj& cell, std::string_view name)
{
    std::string key = "CellModel_" + std::string(name);
    auto& active = activeModels();
    // Only models still being applied count: applying "X" twice in a row is allowed, but "X"
    // reaching "X" again through its own body or through another model is fatal.
    if (std::find(active.begin(), active.end(), key) != active.end())
        platform::fatal("Cyclic cell model.\n'" + std::string(name) + "'");
    std::string body = GText(key, 0);
    active.push_back(key);
    // Popped however the model ends, so that a stop inside it leaves no model behind.
    struct Pop {
        std::vector<std::string>& models;
        ~Pop() { models.pop_back(); }
    } pop{active};
    ApplyAttributes(cell, body);
}

// Every backslash removed, the character after it kept; trail bytes are never backslashes.
std::string unescape(std::string_view s)
{
    std::string out;
    for (size_t i = 0; i < s.size();) {
        size_t n = charLength(s, i);
        // A backslash at the very end has no character after it (m is 0), so it is dropped and
        // nothing is added.
        if (n == 1 && s[i] == '\\') {
            size_t m = charLength(s, i + 1);
            out.append(s.substr(i + 1, m));
            i += 1 + m;
            continue;
        }
        out.append(s.substr(i, n));
        i += n;
    }
    return out;
}

// Binds the cell to logic: "Cat.Name[3]:text" gives category Cat, logic Name, argument 3 and logic
// text "text"; the category, argument and text parts are optional.
void applyBinding(cmcCellObj& cell, std::string_view b)
{
    size_t pos = 0;
    bool escapedDot = false;
    size_t dot = std::string_view::npos;
    for (size_t i = 0; i < b.size();) {
        size_t n = charLength(b, i);
        if (n == 1 && b[i] == '.') {
            dot = i;
            break;
        }
        // escapedDot only tells whether the character just before the first dot is a backslash.
        // When it is, no category is taken and no later dot is sought, so the logic name starts at
        // 0 and keeps the backslash and dot.
        escapedDot = n == 1 && b[i] == '\\';
        i += n;
    }
    if (dot != std::string_view::npos && !escapedDot) {
        cell.category = LookupCategory(b.substr(0, dot));
        pos = dot + 1;
    }

    size_t end = pos;
    while (end < b.size() && !(charLength(b, end) == 1 && (b[end] == '[' || b[end] == ':')))
        end += charLength(b, end);
    cell.logic = LookupLogic(b.substr(pos, end - pos));
    pos = end;

    if (pos < b.size() && b[pos] == '[') {
        size_t close = pos + 1;
        while (close < b.size() && !(charLength(b, close) == 1 && b[close] == ']'))
            close += charLength(b, close);
        std::string_view argument = b.substr(pos + 1, close - pos - 1);
        // An argument beginning with '@' must be a whole @chN reference, or the program stops; any
        // other argument is read as a decimal, and text with no digits gives 0.
        if (startsWith(argument, "@")) {
            size_t at = 0;
            cell.argument = variableRef(argument, at, cell.variables);
        } else {
            cell.argument = clamp32(parseDecimal(argument).value_or(0));
        }
        // Without a closing ']' the argument runs to the end and pos stops there, so no logic text
        // can follow.
        pos = close < b.size() ? close + 1 : close;
    }
    // The logic text is everything after ':', escapes removed ("a\:b" gives "a:b"); if something
    // other than ':' follows ']', the logic text is left unset.
    if (pos < b.size() && b[pos] == ':')
        cell.logicText = unescape(b.substr(pos + 1));
}

void applyVariable(cmcCellObj& cell, std::string_view item)
{
    size_t pos = 0;
    int32_t& variable = variableRef(item, pos, cell.variables);
    pos = skipBlanks(item, pos);
    // Blanks may come before '='. A value with no digits leaves the variable unchanged, and any
    // text other than '=' or "++" after the name is ignored.
    if (pos < item.size() && item[pos] == '=') {
        if (auto value = parseDecimal(item.substr(pos + 1)))
            variable = clamp32(*value);
    } else if (startsWith(item.substr(pos), "++")) {
        ++variable;
    }
}

void applyFlag(cmcCellObj& cell, std::string_view item)
{
    // Only the exact form "FlagN=V" counts, with N from 0 to 7 at index 4 and V 0 or 1: "Flag3=1"
    // sets flag 3. Any other form is ignored.
    if (item.size() != 7 || item[4] < '0' || item[4] > '7' || item[5] != '=')
        return;
    if (item[6] == '0' || item[6] == '1')
        cell.SetFlag(item[4] - '0', item[6] == '1');
}

std::string_view afterEquals(std::string_view item, bool& found)
{
    // Splits at the first '=', so "Color=a=b" yields "a=b"; without '=', found is false and
    // callers leave the cell unchanged.
    size_t eq = item.find('=');
    found = eq != std::string_view::npos;
    return found ? item.substr(eq + 1) : std::string_view{};
}

// Display text escapes: "\_" blank, "\n" line feed, "\(@chN+k)" a variable's value, "\x" x.
std::optional<std::string> displayText(std::string_view s, const cmcVariables* variables)
{
    std::string out;
    for (size_t i = 0; i < s.size();) {
        size_t n = charLength(s, i);
        // Double-byte characters, plain bytes and a backslash in the last position are copied
        // unchanged.
        if (n == 2 || s[i] != '\\' || i + 1 >= s.size()) {
            out.append(s.substr(i, n));
            i += n;
            continue;
        }
        size_t j = i + 1;
        // A backslash before a double-byte character is dropped and the character is copied.
        if (charLength(s, j) == 2) {
            out.append(s.substr(j, 2));
            i = j + 2;
            continue;
        }
        char e = s[j];
        i = j + 1;
        if (e == '_') {
            out += ' ';
        } else if (e == 'n' || e == 'N') {
            out += '\n';
        } else if (e == '(') {
            size_t close = i;
            while (close < s.size() && !(charLength(s, close) == 1 && s[close] == ')'))
                close += charLength(s, close);
            // An unclosed "\(" stops the program rather than being copied as text.
            if (close >= s.size())
                platform::fatal("Illegal Ch No.");
            // Blanks are removed first: with variable 1 at 41, "\(@ch1 + 2)" becomes "@ch1+2" and
            // writes "43".
            std::string inner;
            for (char c : s.substr(i, close - i))
                if (!isBlank(c))
                    inner += c;
            size_t pos = 0;
            int number = variableAt(inner, pos);
            if (number < 0 || !variables)
                chNoError();
            int64_t value = (*variables)[size_t(number)];
            if (pos < inner.size()) {
                size_t end = 0;
                auto k = inner[pos] == '+' ? parseDecimal(std::string_view(inner).substr(pos + 1), &end)
                                           : std::nullopt;
                // k must be a non-negative decimal that reaches the end of the text, so "@ch1+2x"
                // and "@ch1-2" both stop the program.
                if (!k || *k < 0 || pos + 1 + end != inner.size())
                    chNoError();
                value += *k;
            }
            // Only the first six characters are kept: 1234567 shows as "123456", and -12345 keeps
            // its sign.
            out += std::to_string(value).substr(0, 6);
            i = close + 1;
        } else {
            out += e;
        }
    }
    // Text that comes out empty, including an empty text part, gives no display text at all rather
    // than an empty string.
    if (out.empty())
        return std::nullopt;
    return out;
}

// The charset names a font's first field may give, with the number stored for each.
constexpr std::array<std::pair<const char*, int32_t>, 19> kCharsets = {{
    {"ANSI_CHARSET", 0},        {"DEFAULT_CHARSET", 1},     {"SYMBOL_CHARSET", 2},
    {"MAC_CHARSET", 77},        {"SHIFTJIS_CHARSET", 128},  {"HANGEUL_CHARSET", 129},
    {"JOHAB_CHARSET", 130},     {"GB2312_CHARSET", 134},    {"CHINESEBIG5_CHARSET", 136},
    {"GREEK_CHARSET", 161},     {"TURKISH_CHARSET", 162},   {"VIETNAMESE_CHARSET", 163},
    {"HEBREW_CHARSET", 177},    {"ARABIC_CHARSET", 178},    {"BALTIC_CHARSET", 186},
    {"RUSSIAN_CHARSET", 204},   {"THAI_CHARSET", 222},      {"EASTEUROPE_CHARSET", 238},
    {"OEM_CHARSET", 255},
}};

constexpr std::array<std::pair<const char*, uint8_t>, 4> kStyles = {{
    {"fsBold", cmcFont::Bold},
    {"fsItalic", cmcFont::Italic},
    {"fsUnderline", cmcFont::Underline},
    {"fsStrikeOut", cmcFont::StrikeOut},
}};

constexpr std::array<std::pair<const char*, uint8_t>, 3> kPitches = {{
    {"fpDefault", cmcFont::DefaultPitch},
    {"fpVariable", cmcFont::VariablePitch},
    {"fpFixed", cmcFont::FixedPitch},
}};

std::string_view trimBlanks(std::string_view s)
{
    size_t first = skipBlanks(s, 0);
    size_t last = s.size();
    while (last > first && isBlank(s[last - 1]))
        --last;
    return s.substr(first, last - first);
}

// A height or size field: a number, or '%' and a percentage of the current value. Zero leaves
// the value; a percentage never gives zero.
std::optional<int32_t> scaledField(std::string_view field, int32_t current)
{
    field = trimBlanks(field);
    if (startsWith(field, "%")) {
        auto percent = parseDecimal(field.substr(1));
        if (!percent)
            return std::nullopt;
        // With a current value of 20, "%150" gives 30 and "%1" gives 0, which is raised to 1; "%"
        // with no digits gives nullopt.
        int64_t scaled = int64_t(current) * *percent / 100;
        return scaled == 0 ? 1 : clamp32(scaled);
    }
    int32_t value = clamp32(parseDecimal(field).value_or(0));
    if (value == 0)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::string_view> SplitCell(std::string_view row, cmcCellObj& cell, cmcVariables* variables,
                                          const cmcCellObj* parent, SplitMode mode)
{
    std::string_view text = row;
    std::optional<std::string_view> rest;
    for (size_t i = 0; i < row.size();) {
        size_t n = charLength(row, i);
        // An escaped character is skipped whole, so "\|" stays inside the cell.
        if (n == 1 && row[i] == '\\') {
            i += escapeLength(row, i);
            continue;
        }
        if (n == 1 && row[i] == '|') {
            text = row.substr(0, i);
            rest = row.substr(i + 1);
            break;
        }
        i += n;
    }

    // The cell is reset in both modes, so counting also clears the cell it is given.
    ResetCell(cell, parent);
    if (mode == SplitMode::CountOnly)
        return rest;

    std::string attributes;
    std::string textPart;
    bool inGroup = false;
    // A '{' inside a group is kept as attribute text, and a '}' anywhere is dropped. Escapes go to
    // either side with their backslash, for ApplyAttributes or displayText to read.
    for (size_t i = 0; i < text.size();) {
        size_t n = charLength(text, i);
        if (n == 1 && text[i] == '\\')
            n = escapeLength(text, i);
        else if (n == 1 && text[i] == '{' && !inGroup) {
            inGroup = true;
            ++i;
            continue;
        } else if (n == 1 && text[i] == '}') {
            inGroup = false;
            ++i;
            continue;
        }
        (inGroup ? attributes : textPart).append(text.substr(i, n));
        i += n;
    }

    // The variable table is lent only for this call and cleared afterwards, so an @ch reference
    // applied to this cell later stops the program.
    cell.variables = variables;
    ApplyAttributes(cell, attributes);
    cell.text = displayText(textPart, variables);
    cell.variables = nullptr;
    return rest;
}

int CountCells(std::string_view row)
{
    cmcCellObj cell;
    // Each split that finds a '|' adds one to a start of 1: "a|b|c" gives 3, and an empty row
    // gives 1.
    int count = 1;
    std::optional<std::string_view> rest = row;
    while ((rest = SplitCell(*rest, cell, nullptr, nullptr, SplitMode::CountOnly)))
        ++count;
    return count;
}

void ApplyAttributes(cmcCellObj& cell, std::string_view s)
{
    bool negate = false;
    for (size_t i = 0; i < s.size();) {
        size_t n = charLength(s, i);
        char c = n == 1 ? s[i] : 0;
        if (c == '\\') {
            // Every character ends a pending '!', so in "!xW" the negation falls on x and W still
            // widens.
            negate = false;
            i += escapeLength(s, i);
            continue;
        }
        if (c == '(') {
            size_t close = i + 1;
            // Escapes are skipped inside an item, so "\)" does not close it.
            while (close < s.size() && !(charLength(s, close) == 1 && s[close] == ')'))
                close += charLength(s, close) == 1 && s[close] == '\\' ? escapeLength(s, close)
                                                                       : charLength(s, close);
            // An item with no closing ')' ends the whole string, so nothing after its '(' is
            // applied.
            if (close >= s.size())
                return;
            ApplyItem(cell, s.substr(i + 1, close - i - 1));
            negate = false;
            i = close + 1;
            continue;
        }
        if (c == '!') {
            negate = true;
            ++i;
            continue;
        }
        // Alignment letters ignore '!'; layout and state letters set their flag, or clear it after
        // '!', as in "!B".
        switch (c) {
        case '<': cell.SetHorizontalAlign(cmcCellObj::Left); break;
        case '^': cell.SetHorizontalAlign(cmcCellObj::Centre); break;
        case '>': cell.SetHorizontalAlign(cmcCellObj::Right); break;
        case '~': cell.SetVerticalAlign(cmcCellObj::Top); break;
        case '-': cell.SetVerticalAlign(cmcCellObj::Middle); break;
        case '_': cell.SetVerticalAlign(cmcCellObj::Bottom); break;
        case 'W': cell.SetLayout(cmcCellObj::kWiden, !negate); break;
        case 'H': cell.SetLayout(cmcCellObj::kHeighten, !negate); break;
        case 'B': cell.SetLayout(cmcCellObj::kBottomRule, !negate); break;
        case '+': cell.SetLayout(cmcCellObj::kJoined, !negate); break;
        case 'S': cell.SetState(cmcCellObj::kSelectable, !negate); break;
        case 'T': cell.SetState(cmcCellObj::kTagAlong, !negate); break;
        default: break;
        }
        negate = false;
        i += n;
    }
}

void ApplyItem(cmcCellObj& cell, std::string_view item)
{
    // Prefixes are tried in this order and the first match wins; an item matching none is ignored.
    bool hasEquals = false;
    if (startsWith(item, "$")) {
        applyModel(cell, item.substr(1));
    } else if (startsWith(item, "Color")) {
        std::string_view name = afterEquals(item, hasEquals);
        if (hasEquals)
            ParseColor(name, cell.color);
    } else if (startsWith(item, "Font")) {
        std::string_view spec = afterEquals(item, hasEquals);
        if (!hasEquals)
            return;
        // A cell's first Font item starts from the parent's effective font, or the default if
        // there is none, so a spec changes only the fields it gives.
        if (!cell.font) {
            const cmcFont* inherited = cell.parent ? EffectiveFont(*cell.parent) : nullptr;
            cell.font = inherited ? *inherited : cmcFont{};
        }
        ParseFont(spec, *cell.font);
    } else if (startsWith(item, "%")) {
        applyBinding(cell, item.substr(1));
    } else if (startsWith(item, "@")) {
        applyVariable(cell, item);
    } else if (startsWith(item, "ImageIndex")) {
        std::string_view number = afterEquals(item, hasEquals);
        if (auto value = hasEquals ? parseDecimal(number) : std::nullopt)
            cell.imageIndex = clamp32(*value);
    } else if (startsWith(item, "PopupMenu")) {
        std::string_view name = afterEquals(item, hasEquals);
        if (hasEquals)
            cell.popupMenu = std::string(name);
    } else if (startsWith(item, "Flag")) {
        applyFlag(cell, item);
    }
}

void ParseFont(std::string_view spec, cmcFont& font)
{
    std::vector<std::string_view> fields;
    size_t start = 0;
    // Only seven fields are taken, so text after the seventh comma is ignored; missing fields are
    // padded empty.
    for (size_t i = 0; i <= spec.size() && fields.size() < 7;) {
        if (i == spec.size() || (charLength(spec, i) == 1 && spec[i] == ',')) {
            fields.push_back(spec.substr(start, i - start));
            start = ++i;
            continue;
        }
        i += charLength(spec, i);
    }
    fields.resize(7);

    // The name must follow any leading blanks and have only blanks after it; an unknown name
    // leaves the charset unchanged.
    if (std::string_view charset = fields[0].substr(skipBlanks(fields[0], 0)); !charset.empty())
        for (auto [name, value] : kCharsets)
            if (startsWith(charset, name) &&
                trimBlanks(charset.substr(std::string_view(name).size())).empty())
                font.charset = value;

    if (std::string_view face = fields[1].substr(skipBlanks(fields[1], 0)); !face.empty())
        font.name = std::string(face);

    ParseColor(fields[2], font.color);

    if (auto height = scaledField(fields[3], font.height))
        font.SetHeight(*height);
    if (auto size = scaledField(fields[4], font.size))
        font.SetSize(*size);

    // The style is cleared only when the first known name is found: "fsBold+fsItalic" replaces it,
    // while a field with no known names keeps it.
    bool cleared = false;
    std::string_view styles = fields[5];
    while (!styles.empty()) {
        size_t plus = styles.find('+');
        std::string_view name = trimBlanks(styles.substr(0, plus));
        for (auto [styleName, bit] : kStyles) {
            if (name != styleName)
                continue;
            if (!cleared)
                font.style = 0, cleared = true;
            font.style |= bit;
        }
        styles = plus == std::string_view::npos ? std::string_view{} : styles.substr(plus + 1);
    }

    std::string_view pitch = trimBlanks(fields[6]);
    for (auto [name, value] : kPitches)
        if (pitch == name)
            font.pitch = value;
}

SheetCall ParseSheetCall(std::string_view text)
{
    // For "[Edit]Band,3" the head "[Edit]Band" gives kind "Edit" and key "Band", with parameters
    // "3"; without a comma, parameters are not set.
    size_t comma = 0;
    while (comma < text.size() && !(charLength(text, comma) == 1 && text[comma] == ','))
        comma += charLength(text, comma);
    SheetCall call;
    std::string_view head = text.substr(0, comma);
    if (comma < text.size())
        call.parameters = std::string(text.substr(comma + 1));
    size_t close = std::string_view::npos;
    if (startsWith(head, "["))
        for (size_t i = 1; i < head.size(); i += charLength(head, i))
            if (charLength(head, i) == 1 && head[i] == ']') {
                close = i;
                break;
            }
    // A '[' with no ']' gives no kind, and the whole head, bracket included, becomes the key.
    if (close != std::string_view::npos) {
        call.kind = std::string(head.substr(1, close - 1));
        call.key = std::string(head.substr(close + 1));
    } else {
        call.key = std::string(head);
    }
    return call;
}

bool IsDirectiveLine(std::string_view line) { return startsWith(line, ":"); }

std::vector<std::string> PlainItems(std::string_view line)
{
    std::vector<std::string> items;
    size_t open = std::string_view::npos;
    // Items do not nest and escapes are not read: "(a(b)c)" yields only "a(b". A stray ')' is
    // ignored, and an unclosed '(' is dropped.
    for (size_t i = 0; i < line.size(); i += charLength(line, i)) {
        if (charLength(line, i) != 1)
            continue;
        if (line[i] == '(' && open == std::string_view::npos)
            open = i;
        else if (line[i] == ')' && open != std::string_view::npos) {
            items.emplace_back(line.substr(open + 1, i - open - 1));
            open = std::string_view::npos;
        }
    }
    return items;
}

std::optional<int32_t> LoopFromCount(std::string_view item)
{
    constexpr std::string_view kLoopFrom = "LoopFrom";
    // A blank must directly follow "LoopFrom", so "LoopFrom5" is not a loop item.
    if (!startsWith(item, kLoopFrom) || item.size() <= kLoopFrom.size() || item[kLoopFrom.size()] != ' ')
        return std::nullopt;
    auto count = parseDecimal(item.substr(kLoopFrom.size() + 1));
    if (!count)
        return std::nullopt;
    // The count is at least 1: "LoopFrom 0" and "LoopFrom -3" both give 1.
    return std::max<int32_t>(1, clamp32(*count));
}

// Only the prefix is checked, so any item beginning "LoopTo" matches.
bool IsLoopTo(std::string_view item) { return startsWith(item, "LoopTo"); }
