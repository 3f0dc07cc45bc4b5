/*
 * Walks a nested body block of the text store line by line, calling the factory for each '+' item
 * and recursing one level for each deeper indentation. All levels share the ended flag, so a '#'
 * line met at any depth stops every level at once.
 */
#include "markup/NestedBody.h"

#include "text/cmcGTex.h"

namespace {

int walkLevel(cmcGTex& store, const std::string& key, int firstLine, int32_t parent, const NestedItemFactory& create,
              bool& ended)
{
    int consumed = 0;
    size_t depth = std::string::npos;
    int32_t last = parent;
    bool haveLast = false;
    while (!ended) {
        std::string line = store.GetText(key, firstLine + consumed);
        if (!line.empty() && line[0] == '#') {
            ended = true;
            break;
        }
        size_t plus = line.find('+');
        if (plus == std::string::npos) {
            ++consumed;
            continue;
        }
        if (depth == std::string::npos)
            depth = plus;
        // A deeper line recurses with this level's last created item as parent, or with parent
        // itself if none was made yet. The lines the child consumes are added to consumed, so this
        // loop resumes after them.
        if (plus > depth) {
            consumed += walkLevel(store, key, firstLine + consumed, haveLast ? last : parent, create, ended);
            continue;
        }
        if (plus < depth)
            break;
        last = create(parent, std::string_view(line).substr(plus + 1));
        haveLast = true;
        ++consumed;
    }
    return consumed;
}

} // namespace

int WalkNestedBody(cmcGTex& store, const std::string& bodyKey, int32_t parent, const NestedItemFactory& create)
{
    bool ended = false;
    return walkLevel(store, bodyKey, 0, parent, create, ended);
}
