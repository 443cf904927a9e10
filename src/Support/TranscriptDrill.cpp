#include "Support/TranscriptDrill.h"

#include "Support/DecimalText.h"

#include <QMetaType>

namespace corvane {

namespace {

QString flag(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

bool isInteger(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

QString TranscriptDrill::description() const {
    return QStringLiteral("seek=") + (seek ? shortestDecimal(*seek) : QStringLiteral("none")) +
           QStringLiteral(" play=") + flag(play) + QStringLiteral(" hover=") +
           (hover ? QString::number(*hover) : QStringLiteral("none")) + QStringLiteral(" stopsFollowing=") +
           flag(stopsFollowing);
}

QVariantMap TranscriptDrill::userInfo() const {
    QVariantMap info{{QStringLiteral("play"), play}, {QStringLiteral("stopsFollowing"), stopsFollowing}};
    if (seek)
        info.insert(QStringLiteral("seek"), *seek);
    if (hover)
        info.insert(QStringLiteral("hover"), QVariant::fromValue<qlonglong>(*hover));
    return info;
}

TranscriptDrill TranscriptDrill::fromUserInfo(const std::optional<QVariantMap>& info) {
    TranscriptDrill drill;
    if (!info)
        return drill;
    const QVariant seek = info->value(QStringLiteral("seek"));
    if (seek.typeId() == QMetaType::Double)
        drill.seek = seek.toDouble();
    const QVariant play = info->value(QStringLiteral("play"));
    drill.play = play.typeId() == QMetaType::Bool && play.toBool();
    const QVariant hover = info->value(QStringLiteral("hover"));
    if (isInteger(hover))
        drill.hover = hover.toLongLong();
    const QVariant stops = info->value(QStringLiteral("stopsFollowing"));
    drill.stopsFollowing = stops.typeId() == QMetaType::Bool && stops.toBool();
    return drill;
}

} // namespace corvane
