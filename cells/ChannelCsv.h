#pragma once

#include "markup/cmcFCache.h"
#include "text/cmcGTex.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class cmcEeprom;
class datCh;

// Channel lists as comma-separated text for spreadsheets: one header row of English column
// names that never follow the program's language, then one row per channel in use. Values read
// as the English sheets show them; frequencies in MHz with six decimals; UTF-8, CR LF line ends
// and quoting as RFC 4180 has it.
enum class CsvList { Memory, ScanEdges, Tv, Preset };

// "memory", "scan", "tv", "preset"; nothing for any other word.
[[nodiscard]] std::optional<CsvList> CsvListNamed(std::string_view name);

// The list's columns in their written order.
[[nodiscard]] const std::vector<std::string>& CsvColumns(CsvList list);

// The channels of a list with their bounds: a memory block 0..9 keeps to its hundred channels.
struct CsvRange {
    CsvList list = CsvList::Memory;
    std::optional<int> block; // memory channels only
};

// The records of a list: kind and the indexes first..end - 1.
struct CsvListBounds {
    int kind = 0;
    int first = 0;
    int end = 0;
};
[[nodiscard]] CsvListBounds CsvBoundsOf(const CsvRange& range);

// The English texts files are written and read in, whatever language the program speaks, with
// the cell models of the program's own text store.
struct CsvEnglishTexts {
    CsvEnglishTexts();
    cmcGTex store;
    cmcFCache cache{&store};
};

// One value of a channel as the file writes it: the channel number (scan edges by their names,
// "00A".."24B"), the frequency and offset in MHz, the name as UTF-8, every other value as the
// English sheet shows it for the destination.
[[nodiscard]] std::string CsvValue(CsvEnglishTexts& english, CsvList list, int destination, std::string_view column,
                                   const datCh& record);

// The whole file, header and rows. The destination decides the option texts (the Japanese
// modes, steps and tone modes) and how names read. The option texts come from the English
// overlay; the program's own text store lends the cell models they are written with.
[[nodiscard]] std::string ExportChannelCsv(cmcEeprom& image, int destination, const CsvRange& range);

// One field quoted when it holds a comma, a quote, CR or LF.
[[nodiscard]] std::string CsvQuoted(std::string_view field);

// The file is replaced only once all of it was written; false when it could not be.
bool WriteCsvFile(const std::string& fileName, const std::string& text);

// Reads a whole file for import. A channel list is small; a file beyond the limit is refused
// rather than read into memory.
enum class CsvFileRead { Ok, CannotOpen, TooLarge };
inline constexpr int64_t kCsvFileLimit = 16 * 1024 * 1024;
[[nodiscard]] CsvFileRead ReadCsvFile(const std::string& fileName, std::string& text);
