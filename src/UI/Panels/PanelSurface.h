#pragma once

#include "UI/Design/DisplayOptions.h"

#include <QColor>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

class QPainter;

namespace corvane {

// The card every floating panel sits on: the content at its ideal size in the bottom-right corner
// of whatever area it gets, a rounded rectangle of radius 18 behind it in the window colour
// (translucent where a compositor shows what lies behind and transparency is not reduced), and a
// separator-coloured edge inside the card, 1.5 px under increased contrast. It reads the display
// options at paint time, so a change repaints it without a new panel.
class PanelSurface : public QWidget {
    Q_OBJECT

public:
    static constexpr double cornerRadius = 18;
    // The opacity of the background where the window may be translucent.
    static constexpr double translucentAlpha = 0.92;

    explicit PanelSurface(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    // Whether the window shows what lies behind it (set by the panel window).
    void setTranslucent(bool translucent);
    bool isTranslucent() const { return translucent_; }

    QSize sizeHint() const override;
    // A picture of the card and its content, transparent outside the card.
    QPixmap snapshot();

    static QPainterPath cardPath(const QRectF& rect);
    // Whether every part of a repaint lies clear of the card's edge and rounded corners, where
    // the card is plain fill: a meter that moves inside a panel need not draw the whole card.
    static bool insideCard(const QRegion& dirty, const QRect& card);
    static double edgeWidth(const DisplayOptions& options);
    // Always the active colour group: the card looks the same while another application is in front.
    static QColor background(const QPalette& palette, const DisplayOptions& options, bool translucent);
    static QColor edgeColor(const QPalette& palette, const DisplayOptions& options);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void placeContent();

    QWidget* content_;
    QWidget* edge_;
    bool translucent_ = false;
};

} // namespace corvane
