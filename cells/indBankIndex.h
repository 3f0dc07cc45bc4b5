#pragma once

#include <cstdint>

class cmcEeprom;
class cmcEvMan;
struct cmcEvent;

// Which memory channel sits in each bank slot, kept in the image's own area at 32768 so that
// bank sheets find a slot's channel without a search. Channels carry their bank and slot; the
// index is only ever derived from them.
namespace bankindex {
inline constexpr uint16_t kEmpty = 65535;
inline constexpr uint16_t kConflict = 65534; // two or more channels claim the slot
inline constexpr uint8_t kChannelDataChanged = 39;
} // namespace bankindex

// Rebuilds the whole index from the channel records. A channel whose slot lies outside 0..99
// is left out: its entry would land in another bank's slots or beyond the index.
void RebuildBankIndex(cmcEeprom& image);

// The entry of (bank, slot); kEmpty for a bank or slot outside the index.
[[nodiscard]] uint16_t BankIndexEntry(const cmcEeprom& image, int bank, int slot);

// Keeps the index of one image current: rebuilds it whenever channel data changed (event 39,
// sent or queued). It does not own the image, which must outlive it, and unregisters itself
// from the event manager when it goes.
class indBankIndex {
public:
    indBankIndex(cmcEeprom& image, cmcEvMan& events);
    ~indBankIndex();
    indBankIndex(const indBankIndex&) = delete;
    indBankIndex& operator=(const indBankIndex&) = delete;

    void Rebuild() { RebuildBankIndex(image_); }
    [[nodiscard]] uint16_t Entry(int bank, int slot) const { return BankIndexEntry(image_, bank, slot); }

private:
    static void onEvent(void* context, const cmcEvent& event);

    cmcEeprom& image_;
    cmcEvMan& events_;
};
