#include "shell/indMain.h"

#include "cells/NameRules.h"
#include "image/CloneMap.h"
#include "image/data/DestinationTables.h"
#include "shell/Globals.h"
#include "shell/cmcEvMan.h"
#include "shell/indEnviron.h"

#include <cstring>

namespace {
constexpr uint8_t kItemCaptionEvent = 43;

void fill(cmcEeprom& image, int32_t first, int32_t last, uint8_t value)
{
    for (int32_t a = first; a <= last; ++a)
        image.SetByte(a, value);
}

template <size_t N>
void put(cmcEeprom& image, int32_t address, const std::array<uint8_t, N>& bytes, size_t count = N)
{
    image.Write(address, bytes.data(), int32_t(count));
}
} // namespace

indMain::indMain() : cuiMain(kImageSize) { InitConstants(); }

indMain::~indMain() = default;

void indMain::InitConstants()
{
    MapLastAddress = kMapLastAddress;
    ModelCode = kModelCode;
    ModelSubCode = kModelSubCode;
}

void indMain::BuildNewDocument(cmcEeprom& image) { BuildNewDocumentImage(image, Environ().Destination); }

void indMain::BuildNewDocumentImage(cmcEeprom& image, int destination)
{
    namespace d = imagedata;
    int v = destination >= 0 && destination < 16 ? destination : 0;
    if (image.GetSize() < int32_t(kRequiredImageSize))
        image.SetSize(int32_t(kRequiredImageSize));

    fill(image, 0, int32_t(kMapLastAddress), 0);
    for (int32_t bank = 0; bank < kBankCount; ++bank)
        fill(image, 32768 + 200 * bank, 32768 + 200 * bank + 199, 0xFF);
    put(image, d::kBandDefaultAddress, d::BandDefaults(v), d::kBandDefaultImageBytes);
    put(image, d::kMemoryDefaultAddress, d::MemoryDefaults(v));
    put(image, d::kScanEdgeAddress, d::ScanEdgeDefaults(v), d::kScanEdgeImageBytes);
    put(image, d::kTvDefaultAddress, d::TvDefaultRecord());
    for (int32_t k = 0; k < 1050; ++k) {
        image.SetByte(27031 + 2 * k, 0xFF);
        image.SetByte(27032 + 2 * k, 0);
    }
    put(image, d::kChannelFlagAddress, d::ChannelFlagDefaults(v));
    fill(image, 26786, 27030, 0xFF);
    put(image, d::kBlock29131Address, d::Block29131Defaults(v));
    fill(image, 29343, 29344, 0);
    fill(image, 29345, 29440, 0xFF);
    fill(image, 29441, 29648, ' ');
    fill(image, clonemap::kCommentAddress, clonemap::kCommentAddress + clonemap::kCommentLength - 1, ' ');
    put(image, d::kCommonSettingsAddress, d::BandDefaults(v));
    put(image, d::kFixedBlock30254Address, d::FixedBlock30254());
    image.Write(clonemap::kFormatTagAddress, reinterpret_cast<const uint8_t*>(clonemap::kFormatTag.data()),
                int32_t(clonemap::kFormatTag.size()));
}

void indMain::OnEvent(const cmcEvent& event)
{
    cuiMain::OnEvent(event);
    if (event.id == EvImageReplaced)
        for (int bank = 0; bank < kBankCount; ++bank)
            EvMan().Queue(kItemCaptionEvent, 0, kFirstBankItem + bank, BankCaption(CurrentImage(), bank));
}
