#include "Support/QAMode.h"

#include "Support/CorvanePaths.h"

#include <QProcessEnvironment>

namespace corvane::QAMode {

bool testVariablesAreSet() {
    static const bool set = [] {
        const auto names = QProcessEnvironment::systemEnvironment().keys();
        for (const auto& name : names) {
            if (name.startsWith(QLatin1String("CORVANE_TEST_")))
                return true;
        }
        return false;
    }();
    return set;
}

bool isActive() {
    static const bool active = testVariablesAreSet() || CorvanePaths::homeIsRelocated();
    return active;
}

} // namespace corvane::QAMode

namespace corvane::QAMode {

void place(QWindow*) {}

void announce() {}

} // namespace corvane::QAMode
