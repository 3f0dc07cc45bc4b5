// pelrun-cli: the desktop program's core without a window, for scripting and batch work.
#include "cli/Command.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {
// A function-local static is built on first use, so registrations made by other files' static
// initializers can append to it whatever order the translation units initialize in.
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
                      "message box on standard error.\n\n"
                      "Exit status of every command: 0 success, 1 a file or clone error, 2 wrong\n"
                      "usage, 3 check errors (error marks found, nothing written).\n\nCommands:\n");
    // A sorted copy is listed, so the registry keeps its registration order.
    std::vector<CliCommand> sorted = registry();
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return std::strcmp(a.name, b.name) < 0; });
    for (const CliCommand& c : sorted)
        std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
    std::fprintf(out, "\n'pelrun-cli COMMAND --help' describes one command.\n");
}
} // namespace

// Appends without checking names; with duplicates, main's lookup loop keeps the last match.
CliRegistration::CliRegistration(const CliCommand& command) { registry().push_back(command); }

const std::vector<CliCommand>& CliCommands() { return registry(); }

bool CliWantsHelp(const CliCommand& command, const std::vector<std::string>& args)
{
    // Every argument is scanned, so "--help" or "-h" anywhere after the command prints its help
    // instead of running it, even where it would be an option's value.
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") {
            std::fputs(command.help, stdout);
            return true;
        }
    return false;
}

int main(int argc, char** argv)
{
    // The command is looked up before the application object is made, because its drawing flag
    // decides which kind of application to create.
    const CliCommand* command = nullptr;
    for (const CliCommand& c : registry())
        if (argc >= 2 && std::strcmp(argv[1], c.name) == 0)
            command = &c;
    std::unique_ptr<QCoreApplication> app;
    if (command && command->drawing) {
        // The offscreen platform is used only when the user has not set QT_QPA_PLATFORM, so
        // drawing commands run without a display.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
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
    if (command) {
        // The program name and the command name are dropped, so each command sees only its own
        // arguments.
        std::vector<std::string> args(argv + 2, argv + argc);
        if (CliWantsHelp(*command, args))
            return 0;
        return command->run(args);
    }
    std::fprintf(stderr, "pelrun-cli: unknown command '%s'\n\n", name.c_str());
    usage(stderr);
    return 2;
}
