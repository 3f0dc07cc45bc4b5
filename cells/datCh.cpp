/*
 * Decodes channel-like records of a memory image into datCh fields and encodes them back. Load and
 * Store find each record from its list base and record size. Both use loadFields and storeFields
 * for the head shared by channel, auto-write, preset and band-default records. In-use, skip and
 * PSkip states live in separate bit arrays, and bank and slot live in a byte pair per memory
 * channel. Each head load and store passes through applyDestination. Commit stores and then
 * reloads, so the record shows what the packed image kept. The Normalise functions round typed
 * values to steps the records can hold.
 */
#include "cells/datCh.h"

#include "cells/BandIndex.h"
#include "cells/ImageMap.h"
#include "image/cmcEeprom.h"
#include "image/data/ChannelBytes.h"

#include <algorithm>

using namespace imagemap;

namespace {

// Offsets inside the 14-byte head that channel, auto-write, preset and band-default records share.
constexpr int32_t kFieldFrequency = 0;
constexpr int32_t kFieldOffset = 4;
constexpr int32_t kFieldSteps = 8;
constexpr int32_t kFieldGrids = 9;
constexpr int32_t kFieldToneWord = 10;
constexpr int32_t kFieldCodeWord = 12;
constexpr int32_t kFieldName = 14;

// TV records use a layout of their own: a 32-bit frequency, a mode byte at 4 and a two-byte name
// at 5.
constexpr int32_t kTvFieldMode = 4;
constexpr int32_t kTvFieldName = 5;

// These are the codes that only Japanese destinations keep; applyDestination turns each of them
// into 0 for every other destination.
constexpr uint32_t kStepAuto = 15;
constexpr uint32_t kModeAuto = 6;
constexpr uint32_t kToneTrain = 5;
constexpr uint32_t kToneMsk = 6;

// Little-endian: the low byte comes first.
uint32_t readU16(const cmcEeprom& image, int32_t address)
{
    return uint32_t(image.GetByte(address)) | uint32_t(image.GetByte(address + 1)) << 8;
}

uint32_t readU32(const cmcEeprom& image, int32_t address)
{
    return readU16(image, address) | readU16(image, address + 2) << 16;
}

void writeU16(cmcEeprom& image, int32_t address, uint32_t value)
{
    image.SetByte(address, uint8_t(value));
    image.SetByte(address + 1, uint8_t(value >> 8));
}

void writeU32(cmcEeprom& image, int32_t address, uint32_t value)
{
    writeU16(image, address, value);
    writeU16(image, address + 2, value >> 16);
}

bool readBit(const cmcEeprom& image, int32_t base, uint32_t item)
{
    // The bit arrays hold eight records per byte, lowest bit first. Example: item 13 is bit 5 of
    // the byte at base + 1.
    return (image.GetByte(base + int32_t(item / 8)) >> (item % 8)) & 1;
}

void writeBit(cmcEeprom& image, int32_t base, uint32_t item, bool set)
{
    int32_t address = base + int32_t(item / 8);
    uint8_t mask = uint8_t(1u << (item % 8));
    uint8_t byte = image.GetByte(address);
    // Read-modify-write keeps the bits of the other seven records in the same byte.
    image.SetByte(address, set ? uint8_t(byte | mask) : uint8_t(byte & ~mask));
}

// How many records a kind holds; 0 for kinds without records of their own.
int recordCount(int kind)
{
    // Both band-default kinds are indexed by band, so they share the band count.
    switch (kind) {
    case datCh::KindChannel: return kChannelCount;
    case datCh::KindAutoWrite: return kAutoWriteCount;
    case datCh::KindTv: return kTvCount;
    case datCh::KindPreset: return kPresetCount;
    case datCh::KindBandDefault:
    case datCh::KindEdgeDefault: return kBandCount;
    case datCh::KindTvDefault: return 1;
    default: return 0;
    }
}

bool inRange(int kind, int index)
{
    return index >= 0 && index < recordCount(kind);
}

int32_t channelAddress(int index) { return kChannelRecords + index * kChannelRecordSize; }
int32_t presetAddress(int index) { return kPresetRecords + index * kChannelRecordSize; }
int32_t autoWriteAddress(int index) { return kAutoWriteRecords + index * kAutoWriteRecordSize; }
int32_t tvAddress(int index) { return kTvRecords + index * kTvRecordSize; }

uint64_t nearestMultiple(uint64_t value, uint64_t step)
{
    // Rounds to the nearest multiple, with halves going up. Example: 1234 with step 10 gives 1239
    // / 10 * 10 = 1230, and 1235 gives 1240.
    return (value + step / 2) / step * step;
}

} // namespace

