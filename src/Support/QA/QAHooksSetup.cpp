#include "Support/QA/QAHooks.h"

#include <QtGlobal>

#include <charconv>

namespace corvane::QAHooks {

std::optional<long long> integer(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    if (bytes.isEmpty() || QString::fromLatin1(bytes) != text)
        return std::nullopt;
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    if (*begin == '+') {
        ++begin;
        if (begin == end || *begin == '-')
            return std::nullopt;
    }
    long long value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

int setupPageToOpen() {
    const auto n = integer(qEnvironmentVariable("CORVANE_TEST_SETUP_PAGE"));
    if (!n || *n < 2)
        return 0;
    return *n >= 4 ? 3 : int(*n - 1);
}

std::optional<NotificationRowStatus> forcedNotificationStatus() {
    const QString value = qEnvironmentVariable("CORVANE_TEST_NOTIFICATION_STATUS");
    if (value == QLatin1String("ask"))
        return NotificationRowStatus::canAsk;
    if (value == QLatin1String("on"))
        return NotificationRowStatus::on;
    if (value == QLatin1String("off"))
        return NotificationRowStatus::off;
    return std::nullopt;
}

std::optional<double> setupCheckAfter() {
    static const auto value = numberVariable("CORVANE_TEST_SETUP_CHECK_AFTER");
    return value;
}

std::optional<QString> demoPhase() {
    static const auto value = qEnvironmentVariableIsSet("CORVANE_TEST_DEMO_PHASE")
                                  ? std::optional<QString>(qEnvironmentVariable("CORVANE_TEST_DEMO_PHASE"))
                                  : std::nullopt;
    return value;
}

bool pretendsACallIsInProgress() {
    static const bool value = qEnvironmentVariable("CORVANE_TEST_CALL_IN_PROGRESS") == QLatin1String("1");
    return value;
}

} // namespace corvane::QAHooks
