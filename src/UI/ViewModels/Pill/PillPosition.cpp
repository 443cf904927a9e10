#include "UI/ViewModels/Pill/PillPosition.h"

#include "Support/Foundation/DecimalText.h"

#include <QList>
#include <QLocale>

#include <cmath>

namespace corvane::PillPosition {

QString key(const std::optional<QString>& screenName) {
    const QString name = screenName && !screenName->isEmpty() ? *screenName : QStringLiteral("default");
    return QStringLiteral("pillPosition.") + name;
}

QString format(QPointF point) {
    return shortestDecimal(point.x()) + u',' + shortestDecimal(point.y());
}

std::optional<QPointF> parse(const QString& text) {
    QList<double> numbers;
    for (const QString& piece : text.split(u',', Qt::SkipEmptyParts)) {
        if (piece.trimmed() != piece)
            continue;
        bool ok = false;
        const double value = piece.toDouble(&ok);
        if (ok)
            numbers << value;
        else if (std::isinf(value))
            numbers << value; // too large to hold: a number all the same, and not a usable one
    }
    // A position that is not finite would place the panel nowhere.
    if (numbers.size() != 2 || !std::isfinite(numbers[0]) || !std::isfinite(numbers[1]))
        return std::nullopt;
    return QPointF(numbers[0], numbers[1]);
}

} // namespace corvane::PillPosition
