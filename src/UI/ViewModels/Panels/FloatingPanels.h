#pragma once

#include "UI/ViewModels/Panels/ScreenSet.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <map>
#include <optional>

class QScreen;

namespace corvane {

// The placement rules every floating panel shares, in panel coordinates (ScreenSet): where a new
// panel goes, how a panel stays on a screen, how panels avoid one another, and the placement log.
// Content frames throughout: the card itself, without the window's band. Main thread only.
class FloatingPanels {
public:
    enum class Occupant { pill, compactNotice };

    // The one registry of the process, made on first use and never destroyed.
    static FloatingPanels& shared();

    // The frames the owners record: the pill's, the collapsed notice card's.
    std::map<Occupant, QRectF> occupantFrames;
    // Installed by the notice panel; the pill calls it after it moved, animated except while the
    // user drags it (the notices then follow the drag as it goes).
    std::function<void(bool animated)> repositionNotice;

    // Lifted (y only) above every recorded occupant but ignoring that it meets within gap.
    QRectF placedAboveOccupants(QRectF rect, std::optional<Occupant> ignoring, double gap) const;

    // 16 px from the bottom-right of the QA display, else of the screen under the pointer, else of
    // the primary screen, else of the 1440 × 900 rectangle at the origin.
    static QPointF origin(QSizeF size, const ScreenSet& screens);
    static QPointF origin(QSizeF size);
    // Clamped into the first screen whose work area meets it, else the primary screen's; unchanged
    // without any screen. The QA display plays no part.
    static QRectF keptOnScreen(const QRectF& rect, double margin, const ScreenSet& screens);
    static QRectF keptOnScreen(const QRectF& rect, double margin);

    struct LogLine {
        QString level;
        QString message;
    };
    // "<name> panel at x=… y=… W×H fullyVisible=…", at ERROR when not wholly inside a work area.
    static LogLine presentationLine(const QRectF& rect, const QString& name, const ScreenSet& screens);
    // Writes that line to the log and returns it.
    static LogLine logPresentation(const QRectF& rect, const QString& name);

    // The test harness's display choice; empty (no choice) by default.
    using QAScreenSource = std::function<std::optional<QScreen*>()>;
    static void setQAScreen(QAScreenSource source);
    // ScreenSet::current with the QA display the seam names.
    static ScreenSet screens();

    // A panel-coordinate number as the log writes it: truncated toward zero, 0 when not finite.
    static long long wholeNumber(double value);
};

} // namespace corvane
