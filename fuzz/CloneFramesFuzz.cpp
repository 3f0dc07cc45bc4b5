// Fuzz target: the clone driver's frame receiver and DecodeDataFrame during a read. The first
// byte chooses how the bytes arrive (all at once or one per read), the range list, the address
// width and whether the harness gives data frames their right checksum (so that the fuzzer gets
// past it to the addresses and counts); the rest is what the receiver sends after the read
// request. The operation must end exactly once with one of the driver's codes, and a read that
// succeeds must have stored every byte it was asked for.
#include "fuzz/CloneFeed.h"
#include "fuzz/FuzzSupport.h"

#include "clone/indCloneDrv.h"

#include <string>

namespace {

struct Outcome {
    int calls = 0;
    int code = -1;
    std::vector<uint8_t> received;
    int32_t size = 0;
};

void done(void* context, cmcCloneResult* result)
{
    auto* outcome = static_cast<Outcome*>(context);
    ++outcome->calls;
    outcome->code = result->code;
    outcome->received.assign(result->received.Data(), result->received.Data() + result->received.Count());
    outcome->size = result->image.GetSize();
}

int hexValue(uint8_t c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; }

// Gives every data frame whose text is upper-case hex pairs its right checksum (the last pair).
void sealDataFrames(std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    for (size_t start = 0; start < bytes.size(); ++start) {
        if (bytes[start] != 0xFE || start + 4 >= bytes.size() || bytes[start + 1] != 0xEF ||
            bytes[start + 2] != 0xEE || bytes[start + 3] != 0xE4)
            continue;
        size_t end = start + 4;
        while (end < bytes.size() && bytes[end] != 0xFD && bytes[end] != 0xFE)
            ++end;
        size_t text = start + 4;
        size_t length = end - text;
        if (length < 4 || length % 2 != 0)
            continue;
        unsigned sum = 0;
        bool hex = true;
        for (size_t i = text; i + 2 < end; i += 2) {
            int high = hexValue(bytes[i]), low = hexValue(bytes[i + 1]);
            hex = hex && high >= 0 && low >= 0;
            sum += unsigned(high << 4 | low);
        }
        if (!hex)
            continue;
        unsigned check = (256 - sum % 256) % 256;
        bytes[end - 2] = uint8_t(digits[check >> 4]);
        bytes[end - 1] = uint8_t(digits[check & 0xF]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Setup();
    if (size < 1)
        return 0;
    uint8_t how = data[0];
    std::vector<uint8_t> answer(data + 1, data + size);
    if (how & 0x10)
        sealDataFrames(answer);

    // The program's read list, a small list of three ranges with one in voice memory, and one
    // range with 16-bit addresses.
    static const cmcCloneRange program[] = {{0x0000, 0x773F}, {1, 0}};
    static const cmcCloneRange several[] = {{0x0010, 0x004F}, {0x7800, 0x780F}, {0x10000000, 0x1000001F}, {1, 0}};
    static const cmcCloneRange narrow[] = {{0x0100, 0x013F}, {1, 0}};
    int list = (how >> 1) & 3;
    const cmcCloneRange* ranges = list == 1 ? several : list == 2 ? narrow : program;
    int32_t total = 0;
    for (const cmcCloneRange* r = ranges; r->first <= r->last; ++r)
        total += r->last - r->first + 1;

    Outcome outcome;
    {
        indCloneDrv driver(std::make_unique<fuzzsupport::FeedDevice>(std::move(answer), 0xE2, (how & 1) != 0));
        fuzzsupport::ConfigureAsManager(driver);
        if (list == 2)
            driver.SetAddress32(false);
        if (how & 0x20)
            driver.SetImageSize(total - 8); // a caller that asks for more than the image holds
        else
            driver.SetImageSize(total);
        if (!driver.StartRead(ranges, &done, &outcome))
            fuzzsupport::Fail("the read did not start");
        // The time-outs end every operation; the bound only keeps a broken driver from hanging.
        for (int ms = 0; ms < 60 * 60 * 1000 && driver.IsBusy(); ++ms)
            fuzzsupport::Advance(1);
        if (driver.IsBusy())
            fuzzsupport::Fail("the read never ended");
    }

    if (outcome.calls != 1)
        fuzzsupport::Fail("the completion was called " + std::to_string(outcome.calls) + " times");
    switch (outcome.code) {
    case cmcCloneDrv::CodeOk: {
        if (how & 0x20)
            fuzzsupport::Fail("a read into a too small image succeeded");
        for (int32_t i = 0; i < outcome.size; ++i)
            if (size_t(i / 8) >= outcome.received.size() || !(outcome.received[size_t(i / 8)] & (1u << (i % 8))))
                fuzzsupport::Fail("a successful read lacks byte " + std::to_string(i));
        break;
    }
    case cmcCloneDrv::CodeNoAnswer:
    case cmcCloneDrv::CodeIllegalData:
    case cmcCloneDrv::CodeCounter:
    case cmcCloneDrv::CodeMissing:
    case cmcCloneDrv::CodeOverflow:
        break;
    default:
        fuzzsupport::Fail("a read ended with code " + std::to_string(outcome.code));
    }
    return 0;
}
