#pragma once

#include <QSize>

class QWidget;

namespace corvane {

// A panel content's natural size: its size hint's width rounded up, and its height for that width
// where its height depends on its width.
QSize measuredSize(const QWidget* content);

} // namespace corvane
