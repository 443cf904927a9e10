#pragma once

#include "UI/Design/TextWeight.h"

#include <QFont>

#include <optional>

namespace corvane::Design {

// Design points are device-independent pixels. r, the ratio of the desktop's default text size
// in pixels to 13, makes the body role the desktop's own text size while every role keeps its
// ratio to it; 1 when the desktop font is unknown.
double fontRatio();
// Tests fix r (usually at 1); none measures the desktop again.
void overrideFontRatio(std::optional<double> ratio);

// The application font (the desktop's family) at a fractional pixel size and a weight.
QFont font(double pixelSize, TextWeight weight);
// The size of a font in device-independent pixels.
double pixelSize(const QFont& font);

} // namespace corvane::Design
