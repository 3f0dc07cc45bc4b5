#pragma once

#include <string>

namespace platform {

// A defect in the program's own data: a stop-icon box, then the process ends with status 3
// without running destructors (so no settings are written from a broken state).
// The text is also written to standard error, so that scripts and death tests can see it.
[[noreturn]] void fatal(const std::string& text, const std::string& caption = {});

// Caption used when the caller gives none: the program file's name without its folder.
void setProgramName(const std::string& name);

} // namespace platform
