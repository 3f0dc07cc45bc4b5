#pragma once

#include "cells/ChannelCsv.h"
#include "cells/FieldRules.h"
#include "cells/ValueEditors.h"

#include <string>
#include <string_view>
#include <vector>

class cmcEeprom;

// Reads a channel list back from comma-separated text as ExportChannelCsv writes it: a header
// row naming the columns (in any order, any case; every column but Frequency may be left out),
// then one row per channel. Each row replaces its channel: the channel is cleared as the Clear
// command clears it, then every value is typed into it through the cell logic, frequency first,
// so that the sheet's own rules (normalisation, limits, band defaults for a channel's first
// frequency, the destination's options) apply. A value the channel already shows that way is
// left as it is; an empty field leaves the value a new channel gets (but a name left out or empty
// is a name of spaces, and an empty Duplex is simplex). A train tone of 0, which a cleared channel holds and
// typing would raise to 300, is kept. A row without a channel number takes the first channel
// of the list that is free in the document and not named by another row, in file order. A row
// without a frequency makes a channel that waits for one, as linking an empty channel into a
// bank slot does; only its Bank and Slot are taken.
//
// All or nothing: when any row is bad the document stays as it was and every bad row is
// reported with its line, its column and the reason. Beyond what typing refuses, an import
// refuses what typing would quietly bring into range: a frequency, offset, train tone or slot
// outside the field's limits, a tone or DTCS code that is none of the options, a name too long
// for the field or with a character the receiver cannot show.
struct CsvProblem {
    // The lines of "GI_AppMess_Csv_Problem", in this order.
    enum class Reason {
        NotUtf8,
        OpenQuote,
        TextAfterQuote,
        NoHeader,
        UnknownColumn,    // detail: the column's name
        ColumnTwice,
        NoFrequencyColumn,
        ExtraField,
        TooManyRows,      // detail: the number of channels of the list
        NotAChannel,      // detail: the text
        ChannelOutside,   // detail: the channel
        ChannelTwice,     // detail: the channel, detail2: the line that named it first
        NoFreeChannel,
        FrequencyRange,   // detail: the text
        OffsetRange,      // detail: the text
        NumberRange,      // detail: the text, detail2: the limits
        NoSuchChoice,     // detail: the text
        NameCharacter,    // detail: the character
        NameTooLong,      // detail: the field's length
        Refused,          // detail: the text; refusal says why
    };

    int line = 0;
    std::string column; // empty for a fault of the whole row
    Reason reason = Reason::Refused;
    std::string detail;
    std::string detail2;
    EditRefusal refusal = EditRefusal::None;
};

struct CsvImport {
    std::vector<CsvProblem> problems;
    int channels = 0; // the rows taken, when there were no problems

    [[nodiscard]] bool Ok() const { return problems.empty(); }
};

// Imports into the list (or memory block) of range. defaults is the new-document image of the
// destination: a cleared channel takes its record, a first frequency its band default. The bank
// link index of the document is rebuilt after a successful import.
[[nodiscard]] CsvImport ImportChannelCsv(std::string_view text, cmcEeprom& document, cmcEeprom& defaults,
                                         const DestinationState& destination, const CsvRange& range);

// "Line 4, column Mode: 'XYZ' is not one of its choices." in the program's language, as UTF-8.
[[nodiscard]] std::string CsvProblemText(const CsvProblem& problem);
