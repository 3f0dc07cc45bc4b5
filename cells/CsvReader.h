#pragma once

#include <string>
#include <string_view>
#include <vector>

// Comma-separated text as RFC 4180 has it: fields split by commas and records by CR LF or LF (a
// lone CR ends a record too); a field in double quotes may hold commas, line ends and quotes
// written twice. A UTF-8 byte order mark at the start is skipped. The text must be UTF-8
// throughout. Each record keeps the line it starts on, so that messages can point at it. Any
// input is read to its end or to its first fault, and the fault says where it is.
struct CsvRecord {
    int line = 0; // from 1
    std::vector<std::string> fields;

    // An empty line reads as one empty field.
    [[nodiscard]] bool Blank() const;
};

struct CsvText {
    enum class Fault {
        None,
        NotUtf8,        // a byte sequence that is no UTF-8 character
        OpenQuote,      // the text ends inside a quoted field
        TextAfterQuote, // a closing quote is followed by more than a comma or a line end
    };

    std::vector<CsvRecord> records; // up to the fault
    Fault fault = Fault::None;
    int faultLine = 0;
};

[[nodiscard]] CsvText ReadCsv(std::string_view text);
