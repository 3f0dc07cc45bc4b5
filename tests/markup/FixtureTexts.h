#pragma once

#include "platform/TextCodec.h"
#include "text/Overlay.h"
#include "text/cmcGTex.h"

#include <string>
#include <vector>

namespace markuptest {

// A small overlay of the test's own lines, installed as the global text store while it lives,
// with the given text encoding (Shift-JIS makes the parser double-byte aware).
class FixtureTexts {
public:
    explicit FixtureTexts(std::vector<std::string> lines,
                          platform::TextEncoding encoding = platform::TextEncoding::Windows1252)
        : lines_(std::move(lines))
    {
        for (const std::string& line : lines_)
            pointers_.push_back(line.c_str());
        overlay_ = Overlay{pointers_.data(), pointers_.size()};
        store_.AttachOverlay(overlay_);
        platform::setTextEncoding(encoding);
        SetGTex(&store_);
    }
    ~FixtureTexts()
    {
        SetGTex(nullptr);
        platform::setTextEncoding(platform::TextEncoding::Windows1252);
    }
    FixtureTexts(const FixtureTexts&) = delete;
    FixtureTexts& operator=(const FixtureTexts&) = delete;

    cmcGTex& Store() { return store_; }

private:
    std::vector<std::string> lines_;
    std::vector<const char*> pointers_;
    Overlay overlay_;
    cmcGTex store_;
};

} // namespace markuptest
