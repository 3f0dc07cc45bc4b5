#pragma once

#include "platform/TextCodec.h"
#include "text/cmcGTex.h"

namespace testsupport {

// Installs a text store over the English (or Japanese) overlay as the global store while it
// lives, with the matching text encoding.
class ScopedTexts {
public:
    enum class Language { English, Japanese };

    explicit ScopedTexts(Language language = Language::English)
    {
        bool japanese = language == Language::Japanese;
        platform::setTextEncoding(japanese ? platform::TextEncoding::ShiftJis : platform::TextEncoding::Windows1252);
        store_.AttachOverlay(japanese ? kOverlayJapanese : kOverlayEnglish);
        help_.AttachOverlay(kOverlayHelp);
        SetGTex(&store_);
        SetHelpGTex(&help_);
    }
    ~ScopedTexts()
    {
        SetGTex(nullptr);
        SetHelpGTex(nullptr);
        platform::setTextEncoding(platform::TextEncoding::Windows1252);
    }
    ScopedTexts(const ScopedTexts&) = delete;
    ScopedTexts& operator=(const ScopedTexts&) = delete;

    cmcGTex& Store() { return store_; }

private:
    cmcGTex store_;
    cmcHelpGTex help_;
};

} // namespace testsupport