GridClasses GridClassesOf(uint32_t frequency, uint32_t offset)
{
    // One rule for the factory tables and for every record the user edits.
    imagedata::GridClasses grids = imagedata::GridClassesOf(frequency, offset);
    return {grids.frequency, grids.offset};
}

uint32_t NormaliseFrequency(uint64_t hz)
{
    // The cap 4294967290 is the largest multiple of 10 that fits in 32 bits, so a huge typed value
    // is clamped rather than wrapped.
    return uint32_t(std::min<uint64_t>(nearestMultiple(hz, 10), 4294967290u));
}

uint32_t NormaliseTvFrequency(uint64_t hz)
{
    // Whole 25 kHz steps are taken off until the value is at most 3304999990. Example: 3305000000
    // rounds to itself and then drops one step to 3304975000.
    uint64_t f = nearestMultiple(hz, 25000);
    while (f > 3304999990u)
        f -= 25000;
    return uint32_t(f);
}

uint32_t NormaliseOffset(uint64_t hz)
{
    return uint32_t(std::min<uint64_t>(nearestMultiple(hz, 10), datCh::kMaxOffset));
}

uint32_t NormaliseTrainTone(uint64_t hz)
{
    // After rounding, the tone is held within 300..3000 Hz; storeFields then keeps it in 10 Hz
    // units in a 9-bit field.
    return uint32_t(std::clamp<uint64_t>(nearestMultiple(hz, 10), 300, 3000));
}

datCh::datCh(cmcEeprom& image, int destination) : image_(&image), destination_(destination) {}

void datCh::Clear()
{
    // A fresh datCh on the same image and destination carries the default field values: no bank
    // and a name of spaces. AssignFields copies those over every field. Flags, kind and index are
    // then reset, so the cleared record is not in use even though a new datCh starts in use.
    datCh blank(*image_, destination_);
    AssignFields(blank);
    Flags = 0;
    Kind = KindNone;
    Index = 0;
}

void datCh::AssignFields(const datCh& other)
{
    Flags = other.Flags;
    Frequency = other.Frequency;
    Duplex = other.Duplex;
    Offset = other.Offset;
    ToneMode = other.ToneMode;
    Bank = other.Bank;
    Slot = other.Slot;
    Skip = other.Skip;
    Mode = other.Mode;
    ToneIndex = other.ToneIndex;
    DtcsIndex = other.DtcsIndex;
    Polarity = other.Polarity;
    FmStep = other.FmStep;
    SsbStep = other.SsbStep;
    FrequencyGrid = other.FrequencyGrid;
    OffsetGrid = other.OffsetGrid;
    Name = other.Name;
    TrainTone = other.TrainTone;
}

void datCh::applyDestination()
{
    // This runs after every head load and before every head store, so the dropped codes neither
    // show in the record nor reach the image.
    if (IsJapaneseDestination(destination_))
        return;
    if (Mode == kModeAuto)
        Mode = 0;
    if (ToneMode == kToneTrain || ToneMode == kToneMsk)
        ToneMode = 0;
    if (FmStep == kStepAuto)
        FmStep = 0;
    if (SsbStep == kStepAuto)
        SsbStep = 0;
}

void datCh::loadFields(int32_t address)
{
    const cmcEeprom& image = *image_;
    Frequency = readU32(image, address + kFieldFrequency);
    Offset = readU32(image, address + kFieldOffset);
    uint8_t steps = image.GetByte(address + kFieldSteps);
    // Byte 8 packs both tuning steps as nibbles: the FM step in the low nibble, the SSB step in
    // the high one.
    FmStep = steps & 0x0F;
    SsbStep = steps >> 4;
    uint8_t grids = image.GetByte(address + kFieldGrids);
    FrequencyGrid = grids & 0x0F;
    OffsetGrid = grids >> 4;
    // Tone word layout: bits 0-8 hold the train tone in 10 Hz units, 9-11 the tone mode, 12-13
    // duplex, 14 polarity and 15 the spare bit. Example: 0x1096 gives 150 * 10 = 1500 Hz, tone
    // mode 0 and duplex 1.
    uint32_t tone = readU16(image, address + kFieldToneWord);
    TrainTone = (tone & 0x1FF) * 10;
    ToneMode = (tone >> 9) & 0x7;
    Duplex = (tone >> 12) & 0x3;
    Polarity = (tone >> 14) & 0x1;
    // Code word layout: bits 0-6 hold the DTCS index, 7-12 the tone index and 13-15 the mode.
    uint32_t codes = readU16(image, address + kFieldCodeWord);
    DtcsIndex = codes & 0x7F;
    ToneIndex = (codes >> 7) & 0x3F;
    Mode = (codes >> 13) & 0x7;
    applyDestination();
}

