#pragma once

#include <QString>

#include <memory>

namespace corvane {

class ScreenReaderStatus;
class TimerScheduler;

// Sentences for the running screen reader to speak, with nothing shown on screen and the keyboard
// focus left where it is.
class ScreenReaderSpeech {
public:
    // Assertive may interrupt what the reader is saying; polite waits where the reader can wait.
    enum class Urgency { polite, assertive };

    virtual ~ScreenReaderSpeech() = default;
    virtual void speak(const QString& sentence, Urgency urgency) = 0;

    // The session's: on Linux over the accessibility bus, on the application's own accessibility
    // connection. Does nothing while the status says no screen reader runs.
    static std::unique_ptr<ScreenReaderSpeech> session(const ScreenReaderStatus& status,
                                                       TimerScheduler& timers);
};

} // namespace corvane
