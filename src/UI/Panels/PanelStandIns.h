#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace corvane {

// Stand-in panel contents for the panels demo and the view tests, until the real notice, prompt and
// pill arrive: a card with a title and one button, and the pill's row with a stop button.
QWidget* standInCard(const QString& title, const QString& button, std::function<void()> clicked);
QWidget* standInPill(const QString& label, std::function<void()> stopped);

} // namespace corvane
