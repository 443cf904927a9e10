#include "UI/Design/ControlSize.h"

namespace corvane {

QString rawValue(ControlSize size) {
    switch (size) {
    case ControlSize::mini:
        return QStringLiteral("mini");
    case ControlSize::small:
        return QStringLiteral("small");
    case ControlSize::regular:
        return QStringLiteral("regular");
    case ControlSize::large:
        return QStringLiteral("large");
    case ControlSize::extraLarge:
        return QStringLiteral("extraLarge");
    }
    return QStringLiteral("regular");
}

const ControlMetrics& metrics(ControlSize size) {
    // Mini and small controls label in the secondary line, the others in body text.
    static const ControlMetrics table[] = {
        {16, 10, 3, TextRole::secondaryLine}, {20, 16, 4, TextRole::secondaryLine},
        {24, 20, 5, TextRole::body},          {30, 28, 6, TextRole::body},
        {38, 36, 8, TextRole::body},
    };
    return table[static_cast<int>(size)];
}

} // namespace corvane
