#include "Support/App/SystemAudioProof.h"

#include "Support/App/AppPreferences.h"
#include "Support/QA/QAHooks.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace corvane {

namespace {

// 2001-01-01 00:00:00 UTC, the epoch of "observedAt".
constexpr double referenceEpoch = 978307200.0;

std::optional<QString> storedIdentity(const AppPreferences& preferences) {
    const auto stored = preferences.value(SystemAudioProof::evidenceKey);
    if (!stored)
        return std::nullopt;
    const auto document = QJsonDocument::fromJson(stored->toByteArray());
    const QJsonObject object = document.object();
    if (!document.isObject() || !object.value(QLatin1String("identity")).isString() ||
        !object.value(QLatin1String("observedAt")).isDouble())
        return std::nullopt;
    return object.value(QLatin1String("identity")).toString();
}

} // namespace

SystemAudioProof::SystemAudioProof(AppPreferences& preferences, std::optional<QString> identity)
    : preferences_(preferences), identity_(std::move(identity)) {
    hasHistoricalCapture_ =
        identity_ && !QAHooks::treatsSystemAudioAsUnconfirmed() && storedIdentity(preferences_) == identity_;
}

void SystemAudioProof::recordSuccessfulCapture(Date at) {
    if (hasHistoricalCapture_)
        return;
    hasHistoricalCapture_ = true;
    if (!identity_)
        return;
    const QJsonObject evidence{{QStringLiteral("identity"), *identity_},
                               {QStringLiteral("observedAt"), secondsSince1970(at) - referenceEpoch}};
    preferences_.setValue(evidenceKey, QJsonDocument(evidence).toJson(QJsonDocument::Compact));
}

} // namespace corvane
