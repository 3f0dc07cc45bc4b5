/*
 * Builds the sheet for a call text and, for St_ColCut sheets, takes the first channel number from
 * the parameters. CreateSheetForCall sets the kind before the parameters because SetParameters
 * reads kind_.
 */
#include "cells/indCallSheet.h"

#include "markup/CellParser.h"

#include <cstdlib>

void indCallSheet::SetParameters(const std::string& parameters)
{
    cuiSheet::SetParameters(parameters);
    // Reset first so a sheet of another kind, or without a comma, counts from 0.
    argumentBase_ = 0;
    if (kind_ == "St_ColCut") {
        // "t,c": title line t, first channel c.
        size_t comma = parameters.find(',');
        if (comma != std::string::npos)
            argumentBase_ = int32_t(std::strtol(parameters.c_str() + comma + 1, nullptr, 10));
    }
}

std::unique_ptr<indCallSheet> CreateSheetForCall(cmcSheetHost& host, const std::string& callText,
                                                 const cmcImageList* markImages, const clsSheetCellId* caller)
{
    SheetCall call = ParseSheetCall(callText);
    auto sheet = std::make_unique<indCallSheet>(host, caller, 0, 0, nullptr, call.key, markImages);
    sheet->SetKind(call.kind);
    sheet->SetCallText(callText);
    sheet->SetParameters(call.parameters);
    return sheet;
}
