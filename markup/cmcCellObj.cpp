/*
 * Reads and writes the user flags packed into a cell, resets a cell from its basic cell, and
 * resolves inherited font and popup name by walking the parent chain.
 */
#include "markup/cmcCellObj.h"

bool cmcCellObj::Flag(int n) const
{
    // Flags 0..5 sit above the S and T bits, so Flag3 is bit 5 of state.
    if (n >= 0 && n <= 5)
        return (state >> (n + 2)) & 1;
    if (n == 6 || n == 7)
        return (moreFlags >> (n - 6)) & 1;
    return false;
}

void cmcCellObj::SetFlag(int n, bool on)
{
    if (n >= 0 && n <= 5)
        SetState(uint8_t(1u << (n + 2)), on);
    else if (n == 6 || n == 7)
        moreFlags = uint8_t(on ? moreFlags | (1u << (n - 6)) : moreFlags & ~(1u << (n - 6)));
}

void ResetCell(cmcCellObj& cell, const cmcCellObj* parent)
{
    if (!parent) {
        cell = cmcCellObj{};
        return;
    }
    cmcCellObj copy = *parent;
    copy.parent = parent;
    // The variables pointer is dropped, and the parent's own font and popup are cleared so
    // EffectiveFont and EffectivePopupMenu reach them through the parent instead.
    copy.variables = nullptr;
    copy.font.reset();
    copy.popupMenu.reset();
    cell = std::move(copy);
}

void CopyCell(cmcCellObj& target, const cmcCellObj& source)
{
    if (&target != &source)
        target = source;
}

std::string EffectivePopupMenu(const cmcCellObj& cell)
{
    // Parents are basic cells, a chain of one or two; the bound keeps a bad chain finite.
    const cmcCellObj* c = &cell;
    for (int depth = 0; c && depth < 64; c = c->parent, ++depth)
        if (c->popupMenu && !c->popupMenu->empty())
            return *c->popupMenu;
    return {};
}

const cmcFont* EffectiveFont(const cmcCellObj& cell)
{
    const cmcCellObj* c = &cell;
    // Unlike the popup name, any present font ends the search.
    for (int depth = 0; c && depth < 64; c = c->parent, ++depth)
        if (c->font)
            return &*c->font;
    return nullptr;
}
