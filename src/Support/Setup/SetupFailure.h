#pragma once

#include "Support/Foundation/RawValue.h"

#include <QJsonObject>
#include <QString>

namespace corvane {

// Why a setup run (checks, model download, login) did not finish.
struct SetupFailure {
    enum class Kind { noSpace, offline, corrupted, other };

    Kind kind = Kind::other;
    QString message;

    // From the tool's "error" event: an unknown or missing kind is `other`, a missing message is
    // "Setup could not finish.".
    static SetupFailure fromEvent(const QJsonObject& event);

    bool operator==(const SetupFailure&) const = default;
};

QString rawValue(SetupFailure::Kind kind);
template <> std::optional<SetupFailure::Kind> fromRaw<SetupFailure::Kind>(const QString& raw);

} // namespace corvane
