#pragma once

#include "MessageBox.h"

class QWidget;

namespace platform {

// Shows message boxes with QMessageBox, owned by the window that the owner function returns
// (the application window), converting overlay texts at the edge.
void installQtMessageBoxes(std::function<QWidget*()> owner);

} // namespace platform
