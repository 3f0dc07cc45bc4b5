#pragma once

#include "clone/cmcCloneDrv.h"

#include <cstdint>

// The receiver's clone driver: reads and writes several address ranges in one operation,
// packed back to back in the result image in list order.
class indCloneDrv : public cmcCloneDrv {
public:
    using cmcCloneDrv::cmcCloneDrv;

protected:
    // Every read and write starts at the first range's place in the packed image.
    void Begin() override { packedOffset_ = 0; }
    [[nodiscard]] int64_t RangeBase() const override { return packedOffset_; }
    void RangeFinished(int64_t length) override { packedOffset_ += length; }

private:
    int64_t packedOffset_ = 0;
};
