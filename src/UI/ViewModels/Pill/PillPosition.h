#pragma once

#include <QPointF>
#include <QString>

#include <optional>

namespace corvane::PillPosition {

// "pillPosition.<screen name>", or "pillPosition.default" without a named screen.
QString key(const std::optional<QString>& screenName);

// "x,y", each in the shortest form that reads back as the same number, whole numbers with ".0"
// ("1184.0,64.0", "1183.5,64.0").
QString format(QPointF point);

// The stored text's point: split at ",", empty pieces and pieces that are not a number (blanks
// included) dropped, a point only when exactly two numbers remain and both are finite.
std::optional<QPointF> parse(const QString& text);

} // namespace corvane::PillPosition
