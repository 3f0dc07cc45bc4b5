#pragma once

#include "cli/CliSession.h"

#include "cells/FieldRules.h"
#include "cells/cmcStandaloneOps.h"
#include "cells/indActiveCell.h"
#include "image/cmcEeprom.h"
#include "markup/cmcFCache.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class cmcSheetHost;
class cuiSheet;

// The options of the commands that build sheets: the destination and its two flags, which
// default to the stored setup, and the language of the texts.
struct CliSheetOptions {
    std::optional<int> destination;
    bool rxExpansion = false;
    bool fccInhibit = false;
    bool flagsGiven = false;
    int language = 0;

    // Takes args[i] (and the value after it) when it is one of these options: 1 when taken,
    // 0 when it is none of them, -1 when its value is wrong (the message is printed).
    int Take(const std::vector<std::string>& args, size_t& i, const char* command);
    // The stored setup, with --destination replacing all three, or the flags added to it.
    [[nodiscard]] DestinationState State() const;
};

// The option lines of --help that CliSheetOptions reads.
extern const char* const kCliSheetOptionsHelp;

// A clone data file opened as Open does, destination fix-up included, with the cell logic the
// sheets of the document draw through. It lives as long as the sheets made from it.
class CliDocument {
public:
    CliDocument(CliSession& session, DestinationState state);

    // False when the file cannot be read; the program's message has then gone to standard
    // error.
    bool Load(const std::string& fileName);
    // The sheet a call text opens, made as the main window makes it and bound to the document's
    // logic; not built yet.
    [[nodiscard]] std::unique_ptr<cuiSheet> MakeSheet(cmcSheetHost& host, const std::string& callText);
    [[nodiscard]] indActiveCell& Logic() { return *logic_; }
    [[nodiscard]] cmcEeprom& Image() { return image_; }

private:
    CliSession& session_;
    DestinationState state_;
    cmcEeprom image_;
    cmcStandaloneOps ops_{image_};
    cmcFCache cache_;
    std::unique_ptr<indActiveCell> logic_;
};

// True when the sheet a call text names has its three blocks in the texts; otherwise prints
// "command: no sheet 'KEY' in the texts".
bool CliSheetExists(CliSession& session, const std::string& callText, const char* command);
