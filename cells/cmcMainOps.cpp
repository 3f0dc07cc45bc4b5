/*
 * Holds the one installed main window controller; MainOps reports through platform::fatal when
 * none is installed.
 */
#include "cells/cmcMainOps.h"

#include "platform/Fatal.h"

namespace {
cmcMainOps* g_ops = nullptr;
}

cmcMainOps& MainOps()
{
    if (!g_ops)
        platform::fatal("The main window controller is not installed.");
    return *g_ops;
}

void SetMainOps(cmcMainOps* ops) { g_ops = ops; }
bool HasMainOps() { return g_ops != nullptr; }
