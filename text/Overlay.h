#pragma once

#include <cstddef>

// A built-in text overlay: its lines in order, without line breaks, as bytes of the overlay's
// encoding. The arrays are generated at build time from text/overlays/.
struct Overlay {
    const char* const* lines = nullptr;
    size_t count = 0;
};

extern const Overlay kOverlayEnglish;
extern const Overlay kOverlayJapanese;
extern const Overlay kOverlayHelp;
