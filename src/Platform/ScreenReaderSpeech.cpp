#include "Platform/ScreenReaderSpeech.h"

#include "Platform/Linux/AtspiScreenReaderSpeech.h"

namespace corvane {

std::unique_ptr<ScreenReaderSpeech> ScreenReaderSpeech::session(const ScreenReaderStatus& status,
                                                                TimerScheduler& timers) {
    return std::make_unique<AtspiScreenReaderSpeech>(status, timers);
}

} // namespace corvane
