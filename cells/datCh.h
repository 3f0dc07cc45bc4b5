#pragma once

#include <array>
#include <cstdint>

class cmcEeprom;

// One channel of one list, decoded from the image it is bound to. The record is a scratch
// copy: the cell logic builds one per call, changes fields, stores it back and drops it. It
// keeps nothing of the image but the binding, and the code that creates it owns it.
//
// The destination given at creation decides whether the Japanese-only codes (Auto mode and
// step, TRAIN and MSK tone modes) survive a load or store; elsewhere they read and write as 0.
// Kinds or indexes outside a list load as a blank record and store nowhere.
class datCh {
public:
    enum Kind : uint8_t {
        KindNone = 0,
        KindChannel = 1,     // memory channels 0..999, scan edges 1000..1049
        KindBankSlot = 2,    // a bank row: resolved by the caller through the bank link index
        KindAutoWrite = 3,   // 0..199
        KindTv = 4,          // 0..69
        KindPreset = 5,      // 0..9
        KindBandDefault = 7, // per band 0..12, for memory and preset rows
        KindEdgeDefault = 8, // per band 0..12, for scan edges
        KindTvDefault = 9,   // index 0
    };
    static constexpr uint32_t kFlagInUse = 1;
    static constexpr uint32_t kNoFrequencyYet = 3305000000u;
    static constexpr uint32_t kFirstInvalidFrequency = 3304999991u;
    static constexpr uint32_t kMaxOffset = 159999990;
    static constexpr uint32_t kNoBank = 255;
    static constexpr uint8_t kSpare = 0x80; // bit 7 of byte 11, kept as the image holds it

    datCh(cmcEeprom& image, int destination);

    // Starts over as a blank record: nothing in use, no bank, a name of spaces.
    void Clear();
    // Kind and index are remembered even when nothing could be read.
    void Load(int kind, int index);
    // Kind 0 stores into the record's own kind; only kinds 1, 3, 4 and 5 write anything. A
    // blank record of kind 1 or 5 leaves its bank and its name behind (both are reset here too).
    void Store(int kind, int index);
    // Store into the record's own place, then load it again so that it shows what was kept.
    void Commit();

    // Everything from the flags onwards, as the clipboard and the band defaults hand it over;
    // the binding, kind and index stay.
    void AssignFields(const datCh& other);
    // A channel that gets its first frequency takes the defaults of its band from the defaults
    // image, bank and slot excepted. The band is that of the new frequency; the caller sets the
    // frequency itself afterwards.
    void TakeBandDefault(cmcEeprom& defaults, uint32_t newFrequency);

    [[nodiscard]] bool InUse() const { return (Flags & kFlagInUse) != 0; }
    void SetInUse(bool inUse) { Flags = inUse ? (Flags | kFlagInUse) : (Flags & ~kFlagInUse); }
    [[nodiscard]] bool HasValidFrequency() const { return Frequency < kFirstInvalidFrequency; }
    [[nodiscard]] cmcEeprom& Image() const { return *image_; }
    [[nodiscard]] int Destination() const { return destination_; }

    uint8_t Kind = KindNone;
    uint32_t Index = 0;
    uint32_t Flags = kFlagInUse;
    uint32_t Frequency = 0;
    uint32_t Duplex = 0; // 0 simplex, 1 minus, 2 plus
    uint32_t Offset = 0;
    uint32_t ToneMode = 0;
    uint32_t Bank = kNoBank; // 0..25 = A..Z
    uint32_t Slot = 0;
    uint32_t Skip = 0; // 0 OFF, 1 Skip, 3 PSkip
    uint32_t Mode = 0;
    uint32_t ToneIndex = 0;
    uint32_t DtcsIndex = 0;
    uint32_t Polarity = 0;
    uint32_t FmStep = 0;
    uint32_t SsbStep = 0;
    uint32_t FrequencyGrid = 0;
    uint32_t OffsetGrid = 0;
    std::array<uint8_t, 8> Name{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    uint32_t TrainTone = 0; // Hz

private:
    void loadFields(int32_t address);
    void storeFields(int32_t address);
    void loadTv(int32_t address);
    void applyDestination();

    cmcEeprom* image_;
    int destination_;
};

// The grid classes (0 5 kHz, 1 6.25 kHz, 2 8.33 kHz, 3 9 kHz, 4 any other) of a frequency and
// its offset: the first class both share, else each its own.
struct GridClasses {
    uint32_t frequency = 4;
    uint32_t offset = 4;
};
[[nodiscard]] GridClasses GridClassesOf(uint32_t frequency, uint32_t offset);

// Values as typed are brought to what the receiver can hold.
[[nodiscard]] uint32_t NormaliseFrequency(uint64_t hz);
[[nodiscard]] uint32_t NormaliseTvFrequency(uint64_t hz);
[[nodiscard]] uint32_t NormaliseOffset(uint64_t hz);
[[nodiscard]] uint32_t NormaliseTrainTone(uint64_t hz);
