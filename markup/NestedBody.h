#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class cmcGTex;

// The walk over a nested "_Body" block of the tree and menu definitions. A line's depth is the
// number of characters before its first '+'; the first line read at a level fixes that level's
// depth, a deeper line starts a level below the item made last, a shallower one ends the level,
// and a line beginning with '#' ends the walk. Lines without a '+' are skipped.
//
// create(parent, text) makes one item from the text after the '+' and returns its handle, the
// parent of the items of the level below. Returns the number of lines consumed.
using NestedItemFactory = std::function<int32_t(int32_t parent, std::string_view text)>;
int WalkNestedBody(cmcGTex& store, const std::string& bodyKey, int32_t parent, const NestedItemFactory& create);
