#include "Platform/Linux/DesktopEntryScanner.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace corvane {

namespace {
// The keys of the [Desktop Entry] group; localized keys such as "Name[de]" stay apart from "Name".
QHash<QString, QString> desktopEntryGroup(const QByteArray& contents) {
    QHash<QString, QString> values;
    bool inGroup = false;
    for (const QByteArray& rawLine : contents.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (inGroup)
                break;
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!values.contains(key))
            values.insert(key,
                          line.mid(equals + 1).trimmed().replace(QLatin1String("\\s"), QLatin1String(" ")));
    }
    return values;
}

bool isTrue(const QString& value) {
    return value == QLatin1String("true");
}
} // namespace

DesktopEntryScanner::DesktopEntryScanner(QStringList directories) : directories_(std::move(directories)) {}

QStringList DesktopEntryScanner::defaultDirectories() {
    const QString home = QDir::homePath();
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = home + QStringLiteral("/.local/share");
    QStringList dataDirs = qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (dataDirs.isEmpty())
        dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    // Flatpak and Snap normally add their exports to XDG_DATA_DIRS, but not in every session.
    dataDirs << dataHome + QStringLiteral("/flatpak/exports/share")
             << QStringLiteral("/var/lib/flatpak/exports/share") << QStringLiteral("/var/lib/snapd/desktop");

    QStringList result{dataHome + QStringLiteral("/applications")};
    for (const auto& dir : dataDirs) {
        const QString applications = QDir::cleanPath(dir) + QStringLiteral("/applications");
        if (!result.contains(applications))
            result.append(applications);
    }
    return result;
}

std::optional<DesktopApp> DesktopEntryScanner::parse(const QByteArray& contents, const QString& desktopId,
                                                     const QString& path) {
    const auto values = desktopEntryGroup(contents);
    if (values.value(QStringLiteral("Type")) != QLatin1String("Application"))
        return std::nullopt;
    if (isTrue(values.value(QStringLiteral("NoDisplay"))) || isTrue(values.value(QStringLiteral("Hidden"))))
        return std::nullopt;
    const QString name = values.value(QStringLiteral("Name"));
    if (name.isEmpty())
        return std::nullopt;
    QString identifier = values.value(QStringLiteral("X-Flatpak"));
    if (identifier.isEmpty())
        identifier = values.value(QStringLiteral("X-SnapInstanceName"));
    if (identifier.isEmpty())
        identifier = desktopId;
    return DesktopApp{name, identifier, values.value(QStringLiteral("Icon")), path};
}

QList<DesktopApp> DesktopEntryScanner::installed() {
    QList<DesktopApp> apps;
    QSet<QString> seenIds;
    for (const auto& directory : directories_) {
        const QString root = QDir::cleanPath(directory) + QLatin1Char('/');
        QDirIterator it(directory, {QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        QStringList paths;
        while (it.hasNext())
            paths.append(it.next());
        std::sort(paths.begin(), paths.end());
        for (const auto& path : paths) {
            QString relative = path.mid(root.size());
            relative.chop(int(qstrlen(".desktop")));
            const QString desktopId = relative.replace(QLatin1Char('/'), QLatin1Char('-'));
            // An earlier folder's entry, even a hidden one, hides this one.
            if (seenIds.contains(desktopId))
                continue;
            seenIds.insert(desktopId);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly) || file.size() > 1'000'000)
                continue;
            if (auto app = parse(file.readAll(), desktopId, path))
                apps.append(*app);
        }
    }
    std::stable_sort(apps.begin(), apps.end(), [](const DesktopApp& a, const DesktopApp& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return apps;
}

std::shared_ptr<DesktopApps> DesktopApps::system() {
    return std::make_shared<DesktopEntryScanner>();
}

} // namespace corvane
