#pragma once

#include <cstddef>
#include <cstdint>

// An owned, growable list of bytes with a count, a capacity and a fill byte for new elements.
// Taking bytes from the front advances a start offset; the storage is compacted once the start
// has moved far enough, so a queue fed at the back and drained at the front stays small.
class cmcBuff {
public:
    cmcBuff() = default;
    cmcBuff(const cmcBuff& other);
    cmcBuff& operator=(const cmcBuff& other);
    ~cmcBuff();

    void SetCount(size_t count);
    [[nodiscard]] size_t Count() const { return count_; }
    [[nodiscard]] uint8_t* Data() { return data_ + start_; }
    [[nodiscard]] const uint8_t* Data() const { return data_ + start_; }
    void SetFill(uint8_t fill) { fill_ = fill; }

    void Assign(const cmcBuff& other);
    void Append(const cmcBuff& other);
    void Append(uint8_t byte);
    void Append(const uint8_t* bytes, size_t length);
    void AppendCopies(uint8_t value, size_t copies);
    void Replace(const uint8_t* bytes, size_t length);

    // An index not below the count is a fatal defect.
    uint8_t& operator[](size_t index);
    const uint8_t& operator[](size_t index) const;

    void Compact();
    // The first byte, or -1 when empty.
    int TakeFirst();

    static constexpr size_t kCompactAfter = 4097;

private:
    void reserveFor(size_t count);

    uint8_t* data_ = nullptr;
    size_t start_ = 0;
    size_t count_ = 0;
    size_t capacity_ = 0; // bytes usable from start_
    uint8_t fill_ = 0;
};
