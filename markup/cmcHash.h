#pragma once

#include <cstdint>
#include <forward_list>
#include <string>
#include <string_view>
#include <vector>

// The bucket of a key: bytes taken as signed, unsigned 32-bit arithmetic with wrap-around.
// The shape of this function is fixed, because the names' spread over the buckets is.
[[nodiscard]] uint32_t HashBucket(std::string_view key, uint32_t buckets);

// A string-keyed dictionary with a fixed number of buckets, each a list of entries with the
// newest first. Keys are compared byte for byte. Inserting a key twice is a defect of the
// built-in tables and ends the program with the table's message.
template <typename Value>
class cmcHashTable {
public:
    static constexpr uint32_t kDefaultBuckets = 1031;

    cmcHashTable(uint32_t buckets, const char* overlapMessage)
        : buckets_(buckets ? buckets : kDefaultBuckets), overlapMessage_(overlapMessage)
    {
    }

    void Insert(std::string_view key, Value value)
    {
        if (Find(key))
            overlapped(overlapMessage_);
        heads_[HashBucket(key, buckets_)].push_front(Entry{std::string(key), value});
    }

    // The value under key, or null.
    [[nodiscard]] const Value* Find(std::string_view key) const
    {
        for (const Entry& e : heads_[HashBucket(key, buckets_)])
            if (e.key == key)
                return &e.value;
        return nullptr;
    }

    [[nodiscard]] uint32_t BucketCount() const { return buckets_; }

    // The keys of one bucket in lookup order (newest first).
    [[nodiscard]] std::vector<std::string> BucketKeys(uint32_t bucket) const
    {
        std::vector<std::string> keys;
        if (bucket < buckets_)
            for (const Entry& e : heads_[bucket])
                keys.push_back(e.key);
        return keys;
    }

private:
    struct Entry {
        std::string key;
        Value value;
    };

    [[noreturn]] static void overlapped(const char* message);

    uint32_t buckets_;
    const char* overlapMessage_;
    std::vector<std::forward_list<Entry>> heads_ = std::vector<std::forward_list<Entry>>(buckets_);
};

[[noreturn]] void HashTableOverlapped(const char* message);

template <typename Value>
void cmcHashTable<Value>::overlapped(const char* message)
{
    HashTableOverlapped(message);
}

// Names to numbers.
class cmcHash : public cmcHashTable<int32_t> {
public:
    explicit cmcHash(uint32_t buckets = 0) : cmcHashTable(buckets, "Overlapped Hash table.") {}
};

// Names to records; the records belong to whoever inserted them.
template <typename Record>
class cmcHash2 : public cmcHashTable<Record*> {
public:
    explicit cmcHash2(uint32_t buckets = 0) : cmcHashTable<Record*>(buckets, "Overlapped Hash2 table.") {}
};
