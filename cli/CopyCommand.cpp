// pelrun-cli copy: open a clone data file and save it again, as the desktop program would.
#include "cli/Command.h"

#include "cli/CliSession.h"

#include "image/CloneMap.h"
#include "image/cmcEeprom.h"
#include "shell/indMain.h"

#include <cstdio>

namespace {

int run(const std::vector<std::string>& args)
{
    // Exactly IN and OUT are required. No options are read here, and any other count is wrong
    // usage with status 2.
    if (args.size() != 2) {
        std::fprintf(stderr, "pelrun-cli copy: needs IN and OUT (see --help)\n");
        return 2;
    }
    // The session must exist before reading, so that boxes from ReadChecked or WriteFile are
    // caught and can be printed after the file name.
    CliSession session;
    int status = 0;
    cmcEeprom image;
    // ReadChecked fills an image already sized to indMain::kImageSize.
    image.SetSize(int32_t(indMain::kImageSize));
    if (clonemap::ReadChecked(args[0], image) != 0) {
        std::fprintf(stderr, "%s: %s\n", args[0].c_str(), session.TakeShown().c_str());
        status = 1;
    } else if (clonemap::WriteFile(args[1], image) != 0) {
        std::fprintf(stderr, "%s: %s\n", args[1].c_str(), session.TakeShown().c_str());
        status = 1;
    }
    return status;
}

const CliRegistration registration{CliCommand{
    "copy", "open a clone data file and save it again",
    "Usage: pelrun-cli copy IN OUT\n\n"
    "Opens the clone data file IN with every check of the desktop program's Open and\n"
    "saves the image to OUT as Save would: model header, the clone comment from the\n"
    "image, every byte of the memory map, CR LF line ends. A file the program wrote\n"
    "comes out the same byte for byte (bare LF line ends become CR LF).\n"
    "OUT is replaced only once it was written completely.\n\n"
    "Exit status: 0 on success, 1 when IN is refused or OUT cannot be written (the\n"
    "program's message goes to standard error), 2 for wrong usage.\n",
    run}};

} // namespace
