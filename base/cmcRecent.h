#pragma once

#include <string>
#include <vector>

// The recent-file list, newest first, without case-insensitive duplicates.
class cmcRecent {
public:
    explicit cmcRecent(int capacity = 10) : capacity_(capacity) {}

    void AddToFront(const std::string& name);
    void AddToBack(const std::string& name);
    [[nodiscard]] int Count() const { return int(entries_.size()); }
    // Entry i: the file name alone when its folder is the given folder, else the full path;
    // empty when i is out of range.
    [[nodiscard]] std::string Entry(int i, const std::string& folder = {}) const;
    void Clear() { entries_.clear(); }

private:
    void removeSame(const std::string& name);
    void trim();

    int capacity_;
    std::vector<std::string> entries_;
};
