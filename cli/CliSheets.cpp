/*
 * Holds what the sheet commands share. CliSheetOptions takes the destination and language options
 * one argument at a time, and State merges them with the stored setup. CliDocument keeps an image
 * of the program's size, loads a clone file into it for that state, and hands out sheets bound to
 * one indActiveCell. That indActiveCell's ops, cache and destination all come from the document.
 * CliSheetExists checks the texts before a sheet is made.
 */
#include "cli/CliSheets.h"

#include "cells/ReceiverSheets.h"
#include "cells/indDestination.h"
#include "markup/CellParser.h"
#include "markup/cuiSheet.h"
#include "shell/indMain.h"

#include <cstdio>

const char* const kCliSheetOptionsHelp =
    "The destination (0..15, 16 = none) and its two flags default to the stored\n"
    "setup; --destination replaces all three, --rx-expansion and --fcc-inhibit set a\n"
    "flag. Texts are English (--language 0) or Japanese (--language 1).\n";

int CliSheetOptions::Take(const std::vector<std::string>& args, size_t& i, const char* command)
{
    const std::string& a = args[i];
    if (a == "--destination" || a == "--language") {
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "%s: %s needs a value\n", command, a.c_str());
            return -1;
        }
        // i is moved onto the value before the value is checked, so the caller's loop steps past
        // it.
        std::optional<int> n = a == "--destination" ? CliNumber(args[++i], 0, 16) : CliNumber(args[++i], 0, 1);
        if (!n) {
            std::fprintf(stderr, "%s: %s must be %s\n", command, a.c_str(),
                         a == "--destination" ? "a number from 0 to 16" : "0 or 1");
            return -1;
        }
        if (a == "--destination")
            destination = n;
        else
            language = *n;
        return 1;
    }
    if (a == "--rx-expansion" || a == "--fcc-inhibit") {
        (a == "--rx-expansion" ? rxExpansion : fccInhibit) = true;
        flagsGiven = true;
        return 1;
    }
    return 0;
}

DestinationState CliSheetOptions::State() const
{
    indDestination stored = indMain::StoredDestination();
    DestinationState state{stored.Code(), stored.RxExpansion(), stored.FccInhibit()};
    // With --destination, the stored flags are dropped. For example, a stored FCC inhibit with
    // only "--destination 6" gives both flags false. Without --destination, given flags can only
    // turn stored ones on.
    if (destination) {
        state.destination = *destination;
        state.rxExpansion = rxExpansion;
        state.fccInhibit = fccInhibit;
    } else if (flagsGiven) {
        state.rxExpansion = state.rxExpansion || rxExpansion;
        state.fccInhibit = state.fccInhibit || fccInhibit;
    }
    return state;
}

CliDocument::CliDocument(CliSession& session, DestinationState state)
    : session_(session), state_(state), cache_(&session.Store())
{
    image_.SetSize(int32_t(indMain::kImageSize));
    indActiveCell::Services services;
    services.ops = &ops_;
    // The lambda holds its own copy of state, so the cell logic keeps the destination fixed at
    // construction.
    services.destination = [state] { return state; };
    services.cache = &cache_;
    logic_ = std::make_unique<indActiveCell>(services);
}

bool CliDocument::Load(const std::string& fileName)
{
    indDestination destination(state_.destination, state_.rxExpansion, state_.fccInhibit);
    // Zero means loaded. Otherwise the box text caught by the session is printed.
    if (indMain::LoadCloneFile(fileName, image_, destination, &session_.Events()) == 0)
        return true;
    std::fprintf(stderr, "%s\n", session_.TakeShown().c_str());
    return false;
}

std::unique_ptr<cuiSheet> CliDocument::MakeSheet(cmcSheetHost& host, const std::string& callText)
{
    // The sheet gets logic_ as its handler, so this CliDocument must outlive the sheet.
    std::unique_ptr<cuiSheet> sheet = CreateSheetForCallText(host, callText, nullptr, state_.destination, image_);
    sheet->SetHandler(logic_.get());
    return sheet;
}

bool CliSheetExists(CliSession& session, const std::string& callText, const char* command)
{
    SheetCall call = ParseSheetCall(callText);
    // All three blocks must exist as keys. An empty key fails at once, and the message names the
    // key without a suffix.
    for (const char* suffix : {"_Style", "_BasicCell", "_Cells"})
        if (call.key.empty() || !session.Store().HasKey(call.key + suffix)) {
            std::fprintf(stderr, "%s: no sheet '%s' in the texts\n", command, call.key.c_str());
            return false;
        }
    return true;
}
