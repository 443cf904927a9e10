#pragma once

#include "Platform/DisplayList.h"

#include <QPoint>
#include <QRect>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace corvane::QAMode {

// Whether this instance runs under the test harness: any CORVANE_TEST_* variable is set, or else
// the home is relocated. Decided once per process.
bool isActive();

// Whether any environment variable's name begins with CORVANE_TEST_ (decided once).
bool testVariablesAreSet();

// The rules behind QA mode's desktop side (QAModeWindows), as values.

// CORVANE_TEST_WINDOW_SIZE: split at a lowercase "x", empty pieces dropped, pieces that are no
// number (the QA number rule) dropped; exactly two numbers give width and height.
std::optional<QSizeF> requestedSize(const QString& text);

// The QA display: the first whose name contains wanted (any case) when wanted is not empty, else
// (with an ERROR naming the choices when nothing matched) the smallest display the pointer is not
// on, the first of equal ones. None without displays.
std::optional<std::size_t> chooseScreen(const std::vector<Display>& displays, std::optional<QPoint> pointer,
                                        const QString& wanted);

// "(x, y, w, h)", each number in its shortest exact form with ".0" on whole numbers.
QString frameText(const QRectF& frame);

// The announcement's line; display none: "the only display".
QString announcement(bool testVariablesAreSet, const QString& defaultHome,
                     const std::optional<QString>& display);

// What the focus sentinel does about one activation.
struct SentinelDecision {
    bool handsFocusBack = false;
    QString reason; // why the focus stays, when it stays
    bool operator==(const SentinelDecision&) const = default;
};
SentinelDecision decideActivation(bool ownerKnown, bool applicationIsActive, bool causedByInput);

} // namespace corvane::QAMode
