/*
 * Keeps the running program's settings and main object as unowned pointers; each accessor ends the
 * program through platform::fatal while its pointer is unset.
 */
#include "shell/Globals.h"

#include "platform/Fatal.h"

namespace {
indEnviron* g_environ = nullptr;
indMain* g_main = nullptr;
} // namespace

indEnviron& Environ()
{
    if (!g_environ)
        platform::fatal("The settings are not loaded.");
    return *g_environ;
}
void SetEnviron(indEnviron* environ) { g_environ = environ; }

indMain& Main()
{
    if (!g_main)
        platform::fatal("The main object does not exist.");
    return *g_main;
}
void SetMain(indMain* main) { g_main = main; }
