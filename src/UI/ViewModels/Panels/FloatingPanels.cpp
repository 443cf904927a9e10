#include "UI/ViewModels/Panels/FloatingPanels.h"

#include "Support/Foundation/Log.h"
#include "UI/ViewModels/Panels/PanelPlacement.h"

#include <cmath>
#include <limits>

namespace corvane {

namespace {
constexpr double edgeMargin = 16;
const QRectF noScreenArea(0, 0, 1440, 900);

FloatingPanels::QAScreenSource& qaSource() {
    static FloatingPanels::QAScreenSource source;
    return source;
}

QRectF grown(const QRectF& rect, double by) {
    return rect.adjusted(-by, -by, by, by);
}
} // namespace

FloatingPanels& FloatingPanels::shared() {
    static FloatingPanels* const registry = new FloatingPanels;
    return *registry;
}

QRectF FloatingPanels::placedAboveOccupants(QRectF rect, std::optional<Occupant> ignoring, double gap) const {
    std::vector<QRectF> candidates;
    for (const auto& [occupant, frame] : occupantFrames)
        if (occupant != ignoring)
            candidates.push_back(frame);
    for (std::size_t pass = 0; pass < candidates.size(); ++pass) {
        const QRectF area = grown(rect, gap);
        std::optional<double> highest;
        for (const QRectF& frame : candidates)
            if (area.intersects(frame))
                highest = std::max(highest.value_or(frame.y() + frame.height()), frame.y() + frame.height());
        if (!highest)
            break;
        rect.moveTop(*highest + gap);
    }
    return rect;
}

QPointF FloatingPanels::origin(QSizeF size, const ScreenSet& screens) {
    const ScreenSet::Screen* screen = nullptr;
    if (screens.qaScreen && *screens.qaScreen < screens.screens.size())
        screen = &screens.screens[*screens.qaScreen];
    for (std::size_t i = 0; !screen && i < screens.screens.size(); ++i) {
        const QRectF& frame = screens.screens[i].frame;
        // The pointer on the far edge belongs to the next screen, as with Qt's own screenAt().
        const QPointF& p = screens.pointer;
        if (p.x() >= frame.x() && p.x() < frame.x() + frame.width() && p.y() >= frame.y() &&
            p.y() < frame.y() + frame.height())
            screen = &screens.screens[i];
    }
    if (!screen)
        screen = screens.primaryScreen();
    const QRectF area = screen ? screen->visible : noScreenArea;
    const QRectF proposed(area.x() + area.width() - size.width() - edgeMargin, area.y() + edgeMargin,
                          size.width(), size.height());
    return PanelPlacement::clamped(proposed, area, edgeMargin).topLeft();
}

QPointF FloatingPanels::origin(QSizeF size) {
    return origin(size, screens());
}

QRectF FloatingPanels::keptOnScreen(const QRectF& rect, double margin, const ScreenSet& screens) {
    const ScreenSet::Screen* screen = nullptr;
    for (const auto& candidate : screens.screens)
        if (candidate.visible.intersects(rect)) {
            screen = &candidate;
            break;
        }
    if (!screen)
        screen = screens.primaryScreen();
    if (!screen)
        return rect;
    return PanelPlacement::clamped(rect, screen->visible, margin);
}

QRectF FloatingPanels::keptOnScreen(const QRectF& rect, double margin) {
    return keptOnScreen(rect, margin, screens());
}

long long FloatingPanels::wholeNumber(double value) {
    if (!std::isfinite(value))
        return 0;
    // 2^63 is the first double beyond the range; the largest double below it converts exactly.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit)
        return std::numeric_limits<long long>::max();
    if (value < -limit)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(value);
}

FloatingPanels::LogLine FloatingPanels::presentationLine(const QRectF& rect, const QString& name,
                                                         const ScreenSet& screens) {
    bool fully = rect.width() > 0 && rect.height() > 0;
    if (fully) {
        fully = false;
        for (const auto& screen : screens.screens)
            if (screen.visible.contains(rect))
                fully = true;
    }
    const QString message = QStringLiteral("%1 panel at x=%2 y=%3 %4x%5 fullyVisible=%6")
                                .arg(name)
                                .arg(wholeNumber(rect.x()))
                                .arg(wholeNumber(rect.y()))
                                .arg(wholeNumber(rect.width()))
                                .arg(wholeNumber(rect.height()))
                                .arg(fully ? QStringLiteral("true") : QStringLiteral("false"));
    return {fully ? QStringLiteral("INFO") : QStringLiteral("ERROR"), message};
}

FloatingPanels::LogLine FloatingPanels::logPresentation(const QRectF& rect, const QString& name) {
    LogLine line = presentationLine(rect, name, screens());
    Log::write(line.level, line.message);
    return line;
}

void FloatingPanels::setQAScreen(QAScreenSource source) {
    qaSource() = std::move(source);
}

ScreenSet FloatingPanels::screens() {
    QScreen* qa = nullptr;
    if (qaSource())
        qa = qaSource()().value_or(nullptr);
    return ScreenSet::current(qa);
}

} // namespace corvane
