#pragma once

#include "shell/cuiMain.h"

#include <algorithm>
#include <cstdint>

// The receiver's main object: the main window controller with the receiver's model constants.
class indMain : public cuiMain {
public:
    static constexpr size_t kImageSize = std::max<size_t>(36864, 38185);
    static constexpr uint32_t kMapLastAddress = 30527;
    static constexpr uint32_t kModelCode = 9881;
    static constexpr uint32_t kModelSubCode = 1;

    indMain();
    ~indMain() override;

    uint32_t MapLastAddress = 0;
    uint32_t ModelCode = 0;
    uint32_t ModelSubCode = 0;
};
