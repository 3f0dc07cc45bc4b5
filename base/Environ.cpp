/*
 * Holds the program's settings object as a plain pointer; reading it before one is installed is
 * fatal.
 */
#include "base/Environ.h"

#include "platform/Fatal.h"

namespace {
indEnviron* g_environ = nullptr;
} // namespace

indEnviron& Environ()
{
    if (!g_environ)
        platform::fatal("The settings are not loaded.");
    return *g_environ;
}
void SetEnviron(indEnviron* environ) { g_environ = environ; }
