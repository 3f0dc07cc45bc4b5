#pragma once

#include <functional>

namespace platform {

// Calls the handler from the event loop when the system asks the program to end (SIGTERM,
// SIGINT, SIGHUP on Linux, as at logout), so it can close like a user would close it.
void onTerminationRequest(std::function<void()> handler);

} // namespace platform
