#include "UI/Design/TextWeight.h"

namespace corvane {

QString rawValue(TextWeight weight) {
    switch (weight) {
    case TextWeight::regular:
        return QStringLiteral("regular");
    case TextWeight::medium:
        return QStringLiteral("medium");
    case TextWeight::semibold:
        return QStringLiteral("semibold");
    case TextWeight::bold:
        return QStringLiteral("bold");
    }
    return QStringLiteral("regular");
}

QFont::Weight qtWeight(TextWeight weight) {
    switch (weight) {
    case TextWeight::regular:
        return QFont::Normal;
    case TextWeight::medium:
        return QFont::Medium;
    case TextWeight::semibold:
        return QFont::DemiBold;
    case TextWeight::bold:
        return QFont::Bold;
    }
    return QFont::Normal;
}

} // namespace corvane
