#include "Platform/SystemLog.h"

#include <mutex>
#include <syslog.h>

namespace corvane::SystemLog {

namespace {
std::mutex sinkMutex;
Sink& customSink() {
    static Sink sink;
    return sink;
}
} // namespace

void write(const QString& level, const QString& message) {
    {
        std::lock_guard lock(sinkMutex);
        if (customSink()) {
            customSink()(level, message);
            return;
        }
    }
    static std::once_flag opened;
    std::call_once(opened, [] { openlog("corvane", LOG_PID, LOG_USER); });
    const int priority = level == QLatin1String("ERROR") ? LOG_ERR : LOG_NOTICE;
    const QByteArray text = (level + QLatin1Char(' ') + message).toUtf8();
    syslog(priority, "%s", text.constData());
}

void setSink(Sink sink) {
    std::lock_guard lock(sinkMutex);
    customSink() = std::move(sink);
}

} // namespace corvane::SystemLog
