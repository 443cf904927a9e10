#include "Platform/Linux/PulseIdentity.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace corvane::PulseIdentity {

namespace {

struct Alias {
    QStringList linuxIDs;
    QStringList otherIDs;
};

// One config.json serves every platform: a Linux call app also answers to the identifier the
// other platforms give it.
const std::array<Alias, 6>& aliasTable() {
    static const std::array<Alias, 6> table{{
        {{"slack", "com.slack.Slack"}, {"com.tinyspeck.slackmacgap"}},
        {{"zoom", "zoom-client", "us.zoom.Zoom"}, {"us.zoom.xos"}},
        {{"teams", "teams-for-linux", "com.microsoft.Teams", "com.github.IsmaelMartinez.teams_for_linux"},
         {"com.microsoft.teams2", "com.microsoft.teams"}},
        {{"discord", "com.discordapp.Discord"}, {"com.hnc.Discord"}},
        {{"chrome", "google-chrome", "google-chrome-stable", "com.google.Chrome"}, {"com.google.Chrome"}},
        {{"firefox", "firefox-esr", "org.mozilla.firefox"}, {"org.mozilla.firefox"}},
    }};
    return table;
}

QString value(const Properties& properties, const char* key) {
    return properties.value(QLatin1String(key)).trimmed();
}

void add(QStringList& list, const QString& identifier) {
    if (!identifier.isEmpty() && !list.contains(identifier))
        list << identifier;
}

QString withoutDesktopSuffix(QString id) {
    if (id.endsWith(QLatin1String(".desktop")))
        id.chop(8);
    return id;
}

// "/snap/zoom-client/123/zoom" → "zoom-client".
QString snapName(const QString& executablePath) {
    static const QRegularExpression snap(QStringLiteral("^/snap/([^/]+)/"));
    const auto match = snap.match(executablePath);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

LocalProcess readLocalProcess(const QString& processID) {
    LocalProcess local;
    bool ok = false;
    const int pid = processID.toInt(&ok);
    if (!ok || pid <= 0)
        return local;
    const QString dir = QStringLiteral("/proc/%1").arg(pid);
    local.executablePath = QFileInfo(dir + "/exe").symLinkTarget();
    if (local.executablePath.endsWith(QLatin1String(" (deleted)")))
        local.executablePath.chop(10);
    QFile info(dir + "/root/.flatpak-info");
    if (info.open(QIODevice::ReadOnly)) {
        bool inApplication = false;
        for (const QByteArray& raw : info.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.startsWith('['))
                inApplication = line == QLatin1String("[Application]");
            else if (inApplication && line.startsWith(QLatin1String("name=")))
                local.flatpakID = line.mid(5);
        }
    }
    QFile environ(dir + "/environ");
    if (environ.open(QIODevice::ReadOnly)) {
        for (const QByteArray& entry : environ.readAll().split('\0')) {
            for (const char* key : {"GIO_LAUNCHED_DESKTOP_FILE=", "BAMF_DESKTOP_FILE_HINT="})
                if (entry.startsWith(key) && local.desktopFile.isEmpty())
                    local.desktopFile = QString::fromUtf8(entry.mid(qsizetype(qstrlen(key))));
        }
    }
    return local;
}

QString processKey(const Properties& properties) {
    const QString pid = value(properties, "application.process.id");
    const QString binary = value(properties, "application.process.binary");
    const QString portal = value(properties, "pipewire.access.portal.app_id");
    // A process's contexts may name the application differently (a toolkit's and our own), so the
    // names count only for a stream that says nothing else.
    QString name;
    if (pid.isEmpty() && binary.isEmpty() && portal.isEmpty()) {
        name = value(properties, "application.id");
        if (name.isEmpty())
            name = value(properties, "application.name");
        if (name.isEmpty())
            return {};
    }
    return QStringList{pid, binary, portal, name}.join(QLatin1Char('|'));
}

QString identityKey(const Properties& properties) {
    QStringList parts{processKey(properties)};
    for (const char* key : {"application.id", "application.flatpak.id", "pipewire.snap.id", "snap.name"})
        parts << value(properties, key);
    return parts.join(QLatin1Char('|'));
}

QStringList identifiers(const Properties& properties, const LocalReader& reader) {
    const QString binary = value(properties, "application.process.binary");
    LocalProcess local;
    const QString pid = value(properties, "application.process.id");
    if (!pid.isEmpty() && reader) {
        local = reader(pid);
        // A sandboxed client reports a pid of its own namespace, which here may be someone else:
        // trust /proc only when it runs the binary the stream names.
        if (!binary.isEmpty() && !local.executablePath.isEmpty() &&
            QFileInfo(local.executablePath).fileName() != binary)
            local = {};
    }

    QStringList ids;
    add(ids, value(properties, "pipewire.access.portal.app_id"));
    add(ids, value(properties, "application.flatpak.id"));
    add(ids, local.flatpakID);
    add(ids, value(properties, "pipewire.snap.id"));
    add(ids, value(properties, "snap.name"));
    add(ids, snapName(local.executablePath));
    add(ids, value(properties, "application.id"));
    add(ids, withoutDesktopSuffix(QFileInfo(local.desktopFile).fileName()));
    add(ids, binary);
    add(ids, QFileInfo(local.executablePath).fileName());
    for (const QString& alias : aliases(ids))
        add(ids, alias);
    return ids;
}

QStringList aliases(const QStringList& linuxIdentifiers) {
    QStringList result;
    for (const Alias& alias : aliasTable()) {
        const bool known = std::any_of(alias.linuxIDs.begin(), alias.linuxIDs.end(), [&](const QString& id) {
            return linuxIdentifiers.contains(id, Qt::CaseInsensitive);
        });
        if (known)
            for (const QString& other : alias.otherIDs)
                add(result, other);
    }
    return result;
}

} // namespace corvane::PulseIdentity
