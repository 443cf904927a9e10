#include "Platform/Linux/XdgDesktopOpener.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace corvane {

namespace {
const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");

std::expected<void, QString> startDetached(const QStringList& command) {
    const QString program = QStandardPaths::findExecutable(command.front());
    if (program.isEmpty())
        return std::unexpected(command.front() + QStringLiteral(" is not installed"));
    if (!QProcess::startDetached(program, command.mid(1)))
        return std::unexpected(command.front() + QStringLiteral(" did not start"));
    return {};
}

bool fileManagerIsAvailable(QDBusConnection& bus) {
    auto* interface = bus.interface();
    if (!interface)
        return false;
    if (interface->isServiceRegistered(fileManagerService))
        return true;
    const QDBusReply<QStringList> activatable = interface->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(fileManagerService);
}
} // namespace

DesktopOpener& DesktopOpener::system() {
    static XdgDesktopOpener opener;
    return opener;
}

std::expected<void, QString> XdgDesktopOpener::open(const QUrl& url) {
    // Always a whole URL with its scheme, so the opener can never read it as an option.
    if (!url.isValid() || url.scheme().isEmpty())
        return std::unexpected(QStringLiteral("not a complete address"));
    const QString text = url.toString(QUrl::FullyEncoded);
    if (!QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty())
        return startDetached({QStringLiteral("gio"), QStringLiteral("open"), text});
    return startDetached({QStringLiteral("xdg-open"), text});
}

std::expected<void, QString> XdgDesktopOpener::reveal(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return std::unexpected(QStringLiteral("it does not exist"));
    const QUrl file = QUrl::fromLocalFile(info.absoluteFilePath());
    const QUrl folder = QUrl::fromLocalFile(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !fileManagerIsAvailable(bus))
        return open(folder);
    auto message =
        QDBusMessage::createMethodCall(fileManagerService, QStringLiteral("/org/freedesktop/FileManager1"),
                                       fileManagerService, QStringLiteral("ShowItems"));
    message << QStringList{file.toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [this, folder](QDBusPendingCallWatcher* call) {
                         if (call->isError())
                             (void)open(folder);
                         call->deleteLater();
                     });
    return {};
}

std::expected<void, QString> XdgDesktopOpener::openSettings(SettingsPane pane) {
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    const auto command = settingsCommand(pane, desktop);
    if (!command)
        return std::unexpected(QStringLiteral("this desktop has no such settings panel"));
    return startDetached(*command);
}

std::optional<QStringList> XdgDesktopOpener::settingsCommand(SettingsPane pane,
                                                             const QString& currentDesktop) {
    const QStringList desktops = currentDesktop.toUpper().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const auto names = [&](const char* gnome, const char* kde) -> std::optional<QStringList> {
        if (gnome && (desktops.contains(QLatin1String("GNOME")) || desktops.contains(QLatin1String("UNITY"))))
            return QStringList{QStringLiteral("gnome-control-center"), QLatin1String(gnome)};
        if (kde && desktops.contains(QLatin1String("KDE")))
            return QStringList{QStringLiteral("systemsettings"), QLatin1String(kde)};
        return std::nullopt;
    };
    switch (pane) {
    case SettingsPane::microphone:
    case SettingsPane::audioCapture:
        return names("sound", "kcm_pulseaudio");
    case SettingsPane::accessibility:
        return names("universal-access", "kcm_access");
    case SettingsPane::notifications:
        return names("notifications", "kcm_notifications");
    case SettingsPane::privacy:
        return names("privacy", nullptr);
    case SettingsPane::loginItems:
        return names(nullptr, "kcm_autostart");
    case SettingsPane::storage:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace corvane
