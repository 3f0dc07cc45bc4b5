#pragma once

#include "shell/cmcFileDialogs.h"

// The hourglass while a file is read or written; nothing without the form's dialogs.
class BusyCursor {
public:
    explicit BusyCursor(cmcFileDialogs* dialogs) : dialogs_(dialogs)
    {
        if (dialogs_)
            dialogs_->SetBusy(true);
    }
    ~BusyCursor()
    {
        if (dialogs_)
            dialogs_->SetBusy(false);
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    cmcFileDialogs* dialogs_;
};
