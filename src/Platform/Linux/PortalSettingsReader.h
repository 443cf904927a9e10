#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace corvane {

// Reads a few keys of the desktop's settings from org.freedesktop.portal.Settings and follows its
// SettingChanged signal (only from the portal's own bus name). A key the portal lacks, or a desktop
// without a portal, reads as absent, quietly: most desktops lack one key or another. changed() is
// emitted for every answer and every change of one of the keys, and once when the first reading
// has finished without an answer. Main thread only.
class PortalSettingsReader : public QObject {
    Q_OBJECT

public:
    struct Key {
        QString group;
        QString name;
    };

    PortalSettingsReader(QDBusConnection bus, QList<Key> keys, QObject* parent = nullptr);

    // The value of the key at that index, as the portal gave it; absent until it answered.
    std::optional<QVariant> value(qsizetype index) const;
    // Every first Read has been answered (or failed).
    bool isSettled() const { return pending_ == 0; }

signals:
    void changed();

private slots:
    void onSettingChanged(const QDBusMessage& message);

private:
    void read(qsizetype index);

    QDBusConnection bus_;
    QList<Key> keys_;
    std::vector<std::optional<QVariant>> values_;
    // Keys whose change arrived before the answer to their first Read, which is then stale.
    std::vector<bool> changedEarly_;
    int pending_ = 0;
};

} // namespace corvane
