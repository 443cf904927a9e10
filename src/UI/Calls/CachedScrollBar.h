#pragma once

#include <QPixmap>
#include <QScrollBar>

namespace corvane {

// A scroll bar that keeps what does not move as the list scrolls (the groove) in a picture and
// draws only the slider, the page areas and the small arrow buttons anew. A long list scrolled a
// page at a time repaints its scroll bar on every step, and a style's groove gradient over the
// full height costs as much as several rows. While the pointer is over the bar, or the style
// fades its bars in and out, it paints exactly as a plain scroll bar does.
class CachedScrollBar : public QScrollBar {
    Q_OBJECT

public:
    explicit CachedScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap still_;
    QString stillKey_;
};

} // namespace corvane
