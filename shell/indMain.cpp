#include "shell/indMain.h"

indMain::indMain() : cuiMain(kImageSize)
{
    MapLastAddress = kMapLastAddress;
    ModelCode = kModelCode;
    ModelSubCode = kModelSubCode;
}

indMain::~indMain() = default;
