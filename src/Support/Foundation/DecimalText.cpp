#include "Support/Foundation/DecimalText.h"

#include <QLocale>

#include <cmath>

namespace corvane {

QString shortestDecimal(double value) {
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && !text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace corvane
