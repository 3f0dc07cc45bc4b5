#pragma once

#include "markup/NameTables.h"
#include "markup/cmcFont.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The ten integer variables a sheet owns ("@ch0".."@ch9" in the markup).
using cmcVariables = std::array<int32_t, 10>;

// One parsed cell of the markup: binding, layout and state bits, colour, font, popup menu name
// and display text. A plain value: copying it copies the strings and the font. The parent (the
// basic cell of a sheet, tree or menu) and the variables are borrowed, never owned.
class cmcCellObj {
public:
    static constexpr int32_t kNoCategory = kCategoryCount;
    static constexpr int32_t kNoLogic = kLogicCount;
    static constexpr uint32_t kDefaultColor = 0x80000005; // clWindow

    // layout: bits 0-1 horizontal, 2-3 vertical alignment, then these.
    static constexpr uint8_t kWiden = 0x10;   // W
    static constexpr uint8_t kHeighten = 0x20; // H
    static constexpr uint8_t kJoined = 0x40;   // +
    static constexpr uint8_t kBottomRule = 0x80; // B
    // state: these, then the user flags Flag0..Flag5 in bits 2-7.
    static constexpr uint8_t kSelectable = 0x01; // S
    static constexpr uint8_t kTagAlong = 0x02;   // T

    enum HAlign { Left = 0, Centre = 1, Right = 2 };
    enum VAlign { Top = 0, Middle = 1, Bottom = 2 };

    const cmcCellObj* parent = nullptr;
    cmcVariables* variables = nullptr; // set only while the cell is being parsed
    int32_t category = kNoCategory;
    int32_t logic = kNoLogic;
    int32_t argument = 0;
    std::optional<std::string> logicText; // empty and absent differ: "(%Flex0[0]:)" has ""
    int32_t imageIndex = -1;
    uint8_t layout = 0;
    uint8_t state = 0;
    uint8_t moreFlags = 0; // bit 0 Flag6, bit 1 Flag7
    uint32_t color = kDefaultColor;
    std::optional<cmcFont> font;        // absent: inherited
    std::optional<std::string> popupMenu; // absent or empty: inherited
    std::optional<std::string> text;

    [[nodiscard]] int HorizontalAlign() const { return layout & 3; }
    [[nodiscard]] int VerticalAlign() const { return (layout >> 2) & 3; }
    void SetHorizontalAlign(int align) { layout = uint8_t((layout & ~3) | (align & 3)); }
    void SetVerticalAlign(int align) { layout = uint8_t((layout & ~0x0C) | ((align & 3) << 2)); }

    [[nodiscard]] bool Has(uint8_t layoutBit) const { return (layout & layoutBit) != 0; }
    void SetLayout(uint8_t layoutBit, bool on) { layout = uint8_t(on ? layout | layoutBit : layout & ~layoutBit); }
    [[nodiscard]] bool Selectable() const { return (state & kSelectable) != 0; }
    [[nodiscard]] bool TagAlong() const { return (state & kTagAlong) != 0; }
    void SetState(uint8_t stateBit, bool on) { state = uint8_t(on ? state | stateBit : state & ~stateBit); }

    // User flags 0..7; other numbers read false and are not stored.
    [[nodiscard]] bool Flag(int n) const;
    void SetFlag(int n, bool on);

    [[nodiscard]] bool HasLogic() const { return logic != kNoLogic; }
    [[nodiscard]] bool HasCategory() const { return category != kNoCategory; }
};

// Default state without a parent; with one, a copy of the parent's settings except its own
// font and popup name, which stay inherited.
void ResetCell(cmcCellObj& cell, const cmcCellObj* parent);
// A full copy, strings and font included.
void CopyCell(cmcCellObj& target, const cmcCellObj& source);
// The cell's popup name if set and non-empty, else its parent's; empty means none.
[[nodiscard]] std::string EffectivePopupMenu(const cmcCellObj& cell);
// The cell's own font, else its parent's; null when no cell in the chain has one.
[[nodiscard]] const cmcFont* EffectiveFont(const cmcCellObj& cell);
