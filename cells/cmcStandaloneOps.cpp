/*
 * A one-record clipboard: PutRecord copies 108 bytes and remembers their kind, and GetRecord
 * copies them out again only for that same kind.
 */
#include "cells/cmcStandaloneOps.h"

#include <cstring>

void cmcStandaloneOps::PutRecord(int kind, const uint8_t* record)
{
    std::memcpy(record_.data(), record, record_.size());
    kind_ = kind;
    hasRecord_ = true;
}

bool cmcStandaloneOps::GetRecord(int kind, uint8_t* record) const
{
    if (!HasRecord(kind))
        return false;
    std::memcpy(record, record_.data(), record_.size());
    return true;
}
