#pragma once

#include <string>

class cmcEeprom;

// The receiver's memory as it was before a write, kept as clone data files in the data
// folder's "backups" (~/.local/share/Pelrun/backups on Linux), named by date, time and the
// receiver's comment ("2024-05-01_134512_Desk test.icf"); the newest kKeep of them stay.
namespace clonebackup {

inline constexpr int kKeep = 20;

[[nodiscard]] std::string Folder();
// The file name for a backup taken at the given local time ("YYYY-MM-DD_HHMMSS"), with the
// comment's letters, digits, blanks, '-', '_' and '.' (trimmed; others become '_').
[[nodiscard]] std::string FileName(const std::string& stamp, const std::string& comment);

struct Saved {
    std::string path;    // empty when nothing was saved
    std::string problem; // the file error's text then (overlay text)
};
// Saves the image as Save does, under a new name in the folder, then drops the oldest backups
// beyond kKeep. No message is shown; a failure comes back as its text.
Saved Save(cmcEeprom& image, const std::string& comment);
// Removes the oldest backups (by name, which sorts by time) beyond `keep`; other files stay.
void Prune(const std::string& folder, int keep);

} // namespace clonebackup
