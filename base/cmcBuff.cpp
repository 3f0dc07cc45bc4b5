/*
 * Implements the byte list. The live bytes sit at data_ + start_, and capacity_ counts usable
 * bytes from there. Every growth path goes through reserveFor, which moves the live bytes to the
 * front of a fresh block. TakeFirst only moves start_ forward until Compact trims the block to the
 * live bytes.
 */
#include "base/cmcBuff.h"

#include "platform/Fatal.h"

#include <algorithm>
#include <cstring>

cmcBuff::cmcBuff(const cmcBuff& other) { Assign(other); }

cmcBuff& cmcBuff::operator=(const cmcBuff& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

cmcBuff::~cmcBuff() { delete[] data_; }

// Grows with a quarter of the current count as slack, and at least one byte. With 100 bytes held
// and 120 needed, the new block holds 145. Reallocating also drops any unused gap at the front.
void cmcBuff::reserveFor(size_t count)
{
    if (count <= capacity_)
        return;
    size_t capacity = count + std::max<size_t>(count_ / 4, 1);
    auto* fresh = new uint8_t[capacity];
    if (count_)
        std::memcpy(fresh, data_ + start_, count_);
    delete[] data_;
    data_ = fresh;
    start_ = 0;
    capacity_ = capacity;
}

void cmcBuff::SetCount(size_t count)
{
    reserveFor(count);
    // Only the newly exposed bytes take the fill byte; shrinking keeps the storage and its old
    // bytes.
    if (count > count_)
        std::memset(data_ + start_ + count_, fill_, count - count_);
    count_ = count;
}

void cmcBuff::Assign(const cmcBuff& other)
{
    if (this == &other)
        return;
    fill_ = other.fill_;
    Replace(other.Data(), other.count_);
}

void cmcBuff::Append(const cmcBuff& other)
{
    // Appending the buffer to itself goes through a copy, because growing would free the bytes
    // being read.
    if (this == &other) {
        cmcBuff copy(other);
        Append(copy.Data(), copy.count_);
        return;
    }
    Append(other.Data(), other.count_);
}

void cmcBuff::Append(uint8_t byte) { Append(&byte, 1); }

void cmcBuff::Append(const uint8_t* bytes, size_t length)
{
    if (length == 0)
        return;
    size_t old = count_;
    reserveFor(old + length);
    std::memcpy(data_ + start_ + old, bytes, length);
    count_ = old + length;
}

void cmcBuff::AppendCopies(uint8_t value, size_t copies)
{
    size_t old = count_;
    reserveFor(old + copies);
    std::memset(data_ + start_ + old, value, copies);
    count_ = old + copies;
}

void cmcBuff::Replace(const uint8_t* bytes, size_t length)
{
    // Folding the front gap back into the capacity lets new bytes be written from the block's
    // start without reallocating.
    capacity_ += start_;
    start_ = 0;
    count_ = 0;
    Append(bytes, length);
}

uint8_t& cmcBuff::operator[](size_t index)
{
    if (index >= count_)
        platform::fatal("Out of cmcBuff element !");
    return data_[start_ + index];
}

const uint8_t& cmcBuff::operator[](size_t index) const
{
    if (index >= count_)
        platform::fatal("Out of cmcBuff element !");
    return data_[start_ + index];
}

void cmcBuff::Compact()
{
    // An empty buffer gives its storage up entirely rather than keeping a zero-length block.
    if (count_ == 0) {
        delete[] data_;
        data_ = nullptr;
        start_ = capacity_ = 0;
        return;
    }
    auto* fresh = new uint8_t[count_];
    std::memcpy(fresh, data_ + start_, count_);
    delete[] data_;
    data_ = fresh;
    start_ = 0;
    capacity_ = count_;
}

int cmcBuff::TakeFirst()
{
    if (count_ == 0)
        return -1;
    int byte = data_[start_];
    ++start_;
    --count_;
    // capacity_ counts from start_, so it shrinks by one with each byte taken.
    --capacity_;
    if (start_ >= kCompactAfter)
        Compact();
    return byte;
}
