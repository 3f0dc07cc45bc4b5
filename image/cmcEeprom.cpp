/*
 * Owns the image bytes in one heap array of size_ bytes, with no array at all when empty. SetSize
 * allocates and zeroes; single-byte access checks the address and stops the program outside it;
 * block copies go through holds and copy all or nothing; Assign, IsSame and Fill always cover the
 * whole array.
 */
#include "image/cmcEeprom.h"

#include "platform/Fatal.h"

#include <algorithm>
#include <cstring>

void cmcEeprom::SetSize(int32_t n)
{
    if (n <= 0) {
        bytes_.reset();
        size_ = 0;
        return;
    }
    // The array is reallocated only when the size changes; at the same size it is kept, and both
    // cases are zeroed below.
    if (n != size_) {
        bytes_.reset();
        bytes_ = std::make_unique<uint8_t[]>(size_t(n));
        size_ = n;
    }
    std::memset(bytes_.get(), 0, size_t(n));
}

void cmcEeprom::SetByte(int32_t address, uint8_t value)
{
    if (!IsValidAddress(address))
        platform::fatal("Out of EEPROM image address (SetByte).");
    bytes_[size_t(address)] = value;
}

uint8_t cmcEeprom::GetByte(int32_t address) const
{
    if (!IsValidAddress(address))
        platform::fatal("Out of EEPROM image address (GetByte).");
    return bytes_[size_t(address)];
}

bool cmcEeprom::holds(int32_t address, int32_t length) const
{
    // Summed in 64 bits: a huge length must not wrap round into range.
    return IsValidAddress(address) && length >= 1 && int64_t(address) + length <= size_;
}

void cmcEeprom::Write(int32_t address, const uint8_t* source, int32_t length)
{
    // memmove also copes with a source that overlaps the target inside this image. Example: size
    // 100, address 90, length 10 fits exactly; length 11 copies nothing.
    if (holds(address, length))
        std::memmove(bytes_.get() + address, source, size_t(length));
}

void cmcEeprom::Read(int32_t address, uint8_t* destination, int32_t length) const
{
    if (holds(address, length))
        std::memmove(destination, bytes_.get() + address, size_t(length));
}

void cmcEeprom::Swap(cmcEeprom& other) noexcept
{
    std::swap(size_, other.size_);
    bytes_.swap(other.bytes_);
}

void cmcEeprom::Assign(const cmcEeprom& other)
{
    // Without this, SetSize would clear the very bytes about to be copied.
    if (&other == this)
        return;
    SetSize(other.size_);
    // An empty image has no array, so memcpy is never reached with a null pointer.
    if (size_ > 0)
        std::memcpy(bytes_.get(), other.bytes_.get(), size_t(size_));
}

bool cmcEeprom::IsSame(const cmcEeprom& other) const
{
    if (size_ != other.size_)
        return false;
    return size_ == 0 || std::memcmp(bytes_.get(), other.bytes_.get(), size_t(size_)) == 0;
}

void cmcEeprom::Fill(uint8_t value)
{
    if (size_ > 0)
        std::memset(bytes_.get(), value, size_t(size_));
}
