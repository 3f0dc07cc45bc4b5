#pragma once

#include <cstdint>
#include <string>

// A cell's font as plain data. The markup sets it; the widget side turns it into a real font.
// Height and size are two views of one quantity, as on the system the definitions were written
// for: a negative height is the character height in pixels, a positive one the cell height, and
// the size is in points at kPixelsPerInch. Setting either recomputes the other.
struct cmcFont {
    static constexpr int32_t kPixelsPerInch = 96;

    enum Style : uint8_t { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };
    enum Pitch : uint8_t { DefaultPitch = 0, VariablePitch = 1, FixedPitch = 2 };

    int32_t charset = 1;         // DEFAULT_CHARSET
    std::string name;            // empty: the platform's default face
    uint32_t color = 0x80000008; // clWindowText
    int32_t height = -11;
    int32_t size = 8;
    uint8_t style = 0;
    uint8_t pitch = DefaultPitch;

    void SetHeight(int32_t pixels) { height = pixels, size = -mulDiv(pixels, 72, kPixelsPerInch); }
    void SetSize(int32_t points) { size = points, height = -mulDiv(points, kPixelsPerInch, 72); }

    bool operator==(const cmcFont&) const = default;

private:
    // Rounded to the nearest, halves away from zero.
    static int32_t mulDiv(int32_t value, int32_t numerator, int32_t denominator)
    {
        int64_t product = int64_t(value) * numerator;
        int64_t half = denominator / 2;
        return int32_t(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
    }
};
