#include "Support/QA/TranscriptDrill.h"

#include "Support/Foundation/DecimalText.h"

namespace corvane {

namespace {

QString flag(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QString TranscriptDrill::description() const {
    return QStringLiteral("seek=") + (seek ? shortestDecimal(*seek) : QStringLiteral("none")) +
           QStringLiteral(" play=") + flag(play) + QStringLiteral(" hover=") +
           (hover ? QString::number(*hover) : QStringLiteral("none")) + QStringLiteral(" stopsFollowing=") +
           flag(stopsFollowing);
}

} // namespace corvane
