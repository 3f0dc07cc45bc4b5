/*
 * Keeps the recent-file list, newest first and bounded by its capacity. Both adds first drop any
 * case-insensitive match, so a re-added name moves rather than doubling. trim then cuts the list
 * from the back.
 */
#include "base/cmcRecent.h"

#include <algorithm>
#include <cctype>

namespace {
bool sameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string withoutTrailingSeparator(std::string path)
{
    // The size check keeps a lone root separator such as "/".
    while (path.size() > 1 && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
    return path;
}
} // namespace

void cmcRecent::removeSame(const std::string& name)
{
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const std::string& e) { return sameIgnoringCase(e, name); }),
                   entries_.end());
}

void cmcRecent::trim()
{
    while (int(entries_.size()) > capacity_)
        entries_.pop_back();
}

void cmcRecent::AddToFront(const std::string& name)
{
    removeSame(name);
    entries_.insert(entries_.begin(), name);
    trim();
}

void cmcRecent::AddToBack(const std::string& name)
{
    removeSame(name);
    // When the list is full and the name is new, trim drops the very name just appended.
    entries_.push_back(name);
    trim();
}

std::string cmcRecent::Entry(int i, const std::string& folder) const
{
    if (i < 0 || i >= Count())
        return {};
    const std::string& path = entries_[size_t(i)];
    auto cut = path.find_last_of("/\\");
    if (cut == std::string::npos || folder.empty())
        return path;
    // A separator at index 0 keeps "/" as the folder. Example: "C:\Docs\a.bin" with folder
    // "c:\docs\" compares "C:\Docs" with "c:\docs" and yields "a.bin".
    std::string own = withoutTrailingSeparator(path.substr(0, cut == 0 ? 1 : cut));
    if (sameIgnoringCase(own, withoutTrailingSeparator(folder)))
        return path.substr(cut + 1);
    return path;
}
