#pragma once

#include "markup/cmcFont.h"

// The main form's font: the font of the basic cell "GI_Form_Main_BasicCell", parsed from the
// global text store. A definition without a font gives the default font.
[[nodiscard]] cmcFont MainFormFont();