void datCh::storeFields(int32_t address)
{
    cmcEeprom& image = *image_;
    // Grid classes are recomputed from frequency and offset on every store, so whatever
    // FrequencyGrid and OffsetGrid held before is replaced.
    GridClasses grids = GridClassesOf(Frequency, Offset);
    FrequencyGrid = grids.frequency;
    OffsetGrid = grids.offset;
    applyDestination();

    writeU32(image, address + kFieldFrequency, Frequency);
    writeU32(image, address + kFieldOffset, Offset);
    image.SetByte(address + kFieldSteps, uint8_t((FmStep & 0x0F) | (SsbStep & 0x0F) << 4));
    image.SetByte(address + kFieldGrids, uint8_t((FrequencyGrid & 0x0F) | (OffsetGrid & 0x0F) << 4));
    // Bit 7 of byte 11 is kept as the image holds it; shifting it left by 8 puts it back at bit 15
    // of the word.
    uint32_t spare = image.GetByte(address + kFieldToneWord + 1) & kSpare;
    uint32_t tone = ((TrainTone / 10) & 0x1FF) | (ToneMode & 0x7) << 9 | (Duplex & 0x3) << 12 |
                    (Polarity & 0x1) << 14 | spare << 8;
    writeU16(image, address + kFieldToneWord, tone);
    uint32_t codes = (DtcsIndex & 0x7F) | (ToneIndex & 0x3F) << 7 | (Mode & 0x7) << 13;
    writeU16(image, address + kFieldCodeWord, codes);
}

void datCh::loadTv(int32_t address)
{
    const cmcEeprom& image = *image_;
    Frequency = readU32(image, address);
    Mode = image.GetByte(address + kTvFieldMode);
    // Only two name bytes are read for TV; the rest of Name keeps the spaces Clear left there.
    Name[0] = image.GetByte(address + kTvFieldName);
    Name[1] = image.GetByte(address + kTvFieldName + 1);
    // Grid bytes are not read for TV records, so both classes are set to 0.
    FrequencyGrid = 0;
    OffsetGrid = 0;
}

void datCh::Load(int kind, int index)
{
    // Clear runs first, so a kind or index that fails the range check leaves a blank, not-in-use
    // record whose kind and index are still set.
    Clear();
    Kind = uint8_t(kind);
    Index = uint32_t(index);
    if (!inRange(kind, index))
        return;
    const cmcEeprom& image = *image_;
    const uint32_t item = uint32_t(index);

    switch (kind) {
    case KindChannel:
    case KindPreset:
    case KindBandDefault:
    case KindEdgeDefault: {
        // Band and edge defaults use the auto-write record size as their stride, not the channel
        // record size.
        int32_t address = kind == KindChannel   ? channelAddress(index)
                          : kind == KindPreset ? presetAddress(index)
                                               : kBandDefaults + index * kAutoWriteRecordSize;
        loadFields(address);
        // Presets have their own blank bits; channels and both default kinds read the channel
        // blank bits at their index (the band number for defaults).
        bool blank = readBit(image, kind == KindPreset ? kPresetBlankBits : kChannelBlankBits, item);
        SetInUse(!blank);
        if (kind == KindChannel) {
            // PSkip wins: with the PSkip bit set the value is 3, whatever the skip bit holds; with
            // only the skip bit set it is 1.
            Skip = readBit(image, kChannelPSkipBits, item) ? 3 : readBit(image, kChannelSkipBits, item) ? 1 : 0;
            Bank = image.GetByte(kBankSlots + index * 2);
            // A bank number at or past kBankCount means no bank, so the slot byte is ignored and
            // read as 0.
            Slot = Bank < kBankCount ? image.GetByte(kBankSlots + index * 2 + 1) : 0;
        } else if (kind == KindEdgeDefault) {
            // Edge defaults always load with Skip 1.
            Skip = 1;
        }
        // Band defaults take their names from the defaults image's channel of the band's number.
        int32_t name = (kind == KindPreset ? presetAddress(index) : channelAddress(index)) + kFieldName;
        for (int i = 0; i < kNameLength; ++i)
            Name[size_t(i)] = image.GetByte(name + i);
        break;
    }
    case KindAutoWrite:
        loadFields(autoWriteAddress(index));
        SetInUse(!readBit(image, kAutoWriteBlankBits, item));
        break;
    case KindTv:
        loadTv(tvAddress(index));
        SetInUse(!readBit(image, kTvBlankBits, item));
        Skip = readBit(image, kTvSkipBits, item) ? 1 : 0;
        break;
    case KindTvDefault:
        loadTv(kTvDefault);
        SetInUse(!readBit(image, kTvBlankBits, 0));
        break;
    default:
        break;
    }
}

