#pragma once

#include <string>
#include <vector>

// A subcommand of pelrun-cli. Each lives in its own source file and registers itself with a
// static CliRegistration; run() gets the arguments after the subcommand's name and returns
// the exit status. Messages go to standard error in the texts the desktop program shows.
struct CliCommand {
    const char* name;
    const char* summary;
    const char* help; // the text of "pelrun-cli NAME --help"
    int (*run)(const std::vector<std::string>& args);
    // Draws with fonts (a PDF): runs with a GUI application on the offscreen platform, so that
    // no display is needed.
    bool drawing = false;
};

struct CliRegistration {
    explicit CliRegistration(const CliCommand& command);
};

const std::vector<CliCommand>& CliCommands();

// True when the arguments ask for help; prints the command's help to standard output.
bool CliWantsHelp(const CliCommand& command, const std::vector<std::string>& args);
