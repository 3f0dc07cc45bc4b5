/*
 * Sets up the surroundings a subcommand runs in and takes them down again. The constructor picks
 * the text encoding and text overlay from the language, installs the store and the event manager
 * as the program's globals, and replaces the message handler with one that collects box texts. The
 * destructor restores the previous handler and clears both globals. TakeShown joins the collected
 * texts into one line.
 */
#include "cli/CliSession.h"

#include "platform/TextCodec.h"

#include <cstdlib>

CliSession::CliSession(int language)
{
    bool japanese = language == 1;
    platform::setTextEncoding(japanese ? platform::TextEncoding::ShiftJis : platform::TextEncoding::Windows1252);
    store_.AttachOverlay(japanese ? kOverlayJapanese : kOverlayEnglish);
    SetGTex(&store_);
    SetEvMan(&events_);
    // Every box is answered Ok and its text is appended to shown_. The earlier handler is kept so
    // the destructor can put it back.
    previous_ = platform::setMessageHandler([this](const platform::MessageRequest& box) {
        shown_ += box.text;
        return platform::Answer::Ok;
    });
}

CliSession::~CliSession()
{
    platform::setMessageHandler(std::move(previous_));
    SetEvMan(nullptr);
    SetGTex(nullptr);
}

std::string CliSession::TakeShown()
{
    std::string line;
    for (char c : shown_) {
        if (c == '\n') {
            // Each newline becomes a single space, never at the start and never after a space:
            // "File error.\nIllegal data.\n" gives "File error. Illegal data. ".
            if (!line.empty() && line.back() != ' ')
                line += ' ';
        } else {
            line += c;
        }
    }
    shown_.clear();
    return platform::toUtf8(line);
}

std::optional<int> CliNumber(const std::string& text, int low, int high)
{
    char* end = nullptr;
    long n = std::strtol(text.c_str(), &end, 10);
    // Checking *end rejects trailing text such as "12x". The empty check is needed because strtol
    // reads "" as 0 and leaves end on the terminator.
    if (text.empty() || *end != 0 || n < low || n > high)
        return std::nullopt;
    return int(n);
}
