// pelrun-cli check: what opening a clone data file in the desktop program checks, for many files.
#include "cli/Command.h"

#include "image/CloneMap.h"
#include "image/cmcEeprom.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"
#include "shell/indMain.h"
#include "text/cmcGTex.h"

#include <cstdio>

namespace {

// The box as one line: "File error." and its text separated by a blank.
std::string oneLine(const std::string& text)
{
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            if (!line.empty() && line.back() != ' ')
                line += ' ';
        } else {
            line += c;
        }
    }
    return line;
}

int run(const std::vector<std::string>& args)
{
    if (args.empty()) {
        std::fprintf(stderr, "pelrun-cli check: FILE is missing (see --help)\n");
        return 2;
    }
    platform::setTextEncoding(platform::TextEncoding::Windows1252);
    cmcGTex store;
    store.AttachOverlay(kOverlayEnglish);
    SetGTex(&store);

    std::string shown;
    platform::MessageHandler previous = platform::setMessageHandler([&shown](const platform::MessageRequest& box) {
        shown += box.text;
        return platform::Answer::Ok;
    });

    bool allGood = true;
    for (const std::string& file : args) {
        shown.clear();
        cmcEeprom image;
        image.SetSize(int32_t(indMain::kImageSize));
        if (clonemap::ReadChecked(file, image) != 0) {
            allGood = false;
            std::fprintf(stderr, "%s: %s\n", file.c_str(), platform::toUtf8(oneLine(shown)).c_str());
        }
    }

    platform::setMessageHandler(std::move(previous));
    SetGTex(nullptr);
    return allGood ? 0 : 1;
}

const CliRegistration registration{CliCommand{
    "check", "check clone data files as opening them would",
    "Usage: pelrun-cli check FILE...\n\n"
    "Reads each clone data file (.icf) with every check the desktop program runs when\n"
    "it opens one: the model header, the data lines, the format tag and whether the\n"
    "file holds every byte of the receiver's memory map. A good file prints nothing;\n"
    "for a bad one a line \"FILE: \" followed by the program's message goes to standard\n"
    "error, e.g. \"old.icf: File error. Illegal data.\"\n\n"
    "Exit status: 0 when every file is good, 1 when any is not, 2 for wrong usage.\n",
    run}};

} // namespace
