#pragma once

#include <string>

namespace platform {

// The program's own data folder, for files it keeps beyond settings: on Linux
// $XDG_DATA_HOME/Pelrun, else ~/.local/share/Pelrun. Not created here.
[[nodiscard]] std::string dataFolder();

} // namespace platform