void datCh::Store(int kind, int index)
{
    // Kind 0 means the record's own kind, as set by the last Load.
    if (kind == KindNone)
        kind = Kind;
    if (!inRange(kind, index))
        return;
    cmcEeprom& image = *image_;
    const uint32_t item = uint32_t(index);

    switch (kind) {
    case KindChannel:
    case KindPreset: {
        int32_t address = kind == KindChannel ? channelAddress(index) : presetAddress(index);
        int32_t blankBits = kind == KindChannel ? kChannelBlankBits : kPresetBlankBits;
        // These resets happen before the bank bytes and the name are written below, so the image
        // gets no bank, slot 255 and spaces for a blank row.
        if (!InUse()) {
            Bank = kNoBank;
            Slot = 255;
            Name.fill(' ');
        }
        writeBit(image, blankBits, item, !InUse());
        if (kind == KindChannel) {
            // Bit 0 of Skip goes to the skip array and bit 1 to the PSkip array, so the value 3
            // sets both.
            writeBit(image, kChannelSkipBits, item, Skip & 1);
            writeBit(image, kChannelPSkipBits, item, Skip & 2);
            if (Bank >= kBankCount)
                Slot = 0;
            // Values past a byte are written as 255 rather than cut to their low byte.
            image.SetByte(kBankSlots + index * 2, uint8_t(std::min<uint32_t>(Bank, kNoBank)));
            image.SetByte(kBankSlots + index * 2 + 1, uint8_t(std::min<uint32_t>(Slot, 255)));
        }
        // storeFields also recomputes the grid classes and drops non-Japanese codes; the name is
        // written after the head, at byte 14.
        storeFields(address);
        for (int i = 0; i < kNameLength; ++i)
            image.SetByte(address + kFieldName + i, Name[size_t(i)]);
        break;
    }
    case KindAutoWrite:
        writeBit(image, kAutoWriteBlankBits, item, !InUse());
        storeFields(autoWriteAddress(index));
        break;
    case KindTv: {
        int32_t address = tvAddress(index);
        // TV records do not go through storeFields: only frequency, the blank and skip bits, the
        // mode and two name bytes are written.
        writeU32(image, address, Frequency);
        writeBit(image, kTvBlankBits, item, !InUse());
        writeBit(image, kTvSkipBits, item, Skip & 1);
        image.SetByte(address + kTvFieldMode, uint8_t(Mode));
        image.SetByte(address + kTvFieldName, Name[0]);
        image.SetByte(address + kTvFieldName + 1, Name[1]);
        break;
    }
    default:
        break;
    }
}

void datCh::Commit()
{
    // The reload shows what the image kept after packing: fields cut to their bit widths,
    // recomputed grid classes and dropped destination codes.
    int kind = Kind;
    int index = int(Index);
    Store(kind, index);
    Load(kind, index);
}

void datCh::TakeBandDefault(cmcEeprom& defaults, uint32_t newFrequency)
{
    // The source record is bound to the defaults image, so the band defaults come from it and not
    // from the document.
    datCh source(defaults, destination_);
    int band = BandIndex(newFrequency, destination_);
    // TV rows take the single TV default. Presets and memory channels below kMemoryChannelCount
    // take their band default, and other channels take the edge default. Any other kind is left
    // unchanged.
    if (Kind == KindTv)
        source.Load(KindTvDefault, 0);
    else if (Kind == KindPreset || (Kind == KindChannel && Index < uint32_t(kMemoryChannelCount)))
        source.Load(KindBandDefault, band);
    else if (Kind == KindChannel)
        source.Load(KindEdgeDefault, band);
    else
        return;
    // Bank and slot are saved around AssignFields, which would otherwise overwrite them with the
    // default record's values.
    uint32_t bank = Bank;
    uint32_t slot = Slot;
    AssignFields(source);
    Bank = bank;
    Slot = slot;
}
