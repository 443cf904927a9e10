#include "Support/QA/QAHooks.h"

#include <QtGlobal>

#include <charconv>
#include <cmath>

namespace corvane::QAHooks {

std::optional<double> number(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    if (bytes.isEmpty() || QString::fromLatin1(bytes) != text)
        return std::nullopt;
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    bool negative = false;
    if (*begin == '+' || *begin == '-') {
        negative = *begin == '-';
        ++begin;
    }
    if (begin == end || *begin == '+' || *begin == '-')
        return std::nullopt;
    auto format = std::chars_format::general;
    if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
        begin += 2;
        format = std::chars_format::hex;
    }
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value, format);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<double> numberVariable(const char* name) {
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return number(qEnvironmentVariable(name));
}

std::optional<double> verifyCallAudioAfter() {
    static const auto value = numberVariable("CORVANE_TEST_VERIFY_AFTER");
    return value;
}

std::optional<double> recordingLimit() {
    static const auto value = numberVariable("CORVANE_TEST_RECORDING_LIMIT");
    return value;
}

std::optional<double> savedHoldSeconds() {
    static const auto value = numberVariable("CORVANE_TEST_SAVED_SECONDS");
    return value;
}

std::optional<double> forcedPanelHeight() {
    static const auto value = numberVariable("CORVANE_TEST_PANEL_HEIGHT");
    return value;
}

bool treatsSystemAudioAsUnconfirmed() {
    static const bool value =
        qEnvironmentVariable("CORVANE_TEST_SYSTEM_AUDIO_PROOF") == QLatin1String("unconfirmed");
    return value;
}

bool skipsRecovery() {
    static const bool value = qEnvironmentVariable("CORVANE_TEST_SKIP_RECOVERY") == QLatin1String("1");
    return value;
}

bool highlightsRows() {
    static const bool value = qEnvironmentVariable("CORVANE_TEST_HIGHLIGHT_ROWS") == QLatin1String("1");
    return value;
}

bool highlightsButtons() {
    static const bool value = qEnvironmentVariable("CORVANE_TEST_HIGHLIGHT_BUTTONS") == QLatin1String("1");
    return value;
}

bool usesSessionNotifications() {
    return qEnvironmentVariable("CORVANE_TEST_NOTIFICATIONS") == QLatin1String("session");
}

bool showsTips() {
    static const bool value = qEnvironmentVariable("CORVANE_TEST_TIPS") == QLatin1String("1");
    return value;
}

std::optional<LoginItemState> forcedLoginItemState() {
    const QString value = qEnvironmentVariable("CORVANE_TEST_LOGIN_ITEM");
    if (value == QLatin1String("on"))
        return LoginItemState::on;
    if (value == QLatin1String("off"))
        return LoginItemState::off;
    if (value == QLatin1String("requires-approval"))
        return LoginItemState::waitingForApproval;
    return std::nullopt;
}

} // namespace corvane::QAHooks
