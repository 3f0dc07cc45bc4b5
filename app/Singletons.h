#pragma once

#include "cells/indActiveCell.h"
#include "base/Environ.h"
#include "base/cmcEvMan.h"
#include "base/indEnviron.h"
#include "shell/indMain.h"
#include "text/cmcGTex.h"

#include <memory>

// The five objects that live for the whole run, built in this order and destroyed in reverse.
// Each registers itself as the global of its kind while it lives.
class Singletons {
public:
    // The name of the instance lock, and of the socket a second copy reaches the first one by.
    static constexpr const char* kInstanceName = "Ferx Pelrun APP Exclusive Mutex";

    Singletons(std::vector<std::string> arguments, std::function<indEnviron::ScreenSize()> screenSize)
        : environ_(std::move(arguments), std::move(screenSize))
    {
    }

    [[nodiscard]] indEnviron& environ() { return environ_.object; }
    // The main object exists only in the first instance.
    void CreateMain() { main_ = std::make_unique<MainSlot>(); }
    void DestroyMain() { main_.reset(); }

private:
    struct EnvironSlot {
        indEnviron object;
        EnvironSlot(std::vector<std::string> arguments, std::function<indEnviron::ScreenSize()> screenSize)
            : object(kInstanceName, "Software\\Ferx\\Pelrun", std::move(arguments),
                     std::move(screenSize))
        {
            SetEnviron(&object);
        }
        ~EnvironSlot() { SetEnviron(nullptr); }
    };
    struct GTexSlot {
        cmcGTex object;
        GTexSlot() { SetGTex(&object); }
        ~GTexSlot() { SetGTex(nullptr); }
    };
    struct HelpSlot {
        cmcHelpGTex object;
        HelpSlot() { SetHelpGTex(&object); }
        ~HelpSlot() { SetHelpGTex(nullptr); }
    };
    struct EvManSlot {
        cmcEvMan object;
        EvManSlot() { SetEvMan(&object); }
        ~EvManSlot() { SetEvMan(nullptr); }
    };
    struct MainSlot {
        indMain object;
        MainSlot()
        {
            SetMain(&object);
            InstallProgramActiveCell(
                Environ(), [] { return Main().ReceiverComment(); },
                [](int track) { return Main().Voice().TrackName(track); });
        }
        ~MainSlot()
        {
            SetActiveCellFactory({});
            SetMain(nullptr);
        }
    };

    EnvironSlot environ_;
    GTexSlot gtex_;
    HelpSlot help_;
    EvManSlot evman_;
    std::unique_ptr<MainSlot> main_;
};
