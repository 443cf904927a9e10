#include "Platform/SleepMonitor.h"

namespace corvane {

QString SleepMonitor::eventName(Event event) {
    return event == Event::willSleep ? QStringLiteral("PrepareForSleep(true)")
                                     : QStringLiteral("PrepareForSleep(false)");
}

void SleepMonitor::post(Event event) {
    if (event == Event::willSleep)
        emit willSleep();
    else
        emit didWake();
}

} // namespace corvane
