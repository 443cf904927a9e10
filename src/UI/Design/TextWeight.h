#pragma once

#include <QFont>
#include <QString>

namespace corvane {

enum class TextWeight { regular, medium, semibold, bold };

QString rawValue(TextWeight weight);
QFont::Weight qtWeight(TextWeight weight);

} // namespace corvane
