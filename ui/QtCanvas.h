#pragma once

#include "markup/cmcCanvas.h"

#include <QFont>
#include <QPalette>

class QPainter;
class QPaintDevice;

// The sheet's surface over a QPainter (screen or printer). Without a painter it only measures
// text, on the given device or the screen.
class QtCanvas final : public cmcCanvas {
public:
    QtCanvas(QPainter* painter, QPaintDevice* device, QPalette palette);

    void SetClip(const cmcRect& rect) override;
    void FillRect(const cmcRect& rect, uint32_t colour) override;
    void SetFont(const cmcFont& font) override;
    void SetTextColour(uint32_t colour) override;
    [[nodiscard]] cmcSize TextExtent(std::string_view text) override;
    void TextOut(int32_t x, int32_t y, std::string_view text) override;
    void DrawImage(const cmcImageList& list, int32_t index, int32_t x, int32_t y) override;
    void Polygon(const int32_t* points, int32_t count, uint32_t pen, uint32_t fill) override;
    [[nodiscard]] int32_t PixelsPerInchY() const override;

    void SetPainter(QPainter* painter) { painter_ = painter; }
    [[nodiscard]] const QFont& Font() const { return font_; }

private:
    QPainter* painter_;
    QPaintDevice* device_;
    QPalette palette_;
    QFont font_;
    cmcFont lastFont_;
    bool hasFont_ = false;
    uint32_t textColour_ = 0x80000008;
};
