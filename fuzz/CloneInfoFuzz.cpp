// Fuzz target: the receiver information exchange. The first byte chooses how the bytes arrive
// (all at once or one per read); the rest is what the receiver sends after the information
// request. The operation must end exactly once, and an answer the driver accepts must carry the
// words and bytes of the frame it came in.
#include "fuzz/CloneFeed.h"
#include "fuzz/FuzzSupport.h"

#include "clone/indCloneDrv.h"

#include <string>

namespace {

struct Outcome {
    int calls = 0;
    int code = -1;
    uint32_t id1 = 0;
    uint32_t id2 = 0;
    std::vector<uint8_t> info;
};

void done(void* context, cmcCloneResult* result)
{
    auto* outcome = static_cast<Outcome*>(context);
    ++outcome->calls;
    outcome->code = result->code;
    outcome->id1 = result->id1;
    outcome->id2 = result->id2;
    outcome->info.assign(result->info.Data(), result->info.Data() + result->info.Count());
}

bool decimalPairs(uint32_t word)
{
    for (int shift = 0; shift < 16; shift += 4)
        if (((word >> shift) & 0xF) > 9)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Setup();
    if (size < 1)
        return 0;
    std::vector<uint8_t> answer(data + 1, data + size);

    Outcome outcome;
    {
        indCloneDrv driver(std::make_unique<fuzzsupport::FeedDevice>(answer, 0xE0, (data[0] & 1) != 0));
        fuzzsupport::ConfigureAsManager(driver);
        if (!driver.StartInfo(&done, &outcome))
            fuzzsupport::Fail("the information request did not start");
        for (int ms = 0; ms < 60 * 60 * 1000 && driver.IsBusy(); ++ms)
            fuzzsupport::Advance(1);
        if (driver.IsBusy())
            fuzzsupport::Fail("the information request never ended");
    }

    if (outcome.calls != 1)
        fuzzsupport::Fail("the completion was called " + std::to_string(outcome.calls) + " times");
    if (outcome.code == cmcCloneDrv::CodeOk) {
        if (!decimalPairs(outcome.id1) || !decimalPairs(outcome.id2))
            fuzzsupport::Fail("accepted identification words that are not decimal digit pairs");
        if (outcome.info.size() + 8 > answer.size())
            fuzzsupport::Fail("more information bytes than were sent");
    } else if (outcome.code != cmcCloneDrv::CodeNoAnswer && outcome.code != cmcCloneDrv::CodeIllegalData) {
        fuzzsupport::Fail("the information request ended with code " + std::to_string(outcome.code));
    }
    return 0;
}
