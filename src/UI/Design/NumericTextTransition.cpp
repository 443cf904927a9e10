#include "UI/Design/NumericTextTransition.h"

#include "UI/Design/ClockText.h"
#include "UI/Design/DisplayOptions.h"
#include "UI/Panels/TransitionPlayer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvane {

namespace ClockText = Design::ClockText;

namespace {
const QByteArray channel = QByteArrayLiteral("numericText");

// Where each character of a text stands on its line, and how wide the line is.
struct Laid {
    std::vector<double> x;
    double width = 0;
};

// Digits in even cells, as Design::ClockText draws them.
Laid layClock(const QString& text, const QFont& font) {
    return {ClockText::positions(text, font), ClockText::width(text, font)};
}

Laid layLine(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font);
    Laid laid;
    for (qsizetype i = 0; i < text.size(); ++i)
        laid.x.push_back(metrics.horizontalAdvance(text.left(i)));
    laid.width = metrics.horizontalAdvance(text);
    return laid;
}

double originOf(const QRectF& rect, double width, Qt::Alignment alignment) {
    if (alignment & Qt::AlignRight)
        return rect.right() - width;
    if (alignment & Qt::AlignHCenter)
        return rect.center().x() - width / 2;
    return rect.left();
}

void paintRoll(QPainter& painter, const QRectF& rect, const QString& from, const QString& to,
               const QFont& font, Qt::Alignment alignment, double progress,
               Laid (*lay)(const QString&, const QFont&)) {
    const QFontMetricsF metrics(font);
    const Laid laidTo = lay(to, font);
    const Laid laidFrom = lay(from, font);
    const double baseline = rect.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    const double toLeft = originOf(rect, laidTo.width, alignment);
    const double fromLeft = originOf(rect, laidFrom.width, alignment);
    const bool rolling = progress < 1 && !from.isEmpty();
    // The same length: only the characters that differ roll; otherwise the whole text does.
    const bool sameLength = from.size() == to.size();
    const auto changed = [&](qsizetype i) { return !sameLength || from[i] != to[i]; };
    const double travel = metrics.ascent();
    const double opacity = painter.opacity();
    painter.save();
    painter.setFont(font);
    painter.setClipRect(rect, Qt::IntersectClip);
    for (qsizetype i = 0; i < to.size(); ++i) {
        const bool moves = rolling && changed(i);
        painter.setOpacity(opacity * (moves ? std::clamp(progress, 0.0, 1.0) : 1.0));
        const double lift = moves ? travel * (1 - progress) : 0;
        painter.drawText(QPointF(toLeft + laidTo.x[size_t(i)], baseline + lift), QString(to[i]));
    }
    if (rolling) {
        painter.setOpacity(opacity * std::clamp(1 - progress, 0.0, 1.0));
        for (qsizetype i = 0; i < from.size(); ++i)
            if (changed(i))
                painter.drawText(QPointF(fromLeft + laidFrom.x[size_t(i)], baseline - travel * progress),
                                 QString(from[i]));
    }
    painter.restore();
}
} // namespace

NumericTextTransition::NumericTextTransition(QWidget* owner) : owner_(owner) {}

void NumericTextTransition::change(const QString& from, const QString& to) {
    TransitionPlayer& player = TransitionPlayer::shared();
    const auto roll = Motion::numericTransition(DisplayOptions::current().reducesMotion);
    if (from == to)
        return;
    if (!roll || from.isEmpty()) {
        player.stop(owner_, channel);
        from_.clear();
        progress_ = 1;
        return;
    }
    from_ = from;
    drawnStep_ = -1;
    QPointer<QWidget> owner(owner_);
    // Half-pixel steps of the rise; a spring spends much of its settling time closer than that.
    const double steps = std::max(8.0, 2 * QFontMetricsF(owner_->font()).ascent());
    player.run(
        owner_, channel, MotionTiming::of(*roll),
        [this, owner, steps](double t) {
            if (!owner)
                return;
            progress_ = t;
            const long step = std::lround(t * steps);
            if (step == drawnStep_)
                return;
            drawnStep_ = step;
            owner->update();
        },
        [this, owner] {
            if (!owner)
                return;
            from_.clear();
            progress_ = 1;
            owner->update();
        });
}

bool NumericTextTransition::isRolling() const {
    return progress_ < 1 && !from_.isEmpty();
}

void NumericTextTransition::paintClock(QPainter& painter, const QRectF& rect, const QString& text,
                                       const QFont& font, Qt::Alignment alignment) const {
    paintRoll(painter, rect, isRolling() ? from_ : QString(), text, font, alignment, progress_, layClock);
}

void NumericTextTransition::paintLine(QPainter& painter, const QRectF& rect, const QString& text,
                                      const QFont& font, Qt::Alignment alignment) const {
    paintRoll(painter, rect, isRolling() ? from_ : QString(), text, font, alignment, progress_, layLine);
}

} // namespace corvane
