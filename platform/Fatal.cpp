/*
 * Writes a fatal error to standard error, shows it in a stop box if a message handler is
 * installed, and ends the process with status 3.
 */
#include "Fatal.h"

#include "MessageBox.h"
#include "TextCodec.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
std::string& programName()
{
    static std::string name = "pelrun";
    return name;
}
} // namespace

void setProgramName(const std::string& name)
{
    // Both separators count: "C:\bin\pelrun.exe" gives "pelrun.exe".
    auto slash = name.find_last_of("/\\");
    programName() = slash == std::string::npos ? name : name.substr(slash + 1);
}

void fatal(const std::string& text, const std::string& caption)
{
    std::fprintf(stderr, "%s\n", toUtf8(text).c_str());
    std::fflush(stderr);
    if (hasMessageHandler())
        showMessage(text, caption.empty() ? programName() : caption, Icon::Stop);
    std::fflush(stdout);
    // _Exit does not flush streams, so both are flushed before it.
    std::_Exit(3);
}

} // namespace platform
