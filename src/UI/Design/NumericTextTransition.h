#pragma once

#include <QFont>
#include <QHash>
#include <QRect>
#include <QRectF>
#include <QStaticText>
#include <QString>

class QPainter;
class QWidget;

namespace corvane {

// The roll of a changed number (clocks, counters): the characters that changed move up and out
// while the new ones rise from below into their places, with Motion::state; the rest stands
// still. Under reduced motion, for the first text or in a hidden window the new text simply
// replaces the old. Its owner paints through it; a frame comes only when the roll has moved by a
// device pixel and repaints only the cells that move.
class NumericTextTransition {
public:
    explicit NumericTextTransition(QWidget* owner);

    // The owner now shows to; it showed from (empty: nothing yet).
    void change(const QString& from, const QString& to);
    bool isRolling() const;
    // How far the roll has come, 0…1 (1 at rest).
    double progress() const { return progress_; }
    const QString& previous() const { return from_; }

    // Paints text in clock digits (Design::ClockText) on one line in rect, rolling what changed.
    void paintClock(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                    Qt::Alignment alignment) const;
    // Paints a line of plain text in rect, rolling what changed.
    void paintLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                   Qt::Alignment alignment) const;

private:
    void paintRoll(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                   Qt::Alignment alignment, bool clock) const;
    const QStaticText& glyph(QChar character, const QFont& font) const;

    QWidget* owner_;
    QString from_;
    double progress_ = 1;
    // The roll's step last drawn: a frame that moves nothing by a pixel draws nothing.
    long drawnStep_ = -1;
    // Where the moving characters were last painted, in the owner's coordinates.
    mutable QRect moving_;
    // Each character laid out once for the font it was last drawn in: a frame shapes nothing.
    mutable QFont glyphFont_;
    mutable QHash<QChar, QStaticText> glyphs_;
};

} // namespace corvane
