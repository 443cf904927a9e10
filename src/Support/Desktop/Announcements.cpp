#include "Support/Desktop/Announcements.h"

#include "Support/Foundation/Log.h"

#include <mutex>

namespace corvane::Announcements {

namespace {
std::mutex mutex;
Output& output() {
    static Output installed;
    return installed;
}
} // namespace

void setOutput(Output replacement) {
    std::lock_guard lock(mutex);
    output() = std::move(replacement);
}

void post(const QString& text, int priority, QObject* from) {
    Output speak;
    {
        std::lock_guard lock(mutex);
        speak = output();
    }
    if (speak)
        speak(text, priority, from);
    Log::info(QStringLiteral("announced at ") +
              (priority == highPriority ? QStringLiteral("high") : QStringLiteral("low")) +
              QStringLiteral(" priority: ") + Log::value(text));
}

} // namespace corvane::Announcements
