#include "UI/MenuBar/MenuBarGlyphs.h"

#include "UI/Design/Contrast.h"
#include "UI/Design/SymbolRenderer.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace corvane::MenuBarGlyphs {

namespace {

QPainterPath polygon(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

// The shapes, built once: the horns run from their narrow end at the head to the wide bell.
struct Shapes {
    QPainterPath horns;
    QPainterPath head;
    QPainterPath eyes;
    QPainterPath base;

    Shapes() {
        horns = polygon({{6.6, 5.2}, {7.9, 4.2}, {4.6, 0.6}, {1.6, 2.8}});
        horns.addPath(polygon({{13.4, 5.2}, {12.1, 4.2}, {15.4, 0.6}, {18.4, 2.8}}));
        head.addRoundedRect(QRectF(4.6, 4.6, 10.8, 7.0), 2.2, 2.2);
        eyes.addEllipse(QRectF(6.9, 6.9, 2.2, 2.2));
        eyes.addEllipse(QRectF(10.9, 6.9, 2.2, 2.2));
        base = polygon({{7.2, 12.4}, {12.8, 12.4}, {12.3, 15.8}, {7.7, 15.8}});
    }
};

const Shapes& shapes() {
    static const Shapes built;
    return built;
}

QImage blank(int side, double devicePixelRatio) {
    const int pixels = qMax(1, qRound(side * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

QImage head(bool headIsFilled, int side, double devicePixelRatio, const QColor& color) {
    QImage image = blank(side, devicePixelRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = side / unitWidth;
    painter.translate(0, (side - unitHeight * scale) / 2);
    painter.scale(scale, scale);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);

    const Shapes& s = shapes();
    painter.drawPath(s.horns);
    if (headIsFilled) {
        painter.drawPath(s.head);
        // The eyes erase the head, leaving holes.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
    } else {
        painter.strokePath(s.head, QPen(color, 1.5));
    }
    painter.drawPath(s.eyes);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawPath(s.base);
    return image;
}

QImage trayImage(MenuBarGlyph glyph, int side, double devicePixelRatio, const QColor& color) {
    switch (glyph) {
    case MenuBarGlyph::listening:
        return head(false, side, devicePixelRatio, color);
    case MenuBarGlyph::callInProgress:
        return head(true, side, devicePixelRatio, color);
    case MenuBarGlyph::starting:
        return Design::renderSymbol(QStringLiteral("record.circle"), side, devicePixelRatio, color);
    case MenuBarGlyph::recording:
        return Design::renderSymbol(QStringLiteral("record.circle.fill"), side, devicePixelRatio, color);
    case MenuBarGlyph::attention:
        return Design::renderSymbol(QStringLiteral("waveform.badge.exclamationmark"), side, devicePixelRatio,
                                    color);
    case MenuBarGlyph::recordingWithFault:
        break;
    }
    // A tray shows one image: the recording mark, shrunk to the left, with the badge beside it.
    QImage image = blank(side, devicePixelRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double mark = side * 0.72;
    Design::paintSymbol(painter, QRectF(0, (side - mark) / 2, mark, mark),
                        QStringLiteral("record.circle.fill"), color);
    const double badge = side * 0.5;
    Design::paintSymbol(painter, QRectF(side - badge, (side - badge) / 2, badge, badge),
                        QStringLiteral("exclamationmark"), color);
    return image;
}

QColor halo(const QColor& color) {
    return Design::relativeLuminance(color) > 0.18 ? QColor(0, 0, 0, 200) : QColor(255, 255, 255, 220);
}

QImage withHalo(const QImage& glyph, const QColor& halo) {
    QImage shape = glyph;
    {
        QPainter painter(&shape);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(QPointF(), QSizeF(shape.size()) / shape.devicePixelRatio()), halo);
    }
    QImage result = blank(qRound(glyph.width() / glyph.devicePixelRatio()), glyph.devicePixelRatio());
    QPainter painter(&result);
    for (const int dx : {-1, 0, 1})
        for (const int dy : {-1, 0, 1})
            if (dx || dy)
                painter.drawImage(QPointF(dx, dy) / glyph.devicePixelRatio(), shape);
    painter.drawImage(QPointF(), glyph);
    return result;
}

QIcon trayIcon(MenuBarGlyph glyph, const QColor& color) {
    QIcon icon;
    for (const int side : {16, 22, 24, 32})
        for (const double ratio : {1.0, 2.0})
            icon.addPixmap(QPixmap::fromImage(withHalo(trayImage(glyph, side, ratio, color), halo(color))));
    return icon;
}

} // namespace corvane::MenuBarGlyphs
