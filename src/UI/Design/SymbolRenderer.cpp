#include "UI/Design/SymbolRenderer.h"

#include "Support/Foundation/Log.h"
#include "UI/Design/SymbolNames.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QSvgRenderer>

#include <cmath>
#include <memory>

namespace corvane::Design {

namespace {
QSvgRenderer* loaded(const QString& name) {
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    static QSet<QString> reported;
    if (const auto found = renderers.constFind(name); found != renderers.constEnd())
        return found->get();
    auto renderer = std::make_shared<QSvgRenderer>();
    if (!QFile::exists(symbolFile(name)) || !renderer->load(symbolFile(name)) || !renderer->isValid()) {
        renderer.reset();
        if (!reported.contains(name)) {
            reported.insert(name);
            Log::error(QStringLiteral("symbol ") + name + QStringLiteral(" is not in the icon set"));
        }
    }
    renderers.insert(name, renderer);
    return renderer.get();
}

// Where an element of the file lies in a square of the given side (our files carry no
// transforms).
QRectF placed(const QSvgRenderer& renderer, const QString& id, double side) {
    const QRectF box = renderer.viewBoxF();
    const QRectF bounds = renderer.boundsOnElement(id);
    const double sx = side / box.width(), sy = side / box.height();
    return QRectF((bounds.x() - box.x()) * sx, (bounds.y() - box.y()) * sy, bounds.width() * sx,
                  bounds.height() * sy);
}

// One layer (or the whole file) tinted: rendered for its shape, then filled in its colour.
QImage layer(QSvgRenderer& renderer, const QString& id, double side, double ratio, const QColor& color) {
    const int pixels = std::max(1, static_cast<int>(std::ceil(side * ratio)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (id.isEmpty())
        renderer.render(&painter, QRectF(0, 0, side, side));
    else
        renderer.render(&painter, id, placed(renderer, id, side));
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(0, 0, side, side), color);
    return image;
}

QHash<QString, QImage>& cache() {
    static QHash<QString, QImage> images;
    if (images.size() > 512)
        images.clear();
    return images;
}

QString key(const QString& name, double side, double ratio, const QColor& first, const QColor& second = {}) {
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(name)
        .arg(side)
        .arg(ratio)
        .arg(first.rgba(), 0, 16)
        .arg(second.rgba(), 0, 16);
}

QRectF square(const QRectF& rect) {
    const double side = std::min(rect.width(), rect.height());
    return QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
}
} // namespace

QString symbolFile(const QString& name) {
    return QStringLiteral(":/corvane/icons/") + name + QStringLiteral(".svg");
}

bool hasSymbol(const QString& name) {
    return QFile::exists(symbolFile(name));
}

QImage renderSymbol(const QString& name, double side, double ratio, const QColor& color) {
    if (side <= 0)
        return {};
    const QString cacheKey = key(name, side, ratio, color);
    if (const auto found = cache().constFind(cacheKey); found != cache().constEnd())
        return *found;
    QSvgRenderer* renderer = loaded(name);
    if (!renderer)
        return {};
    const bool layered = name == attentionSymbolName;
    QImage image = layer(*renderer, layered ? QStringLiteral("triangle") : QString(), side, ratio, color);
    cache().insert(cacheKey, image);
    return image;
}

QImage renderAttentionMark(double side, double ratio, const QColor& mark, const QColor& triangle) {
    if (side <= 0)
        return {};
    const QString cacheKey = key(attentionSymbolName, side, ratio, mark, triangle);
    if (const auto found = cache().constFind(cacheKey); found != cache().constEnd())
        return *found;
    QSvgRenderer* renderer = loaded(attentionSymbolName);
    if (!renderer)
        return {};
    QImage image = layer(*renderer, QStringLiteral("triangle"), side, ratio, triangle);
    const QImage markLayer = layer(*renderer, QStringLiteral("mark"), side, ratio, mark);
    {
        QPainter painter(&image);
        painter.drawImage(QPointF(0, 0), markLayer);
    }
    cache().insert(cacheKey, image);
    return image;
}

void paintSymbol(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color) {
    const QRectF target = square(rect);
    const QImage image = renderSymbol(name, target.width(), painter.device()->devicePixelRatioF(), color);
    if (!image.isNull())
        painter.drawImage(target, image);
}

void paintAttentionMark(QPainter& painter, const QRectF& rect, const QColor& mark, const QColor& triangle) {
    const QRectF target = square(rect);
    const QImage image =
        renderAttentionMark(target.width(), painter.device()->devicePixelRatioF(), mark, triangle);
    if (!image.isNull())
        painter.drawImage(target, image);
}

QIcon menuIcon(const QString& name, const QPalette& palette) {
    QIcon icon;
    for (const double ratio : {1.0, 2.0})
        icon.addPixmap(
            QPixmap::fromImage(renderSymbol(name, 16, ratio, palette.color(QPalette::WindowText))));
    return icon;
}

} // namespace corvane::Design
