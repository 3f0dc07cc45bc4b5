#pragma once

#include "markup/cmcCanvas.h"

#include <QIcon>
#include <QList>
#include <QPixmap>

// A list of icons drawn at one size, as the sheet's mark pictures.
class QtImageList final : public cmcImageList {
public:
    explicit QtImageList(QList<QIcon> icons, int size = 16) : icons_(std::move(icons)), size_(size) {}

    [[nodiscard]] int32_t Width() const override { return size_; }
    [[nodiscard]] int32_t Height() const override { return size_; }
    [[nodiscard]] QPixmap Picture(int32_t index) const
    {
        return index >= 0 && index < icons_.size() ? icons_[index].pixmap(size_, size_) : QPixmap();
    }

private:
    QList<QIcon> icons_;
    int size_;
};
