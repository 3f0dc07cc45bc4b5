/*
 * Resets the packed offset before handing a read or write to the base driver, so each operation
 * packs its ranges from the image start; a busy driver refuses without touching the offset.
 */
#include "clone/indCloneDrv.h"

bool indCloneDrv::StartRead(const cmcCloneRange* ranges, cmcCloneCallback callback, void* context)
{
    if (IsBusy())
        return false;
    packedOffset_ = 0;
    return cmcCloneDrv::StartRead(ranges, callback, context);
}

bool indCloneDrv::StartWrite(const cmcEeprom& image, const cmcCloneRange* ranges, cmcCloneCallback callback,
                             void* context)
{
    if (IsBusy())
        return false;
    packedOffset_ = 0;
    return cmcCloneDrv::StartWrite(image, ranges, callback, context);
}
