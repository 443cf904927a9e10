#include "Platform/Linux/PortalSettingsReader.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace corvane {

namespace {
const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

// The portal's Read wraps the value in a second variant; SettingChanged does not.
QVariant unwrapped(QVariant value) {
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}
} // namespace

PortalSettingsReader::PortalSettingsReader(QDBusConnection bus, QList<Key> keys, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), keys_(std::move(keys)), values_(size_t(keys_.size())),
      changedEarly_(size_t(keys_.size()), false) {
    if (!bus_.isConnected())
        return;
    bus_.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                 SLOT(onSettingChanged(QDBusMessage)));
    for (qsizetype i = 0; i < keys_.size(); ++i)
        read(i);
}

std::optional<QVariant> PortalSettingsReader::value(qsizetype index) const {
    if (index < 0 || index >= keys_.size())
        return std::nullopt;
    return values_[size_t(index)];
}

void PortalSettingsReader::read(qsizetype index) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    call << keys_[index].group << keys_[index].name;
    ++pending_;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, index](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        --pending_;
        const QDBusMessage reply = done->reply();
        // An error (no portal, a key this desktop lacks) leaves the key absent; a change that
        // arrived first is newer than this answer.
        const bool stale = changedEarly_[size_t(index)];
        if (!stale && reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            values_[size_t(index)] = unwrapped(reply.arguments().first());
            emit changed();
        } else if (pending_ == 0) {
            emit changed();
        }
    });
}

void PortalSettingsReader::onSettingChanged(const QDBusMessage& message) {
    // (namespace, key, value); anything else is not the portal's signal.
    const QVariantList arguments = message.arguments();
    if (arguments.size() != 3 || arguments[0].metaType() != QMetaType::fromType<QString>() ||
        arguments[1].metaType() != QMetaType::fromType<QString>())
        return;
    const QString group = arguments[0].toString();
    const QString key = arguments[1].toString();
    for (qsizetype i = 0; i < keys_.size(); ++i) {
        if (group == keys_[i].group && key == keys_[i].name) {
            values_[size_t(i)] = unwrapped(arguments[2]);
            changedEarly_[size_t(i)] = true;
            emit changed();
            return;
        }
    }
}

} // namespace corvane
