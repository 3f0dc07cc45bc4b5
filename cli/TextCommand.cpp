// pelrun-cli text: one line of the UI overlay, for translators.
#include "cli/Command.h"

#include "platform/TextCodec.h"
#include "text/cmcGTex.h"

#include <cstdio>
#include <cstdlib>

namespace {
int run(const std::vector<std::string>& args)
{
    std::string key;
    int line = 0;
    int language = 0;
    int positional = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--language" && i + 1 < args.size()) {
            // atoi yields 0 for text that is not a number, so only an exact 1 selects Japanese
            // below; every other value gives English.
            language = std::atoi(args[++i].c_str());
        } else if (a.rfind("--language=", 0) == 0) {
            // The offset of 11 is the length of "--language=", so the value starts right after the
            // '='.
            language = std::atoi(a.c_str() + 11);
        } else if (positional == 0) {
            key = a;
            ++positional;
        } else if (positional == 1) {
            char* end = nullptr;
            long n = std::strtol(a.c_str(), &end, 10);
            // A trailing non-digit such as "3x" leaves `end` on the 'x', and a negative number is
            // refused.
            if (*end != 0 || n < 0) {
                std::fprintf(stderr, "pelrun-cli text: LINE must be a number from 0 up\n");
                return 2;
            }
            line = int(n);
            ++positional;
        } else {
            std::fprintf(stderr, "pelrun-cli text: too many arguments\n");
            return 2;
        }
    }
    if (key.empty()) {
        std::fprintf(stderr, "pelrun-cli text: KEY is missing (see --help)\n");
        return 2;
    }
    bool japanese = language == 1;
    // The encoding is set before the store is made and before toUtf8 converts the line, and it
    // follows the same language choice.
    platform::setTextEncoding(japanese ? platform::TextEncoding::ShiftJis : platform::TextEncoding::Windows1252);
    cmcGTex store;
    store.AttachOverlay(japanese ? kOverlayJapanese : kOverlayEnglish);
    // Only the key is checked; a LINE past the block's end is passed through to GetText.
    if (!store.HasKey(key)) {
        std::fprintf(stderr, "pelrun-cli text: no block '%s' in the texts\n", key.c_str());
        return 2;
    }
    std::string text = store.GetText(key, line);
    std::printf("%s\n", platform::toUtf8(text).c_str());
    return 0;
}

const CliRegistration registration{CliCommand{
    "text", "print one line of the built-in texts",
    "Usage: pelrun-cli text KEY [LINE] [--language 0|1]\n\n"
    "Prints line LINE (default 0) of the block KEY of the user-interface texts, in\n"
    "English (--language 0, the default) or Japanese (--language 1), as UTF-8.\n"
    "Past the end of a block this prints the next block's key line, as the program\n"
    "would read it. A key that does not exist is wrong usage: exit status 2.\n",
    run}};
} // namespace
