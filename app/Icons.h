#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>

// The program's 16 x 16 icons, drawn in code so they stay crisp and match each other.
// The order of each list is part of the data contract: tree and toolbar definitions refer to
// icons by their position.
namespace icons {

enum class Id {
    BarCom1, BarCom2, BarCom3, BarCom4, BarFileOpen, TreeRig, TreeFolder, TreeNote1, TreeNote2,
    TreeWarnError, TreeWarnWarning, BarFileNew, BarFileSave, BarCloneInfo, BarCloneRead, BarCloneWrite,
    BarPen, BarFill, BarSlider, BarRecRead, BarRecWrite,
};

[[nodiscard]] QIcon icon(Id id);
[[nodiscard]] QList<QIcon> treeList();
[[nodiscard]] QList<QIcon> toolbarList();
// Initial Setup's picture, 77 x 43: a computer and the receiver joined by the cloning cable.
[[nodiscard]] QPixmap setupPicture();

} // namespace icons
