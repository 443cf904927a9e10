#pragma once

#include "UI/Design/TextRole.h"

#include <QString>

#include <array>

namespace corvane {

// The size class of a control. Qt has none, so each size has one table of metrics that the
// shared buttons and progress indicators use. A view never fixes a control size: it gives a base
// (scaledControls) and the text scale steps it.
enum class ControlSize { mini, small, regular, large, extraLarge };

inline constexpr std::array<ControlSize, 5> allControlSizes{
    ControlSize::mini, ControlSize::small, ControlSize::regular, ControlSize::large, ControlSize::extraLarge};

QString rawValue(ControlSize size);

// In design points (device-independent pixels).
struct ControlMetrics {
    double minimumHeight;
    double progressDiameter; // a spinning indicator
    double barThickness;     // a bar indicator
    TextRole label;          // the role of the control's own text
};

const ControlMetrics& metrics(ControlSize size);

} // namespace corvane
