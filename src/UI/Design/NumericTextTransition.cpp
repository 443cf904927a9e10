#include "UI/Design/NumericTextTransition.h"

#include "UI/Design/ClockText.h"
#include "UI/Design/DisplayOptions.h"
#include "UI/Panels/TransitionPlayer.h"

#include <QFontMetricsF>
#include <QPaintEngine>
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

// A character's cell on the line, the line's height, with room for a glyph that reaches past
// its advance.
QRectF cellOf(const Laid& laid, double left, qsizetype i, const QRectF& line) {
    const double right = size_t(i) + 1 < laid.x.size() ? laid.x[size_t(i) + 1] : laid.width;
    const double overhang = line.height() / 4;
    return QRectF(left + laid.x[size_t(i)] - overhang, line.top(), right - laid.x[size_t(i)] + 2 * overhang,
                  line.height());
}

// What this paint may change, in the painter's coordinates; null when it may change anything.
QRectF exposedArea(QPainter& painter) {
    const QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->systemClip().isEmpty())
        return {};
    bool invertible = false;
    const QTransform toLogical = painter.deviceTransform().inverted(&invertible);
    return invertible ? toLogical.mapRect(QRectF(engine->systemClip().boundingRect())) : QRectF();
}

double originOf(const QRectF& rect, double width, Qt::Alignment alignment) {
    if (alignment & Qt::AlignRight)
        return rect.right() - width;
    if (alignment & Qt::AlignHCenter)
        return rect.center().x() - width / 2;
    return rect.left();
}

} // namespace

NumericTextTransition::NumericTextTransition(QWidget* owner) : owner_(owner) {}

const QStaticText& NumericTextTransition::glyph(QChar character, const QFont& font) const {
    if (font != glyphFont_) {
        glyphs_.clear();
        glyphFont_ = font;
    }
    auto found = glyphs_.find(character);
    if (found == glyphs_.end()) {
        QStaticText laid{QString(character)};
        laid.setTextFormat(Qt::PlainText);
        laid.setPerformanceHint(QStaticText::AggressiveCaching);
        laid.prepare(QTransform(), font);
        found = glyphs_.insert(character, laid);
    }
    return *found;
}

void NumericTextTransition::paintRoll(QPainter& painter, const QRectF& rect, const QString& to,
                                      const QFont& font, Qt::Alignment alignment, bool clock) const {
    const QString from = isRolling() ? from_ : QString();
    const double progress = progress_;
    const auto lay = clock ? layClock : layLine;
    const QFontMetricsF metrics(font);
    const Laid laidTo = lay(to, font);
    const Laid laidFrom = from.isEmpty() ? Laid{} : lay(from, font);
    // A glyph is placed by the top of its line: the baseline sits one ascent below it.
    const double top = rect.center().y() - (metrics.ascent() + metrics.descent()) / 2;
    const double toLeft = originOf(rect, laidTo.width, alignment);
    const double fromLeft = originOf(rect, laidFrom.width, alignment);
    const bool rolling = progress < 1 && !from.isEmpty();
    // The same length: only the characters that differ roll; otherwise the whole text does.
    const bool sameLength = from.size() == to.size();
    const auto changed = [&](qsizetype i) { return !sameLength || from[i] != to[i]; };
    const double travel = metrics.ascent();
    const double opacity = painter.opacity();
    QRectF moving;
    painter.save();
    painter.setFont(font);
    painter.setClipRect(rect, Qt::IntersectClip);
    // A frame repaints the moving cells alone: the characters outside them are not drawn.
    const QRectF exposed = exposedArea(painter);
    const auto shows = [&](const Laid& laid, double left, qsizetype i) {
        return exposed.isNull() || cellOf(laid, left, i, rect).intersects(exposed);
    };
    for (qsizetype i = 0; i < to.size(); ++i) {
        const bool moves = rolling && changed(i);
        if (moves)
            moving |= cellOf(laidTo, toLeft, i, rect);
        if (!shows(laidTo, toLeft, i))
            continue;
        painter.setOpacity(opacity * (moves ? std::clamp(progress, 0.0, 1.0) : 1.0));
        const double lift = moves ? travel * (1 - progress) : 0;
        painter.drawStaticText(QPointF(toLeft + laidTo.x[size_t(i)], top + lift), glyph(to[i], font));
    }
    if (rolling) {
        painter.setOpacity(opacity * std::clamp(1 - progress, 0.0, 1.0));
        for (qsizetype i = 0; i < from.size(); ++i) {
            if (!changed(i))
                continue;
            moving |= cellOf(laidFrom, fromLeft, i, rect);
            if (shows(laidFrom, fromLeft, i))
                painter.drawStaticText(QPointF(fromLeft + laidFrom.x[size_t(i)], top - travel * progress),
                                       glyph(from[i], font));
        }
    }
    moving_ = rolling ? painter.transform().mapRect(moving).toAlignedRect() & owner_->rect() : QRect();
    painter.restore();
}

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
    // A roll still running completes first, so that its end does not clear this one.
    player.stop(owner_, channel);
    from_ = from;
    drawnStep_ = -1;
    moving_ = QRect();
    QPointer<QWidget> owner(owner_);
    // Device-pixel steps of the rise: the frames between them would draw the same picture.
    MotionTiming timing = MotionTiming::of(*roll);
    timing.steps =
        std::max(4.0, std::round(QFontMetricsF(owner_->font()).ascent() * owner_->devicePixelRatioF()));
    // What moves, once it has been painted; the first frame repaints the whole owner.
    const auto repaint = [this, owner] {
        if (moving_.isEmpty())
            owner->update();
        else
            owner->update(moving_);
    };
    player.run(
        owner_, channel, timing,
        [this, owner, steps = timing.steps, repaint](double t) {
            if (!owner)
                return;
            progress_ = t;
            const long step = std::lround(t * steps);
            if (step == drawnStep_)
                return;
            drawnStep_ = step;
            repaint();
        },
        [this, owner, repaint] {
            if (!owner)
                return;
            repaint();
            from_.clear();
            progress_ = 1;
        });
}

bool NumericTextTransition::isRolling() const {
    return progress_ < 1 && !from_.isEmpty();
}

void NumericTextTransition::paintClock(QPainter& painter, const QRectF& rect, const QString& text,
                                       const QFont& font, Qt::Alignment alignment) const {
    paintRoll(painter, rect, text, font, alignment, true);
}

void NumericTextTransition::paintLine(QPainter& painter, const QRectF& rect, const QString& text,
                                      const QFont& font, Qt::Alignment alignment) const {
    paintRoll(painter, rect, text, font, alignment, false);
}

} // namespace corvane
