/*
 * Records what the print code draws into per-page vectors so that tests can inspect it afterwards.
 * The class is both the print device and, privately, its own canvas, since Canvas returns the
 * object itself. Every drawing call therefore lands in the last entry of pages. BeginDocument and
 * NewPage each append a page, while EndDocument only records that it ran and whether it was
 * cancelled. When keep is set, the destructor copies the recorded results into that device.
 */
#pragma once

#include "markup/cmcPrintDevice.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace printtest {

// A page device that keeps what is drawn on each page. Text measures as the headless canvas
// does: a character 0.6 and a line 1.25 of the font's pixel height.
class PaperDevice final : public cmcPrintDevice, private cmcCanvas {
public:
    struct Text {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        std::string text;
        uint32_t colour = 0;
    };
    struct Fill {
        cmcRect rect;
        uint32_t colour = 0;
    };
    struct Page {
        std::vector<Text> texts;
        std::vector<Fill> fills;
        // Counts Polygon calls; the shapes themselves are not kept.
        int polygons = 0;

        // Returns the first text that matches exactly, or null; the pointer stays valid only until
        // texts grows.
        [[nodiscard]] const Text* Find(const std::string& text) const
        {
            for (const Text& t : texts)
                if (t.text == text)
                    return &t;
            return nullptr;
        }
        [[nodiscard]] bool Has(const std::string& text) const { return Find(text) != nullptr; }
        [[nodiscard]] bool HasFill(const cmcRect& rect, uint32_t colour) const
        {
            for (const Fill& f : fills)
                if (f.rect == rect && f.colour == colour)
                    return true;
            return false;
        }
        // The rectangle is half-open, so rect {0,0,10,10} holds (9,9) but not (10,0).
        [[nodiscard]] bool HasFillAt(int32_t x, int32_t y, uint32_t colour) const
        {
            for (const Fill& f : fills)
                if (f.colour == colour && x >= f.rect.left && x < f.rect.right && y >= f.rect.top && y < f.rect.bottom)
                    return true;
            return false;
        }
    };

    PaperDevice(int32_t width, int32_t height, int32_t dpi) : width_(width), height_(height), dpi_(dpi) {}
    // Hands what was printed on to whoever outlives the device.
    ~PaperDevice() override
    {
        if (keep)
            *keep = *this;
    }
    PaperDevice(const PaperDevice&) = delete;
    // Copies only the recorded results, not page size, dpi, font state or keep, so handing results
    // on through keep never chains further.
    PaperDevice& operator=(const PaperDevice& other)
    {
        pages = other.pages, newPages = other.newPages, ended = other.ended, endedCancelled = other.endedCancelled;
        return *this;
    }

    [[nodiscard]] int32_t PageWidth() const override { return width_; }
    [[nodiscard]] int32_t PageHeight() const override { return height_; }
    // For the device and its canvas alike.
    [[nodiscard]] int32_t PixelsPerInchY() const override { return dpi_; }
    [[nodiscard]] cmcCanvas& Canvas() override { return *this; }
    bool BeginDocument() override
    {
        pages.emplace_back();
        return true;
    }
    void NewPage() override
    {
        ++newPages;
        pages.emplace_back();
    }
    bool EndDocument(bool cancelled) override
    {
        ended = true;
        endedCancelled = cancelled;
        return true;
    }

    std::vector<Page> pages;
    int newPages = 0;
    bool ended = false;
    bool endedCancelled = false;
    PaperDevice* keep = nullptr;

private:
    void SetClip(const cmcRect&) override {}
    void FillRect(const cmcRect& rect, uint32_t colour) override { page().fills.push_back(Fill{rect, colour}); }
    void SetFont(const cmcFont& font) override
    {
        // A negative font height counts by its magnitude, and zero becomes 1 so extents never
        // collapse to nothing.
        pixels_ = std::max<int32_t>(1, std::abs(font.height));
        colour_ = font.color;
    }
    void SetTextColour(uint32_t colour) override { colour_ = colour; }
    [[nodiscard]] cmcSize TextExtent(std::string_view text) override
    {
        return cmcSize{pixels_ * 6 / 10 * int32_t(text.size()), pixels_ * 5 / 4};
    }
    void TextOut(int32_t x, int32_t y, std::string_view text) override
    {
        // Stores the width measured at the current font, so tests can check right alignment as x +
        // width.
        page().texts.push_back(Text{x, y, TextExtent(text).width, std::string(text), colour_});
    }
    void DrawImage(const cmcImageList&, int32_t, int32_t, int32_t) override {}
    void Polygon(const int32_t*, int32_t, uint32_t, uint32_t) override { ++page().polygons; }

    // Drawing always goes to the newest page.
    Page& page()
    {
        if (pages.empty())
            pages.emplace_back(); // measuring before the document begins draws nowhere
        return pages.back();
    }

    int32_t width_;
    int32_t height_;
    int32_t dpi_;
    // Font pixel height used until SetFont is first called.
    int32_t pixels_ = 11;
    uint32_t colour_ = 0;
};

} // namespace printtest
