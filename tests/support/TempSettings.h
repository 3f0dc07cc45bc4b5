#pragma once

#include <string>

namespace testsupport {

// Points the user and system settings folders, the data folder and the runtime folder at a
// fresh temporary folder for this process. Called once from the test entry.
void IsolateSettings();
// Removes every settings file of the program, user and system scope.
void ClearSettings();
[[nodiscard]] std::string UserSettingsFile();
[[nodiscard]] std::string TempRoot();

} // namespace testsupport
