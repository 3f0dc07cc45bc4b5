#pragma once

#include <cstdint>
#include <memory>

// A resizable byte array standing for the receiver's memory. It owns its storage and knows
// nothing of what the bytes mean. Byte access outside the image is a defect in the program's
// own tables and fatal; block copies outside the image are ignored without a word, so callers
// that must know ask IsValidAddress first.
class cmcEeprom {
public:
    cmcEeprom() = default;
    ~cmcEeprom() = default;
    cmcEeprom(const cmcEeprom&) = delete;
    cmcEeprom& operator=(const cmcEeprom&) = delete;

    // Clears every byte to 0, also when the size stays the same; n <= 0 empties the image.
    void SetSize(int32_t n);
    [[nodiscard]] int32_t GetSize() const { return size_; }
    [[nodiscard]] bool IsValidAddress(int32_t address) const { return address >= 0 && address < size_; }

    void SetByte(int32_t address, uint8_t value);
    [[nodiscard]] uint8_t GetByte(int32_t address) const;

    // Copy only when the whole block [address, address + length) lies inside and length >= 1.
    void Write(int32_t address, const uint8_t* source, int32_t length);
    void Read(int32_t address, uint8_t* destination, int32_t length) const;

    void Assign(const cmcEeprom& other);
    // Exchanges the bytes of two images without copying them.
    void Swap(cmcEeprom& other) noexcept;
    [[nodiscard]] bool IsSame(const cmcEeprom& other) const;
    void Fill(uint8_t value);

    // The storage, for callers that walk the bytes of an image whose size no longer changes;
    // null when empty.
    [[nodiscard]] uint8_t* Data() { return bytes_.get(); }
    [[nodiscard]] const uint8_t* Data() const { return bytes_.get(); }

private:
    [[nodiscard]] bool holds(int32_t address, int32_t length) const;

    int32_t size_ = 0;
    std::unique_ptr<uint8_t[]> bytes_;
};
