/*
 * Splits UTF-8 comma-separated text into records of fields and notes the line each record starts
 * on. ReadCsv skips a byte order mark, then checks the whole text with firstBadUtf8, so a bad byte
 * is reported before any record is built. One pass then builds fields: quoted ones, where doubled
 * quotes become one quote and line ends are kept as written, or bare ones that run up to the next
 * comma or line end. The line counter moves only in lineEnd, so line ends inside quotes still
 * count toward later records' lines. On a structural fault, parsing stops and the records finished
 * so far are returned with the fault.
 */
#include "cells/CsvReader.h"

#include <optional>

namespace {

// The offset of the first byte that does not belong to a well-formed UTF-8 character (no
// overlong forms, no surrogates, nothing above U+10FFFF); nothing when all of them do.
std::optional<size_t> firstBadUtf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto byte = [&](size_t at) { return uint8_t(text[at]); };
        const uint8_t lead = byte(i);
        size_t length = 0;
        uint32_t lowest = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // Leads C0 and C1 could only start overlong two-byte forms, and F5 and above only code
        // points past U+10FFFF, so they fail here. A stray continuation byte, 80 to BF, fails here
        // too.
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2, lowest = 0x80;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3, lowest = 0x800;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4, lowest = 0x10000;
        else
            return i;
        if (text.size() - i < length)
            return i;
        // Keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for two, three or four bytes. For E2
        // 82 AC, c goes 0x2, then 0x82, then 0x20AC.
        uint32_t c = lead & (0xFF >> (length + 1));
        for (size_t k = 1; k < length; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80)
                return i;
            c = c << 6 | (byte(i + k) & 0x3F);
        }
        // The lowest bound catches overlong forms such as E0 80 80, which decodes to 0.
        if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return i;
        i += length;
    }
    return std::nullopt;
}

// The line an offset lies on, counting CR LF, LF and a lone CR as one line end each.
int lineAt(std::string_view text, size_t offset)
{
    int line = 1;
    // A CR followed by LF is not counted, so CR LF ends one line, counted at its LF.
    for (size_t i = 0; i < offset && i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++line;
    return line;
}

} // namespace

bool CsvRecord::Blank() const
{
    for (const std::string& field : fields)
        if (!field.empty())
            return false;
    return true;
}

CsvText ReadCsv(std::string_view text)
{
    CsvText result;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // The whole text is checked before parsing, so a bad byte yields no records at all.
    if (std::optional<size_t> bad = firstBadUtf8(text)) {
        result.fault = CsvText::Fault::NotUtf8;
        result.faultLine = lineAt(text, *bad);
        return result;
    }

    const size_t n = text.size();
    size_t i = 0;
    int line = 1;
    // Steps over the line end at i, if there is one; true when there was.
    auto lineEnd = [&] {
        if (i < n && text[i] == '\r') {
            ++i;
            if (i < n && text[i] == '\n')
                ++i;
        } else if (i < n && text[i] == '\n') {
            ++i;
        } else {
            return false;
        }
        ++line;
        return true;
    };
    // Returns the records finished so far; the record still in progress is dropped.
    auto fail = [&](CsvText::Fault fault, int at) {
        result.fault = fault;
        result.faultLine = at;
        return result;
    };

    while (i < n) {
        CsvRecord record;
        record.line = line;
        for (;;) {
            std::string field;
            // Here i < n always holds: the outer loop checks it for a record's first field, and
            // the trailing-comma case below checks it for later fields.
            if (text[i] == '"') {
                ++i;
                for (;;) {
                    // Reported on the line where the record, and so the quote, began.
                    if (i >= n)
                        return fail(CsvText::Fault::OpenQuote, record.line);
                    if (text[i] == '"') {
                        if (i + 1 < n && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    const size_t before = i;
                    // A line end inside quotes is kept as written (CR LF stays two characters) and
                    // still advances the line count, so later records keep their true line
                    // numbers.
                    if (lineEnd()) {
                        field.append(text.substr(before, i - before));
                        continue;
                    }
                    field += text[i++];
                }
                // For example, "ab"c fails here, reported on the line where the quote closed.
                if (i < n && text[i] != ',' && text[i] != '\r' && text[i] != '\n')
                    return fail(CsvText::Fault::TextAfterQuote, line);
            } else {
                // A bare field runs to the next comma or line end, and any quote inside it is a
                // plain character.
                const size_t start = i;
                while (i < n && text[i] != ',' && text[i] != '\r' && text[i] != '\n')
                    ++i;
                field.assign(text.substr(start, i - start));
            }
            record.fields.push_back(std::move(field));
            if (i < n && text[i] == ',') {
                ++i;
                // A comma that ends the text adds one more empty field, so a,  at the end reads as
                // two fields. This check also keeps text[i] from being read past the end.
                if (i >= n) {
                    record.fields.emplace_back();
                    break;
                }
                continue;
            }
            break;
        }
        // An empty line has already given one empty field. A line end at the very end of the text
        // adds no further record.
        lineEnd();
        result.records.push_back(std::move(record));
    }
    return result;
}
