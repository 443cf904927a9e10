#include "Platform/Linux/XdgAutostartEntry.h"

#include "Platform/DesktopExecLine.h"
#include "Support/Foundation/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace corvane {

namespace {
QString configHome() {
    const QString set = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value is invalid and ignored.
    if (!set.isEmpty() && QDir::isAbsolutePath(set))
        return set;
    return QDir::homePath() + QStringLiteral("/.config");
}

QStringList configDirs() {
    QStringList dirs;
    for (const QString& dir : qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir))
            dirs << dir;
    }
    if (dirs.isEmpty())
        dirs << QStringLiteral("/etc/xdg");
    return dirs;
}

// The entry's keys of the main group that we read.
struct Keys {
    bool hidden = false;
    bool gnomeDisabled = false;
};

Keys readKeys(const QString& path) {
    Keys keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    bool mainGroup = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[')) {
            mainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!mainGroup)
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if (key == "Hidden")
            keys.hidden = value == "true";
        else if (key == "X-GNOME-Autostart-enabled")
            keys.gnomeDisabled = value == "false";
    }
    return keys;
}

} // namespace

std::unique_ptr<AutostartEntry> AutostartEntry::system(const QString& executable) {
    return std::make_unique<XdgAutostartEntry>(executable);
}

QString XdgAutostartEntry::userEntryPath() const {
    return configHome() + QStringLiteral("/autostart/") + QLatin1String(fileName);
}

QString XdgAutostartEntry::systemEntryPath() const {
    for (const QString& dir : configDirs()) {
        const QString path = dir + QStringLiteral("/autostart/") + QLatin1String(fileName);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QString XdgAutostartEntry::execLine(const QStringList& arguments) {
    return DesktopExecLine::of(arguments);
}

bool XdgAutostartEntry::isEnabled() const {
    const QString user = userEntryPath();
    const QString path = QFileInfo(user).isFile() ? user : systemEntryPath();
    if (path.isEmpty())
        return false;
    const Keys keys = readKeys(path);
    return !keys.hidden && !keys.gnomeDisabled;
}

std::expected<void, QString> XdgAutostartEntry::write(const QByteArray& contents) const {
    const QString path = userEntryPath();
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder))
        return std::unexpected(QStringLiteral("The folder ") + folder +
                               QStringLiteral(" could not be created."));
    if (auto written = AtomicFile::write(path, contents, AtomicFile::Links::follow); !written)
        return std::unexpected(path + QStringLiteral(": ") + written.error());
    return {};
}

std::expected<void, QString> XdgAutostartEntry::enable() {
    const QString exec = execLine({executable_}) + QStringLiteral(" --autostart");
    return write(QStringLiteral("[Desktop Entry]\n"
                                "Type=Application\n"
                                "Name=Corvane\n"
                                "Exec=%1\n"
                                "Terminal=false\n"
                                "X-GNOME-Autostart-enabled=true\n")
                     .arg(exec)
                     .toUtf8());
}

std::expected<void, QString> XdgAutostartEntry::disable() {
    if (!systemEntryPath().isEmpty())
        return write(QByteArrayLiteral("[Desktop Entry]\nType=Application\nName=Corvane\nHidden=true\n"));
    const QString path = userEntryPath();
    QFile file(path);
    if (file.exists() && !file.remove())
        return std::unexpected(path + QStringLiteral(": ") + file.errorString());
    return {};
}

} // namespace corvane
