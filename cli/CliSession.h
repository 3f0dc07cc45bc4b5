#pragma once

#include "platform/MessageBox.h"
#include "base/cmcEvMan.h"
#include "text/cmcGTex.h"

#include <optional>
#include <string>

// What a subcommand needs of the program's surroundings while it runs: the text store of a
// language, an event manager, and the message boxes caught instead of shown, so that the
// command can print them. Everything is put back when the session ends.
class CliSession {
public:
    explicit CliSession(int language = 0);
    ~CliSession();
    CliSession(const CliSession&) = delete;
    CliSession& operator=(const CliSession&) = delete;

    // The boxes shown since the last call, as one line of UTF-8 ("File error. Illegal data.").
    std::string TakeShown();
    [[nodiscard]] bool AnyShown() const { return !shown_.empty(); }
    [[nodiscard]] cmcGTex& Store() { return store_; }
    [[nodiscard]] cmcEvMan& Events() { return events_; }

private:
    cmcGTex store_;
    cmcEvMan events_;
    std::string shown_;
    platform::MessageHandler previous_;
};

// A whole number in low..high, or nothing.
[[nodiscard]] std::optional<int> CliNumber(const std::string& text, int low, int high);
