#pragma once

#include "clone/cmcCloneDrv.h"

// The receiver's clone driver: reads and writes several address ranges in one operation,
// packed back to back in the result image in list order.
class indCloneDrv : public cmcCloneDrv {
public:
    using cmcCloneDrv::cmcCloneDrv;

    bool StartRead(const cmcCloneRange* ranges, cmcCloneCallback callback, void* context) override;
    bool StartWrite(const cmcEeprom& image, const cmcCloneRange* ranges, cmcCloneCallback callback,
                    void* context) override;

protected:
    [[nodiscard]] int64_t RangeBase() const override { return packedOffset_; }
    void RangeFinished(int64_t length) override { packedOffset_ += length; }

private:
    int64_t packedOffset_ = 0;
};
