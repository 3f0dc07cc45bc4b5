// pelrun-cli: the desktop program's core without a window, for scripting and batch work.
#include "cli/Command.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
std::vector<CliCommand>& registry()
{
    static std::vector<CliCommand> commands;
    return commands;
}

void usage(FILE* out)
{
    std::fprintf(out, "Usage: pelrun-cli COMMAND [ARGUMENTS...]\n"
                      "       pelrun-cli --help | --version\n\n"
                      "The command-line companion of Pelrun, the cloning and memory editor for the\n"
                      "Nimbra receiver. Each command prints what the desktop program would show in a\n"
                      "message box on standard error and exits non-zero on failure.\n\nCommands:\n");
    std::vector<CliCommand> sorted = registry();
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return std::strcmp(a.name, b.name) < 0; });
    for (const CliCommand& c : sorted)
        std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
    std::fprintf(out, "\n'pelrun-cli COMMAND --help' describes one command.\n");
}
} // namespace

CliRegistration::CliRegistration(const CliCommand& command) { registry().push_back(command); }

const std::vector<CliCommand>& CliCommands() { return registry(); }

bool CliWantsHelp(const CliCommand& command, const std::vector<std::string>& args)
{
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") {
            std::fputs(command.help, stdout);
            return true;
        }
    return false;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        usage(stderr);
        return 2;
    }
    std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        usage(stdout);
        return 0;
    }
    if (name == "--version") {
        std::printf("pelrun-cli %s\n", PELRUN_VERSION);
        return 0;
    }
    for (const CliCommand& c : registry()) {
        if (name == c.name) {
            std::vector<std::string> args(argv + 2, argv + argc);
            if (CliWantsHelp(c, args))
                return 0;
            return c.run(args);
        }
    }
    std::fprintf(stderr, "pelrun-cli: unknown command '%s'\n\n", name.c_str());
    usage(stderr);
    return 2;
}
