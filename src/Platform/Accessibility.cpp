#include "Platform/Accessibility.h"

namespace corvane {

QString describe(AccessibilityError error) {
    switch (error) {
    case AccessibilityError::failed:
        return QStringLiteral("the request failed");
    case AccessibilityError::timedOut:
        return QStringLiteral("no answer in time");
    case AccessibilityError::noValue:
        return QStringLiteral("no such attribute");
    case AccessibilityError::notAvailable:
        return QStringLiteral("not available on this system");
    }
    return {};
}

} // namespace corvane
