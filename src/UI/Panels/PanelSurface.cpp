#include "UI/Panels/PanelSurface.h"

#include "UI/Design/HierarchicalStyle.h"
#include "UI/Panels/PanelMeasure.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace corvane {

namespace {
// Drawn over the content, so the edge stays in front of whatever the content paints.
class SurfaceEdge : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override {
        if (PanelSurface::insideCard(event->region(), rect()))
            return;
        const DisplayOptions options = DisplayOptions::current();
        const double width = PanelSurface::edgeWidth(options);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by half the stroke, so the stroke never leaves the card.
        const QRectF inner = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        QPainterPath path;
        path.addRoundedRect(inner, PanelSurface::cornerRadius - width / 2,
                            PanelSurface::cornerRadius - width / 2);
        painter.setPen(QPen(PanelSurface::edgeColor(palette(), options), width));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
};
} // namespace

PanelSurface::PanelSurface(QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content), edge_(new SurfaceEdge(this)) {
    if (content_)
        content_->setParent(this);
    edge_->setAttribute(Qt::WA_TransparentForMouseEvents);
    edge_->raise();
    placeContent();
}

void PanelSurface::setTranslucent(bool translucent) {
    translucent_ = translucent;
    update();
}

QSize PanelSurface::sizeHint() const {
    return content_ ? measuredSize(content_) : QSize();
}

QPixmap PanelSurface::snapshot() {
    const qreal ratio = devicePixelRatioF();
    QPixmap picture(size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    // Without the window background that grab() would paint into the corners.
    render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

QPainterPath PanelSurface::cardPath(const QRectF& rect) {
    QPainterPath path;
    path.addRoundedRect(rect, cornerRadius, cornerRadius);
    return path;
}

bool PanelSurface::insideCard(const QRegion& dirty, const QRect& card) {
    // The edge is at most 1.5 px wide; a pixel more for its antialiasing.
    const QRect inner = card.adjusted(2, 2, -2, -2);
    const int corner = static_cast<int>(std::ceil(cornerRadius)) + 1;
    const QRect corners[] = {
        QRect(card.topLeft(), QSize(corner, corner)),
        QRect(card.topRight() - QPoint(corner - 1, 0), QSize(corner, corner)),
        QRect(card.bottomLeft() - QPoint(0, corner - 1), QSize(corner, corner)),
        QRect(card.bottomRight() - QPoint(corner - 1, corner - 1), QSize(corner, corner))};
    if (dirty.isEmpty())
        return false;
    for (const QRect& part : dirty) {
        if (!inner.contains(part))
            return false;
        for (const QRect& round : corners)
            if (round.intersects(part))
                return false;
    }
    return true;
}

double PanelSurface::edgeWidth(const DisplayOptions& options) {
    return options.increasesContrast ? 1.5 : 1.0;
}

QColor PanelSurface::background(const QPalette& palette, const DisplayOptions& options, bool translucent) {
    QColor color = palette.color(QPalette::Active, QPalette::Window);
    if (translucent && !options.reducesTransparency)
        color.setAlphaF(float(translucentAlpha));
    return color;
}

QColor PanelSurface::edgeColor(const QPalette& palette, const DisplayOptions& options) {
    return color(palette,
                 options.increasesContrast ? HierarchicalStyle::tertiary : HierarchicalStyle::quaternary);
}

void PanelSurface::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QColor fill = background(palette(), DisplayOptions::current(), translucent_);
    if (insideCard(event->region(), rect())) {
        for (const QRect& part : event->region())
            painter.fillRect(part, fill);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(cardPath(rect()));
}

void PanelSurface::resizeEvent(QResizeEvent*) {
    placeContent();
}

bool PanelSurface::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest)
        placeContent();
    return QWidget::event(event);
}

void PanelSurface::placeContent() {
    edge_->setGeometry(rect());
    edge_->raise();
    if (!content_)
        return;
    // The content keeps its ideal size, in the bottom-right corner.
    const QSize ideal = measuredSize(content_);
    content_->setGeometry(QRect(QPoint(width() - ideal.width(), height() - ideal.height()), ideal));
    // Rounded corners for content that fills its own background.
    if (content_->autoFillBackground()) {
        const QPainterPath card = cardPath(QRectF(rect())).translated(-content_->pos());
        content_->setMask(QRegion(card.toFillPolygon().toPolygon()));
    }
}

} // namespace corvane
