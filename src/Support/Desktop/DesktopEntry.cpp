#include "Support/Desktop/DesktopEntry.h"

#include "Platform/DesktopExecLine.h"
#include "Support/Foundation/AtomicFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace corvane::DesktopEntry {

namespace {
QString environmentFolder(const char* name, const QString& fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() || !QDir::isAbsolutePath(value) ? fallback : value;
}

QString canonical(const QString& path) {
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? QDir::cleanPath(path) : resolved;
}

// The value of the key in the [Desktop Entry] group, string escapes undone.
std::optional<QString> desktopValue(const QByteArray& contents, const QByteArray& key) {
    bool inEntry = false;
    for (const QByteArray& raw : contents.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0 || line.left(equals).trimmed() != key)
            continue;
        QString value;
        const QString text = QString::fromUtf8(line.mid(equals + 1).trimmed());
        for (qsizetype at = 0; at < text.size(); ++at) {
            if (text[at] != QLatin1Char('\\') || at + 1 == text.size()) {
                value += text[at];
                continue;
            }
            const QChar next = text[++at];
            value += next == QLatin1Char('s')   ? QChar(' ')
                     : next == QLatin1Char('n') ? QChar('\n')
                     : next == QLatin1Char('t') ? QChar('\t')
                     : next == QLatin1Char('r') ? QChar('\r')
                                                : next;
        }
        return value;
    }
    return std::nullopt;
}
} // namespace

QString quotedExec(const QString& program) {
    return DesktopExecLine::of({program});
}

std::optional<QString> execProgram(const QString& exec) {
    const QString text = exec.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QString program;
    if (!text.startsWith(QLatin1Char('"'))) {
        program = text.section(QLatin1Char(' '), 0, 0);
    } else {
        qsizetype at = 1;
        for (; at < text.size() && text[at] != QLatin1Char('"'); ++at) {
            if (text[at] == QLatin1Char('\\') && at + 1 < text.size())
                ++at;
            program += text[at];
        }
        if (at >= text.size())
            return std::nullopt;
    }
    program.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return program;
}

QByteArray entry(const QString& program) {
    return QByteArrayLiteral("[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Corvane\n"
                             "Comment=Notes for your calls\n"
                             "Exec=") +
           quotedExec(program).toUtf8() +
           QByteArrayLiteral(" %u\n"
                             "Icon=corvane\n"
                             "Terminal=false\n"
                             "StartupNotify=true\n"
                             "Categories=AudioVideo;Audio;\n"
                             "MimeType=x-scheme-handler/corvane;\n");
}

QString userApplicationsFolder() {
    return environmentFolder("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share")) +
           QStringLiteral("/applications");
}

QStringList applicationFolders() {
    QStringList folders{userApplicationsFolder()};
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir))
            folders << dir + QStringLiteral("/applications");
    }
    return folders;
}

QString userMimeAppsFile() {
    return environmentFolder("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config")) +
           QStringLiteral("/mimeapps.list");
}

bool isRegistered(const QString& program, const QStringList& folders) {
    const QString wanted = canonical(program);
    for (const QString& folder : folders) {
        QDirIterator entries(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                             QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            QFile file(entries.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const auto exec = desktopValue(file.read(256 * 1024), "Exec");
            const auto runs = exec ? execProgram(*exec) : std::nullopt;
            if (runs && canonical(*runs) == wanted)
                return true;
        }
    }
    return false;
}

std::optional<QByteArray> withHandler(const QByteArray& mimeApps) {
    QList<QByteArray> lines = mimeApps.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    qsizetype section = -1;
    qsizetype end = lines.size();
    for (qsizetype at = 0; at < lines.size(); ++at) {
        const QByteArray line = lines[at].trimmed();
        if (line.startsWith('[')) {
            if (section >= 0 && end == lines.size())
                end = at;
            if (line == "[Default Applications]")
                section = at;
            continue;
        }
        if (section >= 0 && end == lines.size() && line.startsWith(schemeHandlerType)) {
            const QByteArray rest = line.mid(qsizetype(sizeof(schemeHandlerType) - 1)).trimmed();
            if (rest.startsWith('=') && !rest.mid(1).trimmed().isEmpty())
                return std::nullopt;
        }
    }
    const QByteArray handler = QByteArray(schemeHandlerType) + '=' + fileName + ';';
    if (section < 0) {
        if (!lines.isEmpty())
            lines << QByteArray();
        lines << "[Default Applications]" << handler;
    } else {
        // After the section's last non-empty line.
        qsizetype at = end;
        while (at > section + 1 && lines[at - 1].trimmed().isEmpty())
            --at;
        lines.insert(at, handler);
    }
    return lines.join('\n') + '\n';
}

std::expected<bool, QString> registerLinks(const QString& program) {
    if (isRegistered(program, applicationFolders()))
        return false;
    // The handler first, the entry last: a start that fails half way leaves no entry, so the next
    // start tries again.
    const QString mimePath = userMimeAppsFile();
    QFile current(mimePath);
    QByteArray contents;
    if (current.exists()) {
        if (!current.open(QIODevice::ReadOnly))
            return std::unexpected(current.errorString());
        contents = current.readAll();
        current.close();
    }
    if (const auto updated = withHandler(contents)) {
        if (!QDir().mkpath(QFileInfo(mimePath).absolutePath()))
            return std::unexpected(QStringLiteral("cannot create ") + QFileInfo(mimePath).absolutePath());
        // mimeapps.list may be a link into the user's own dotfiles: its target is kept up to date.
        if (auto written = AtomicFile::write(mimePath, *updated, AtomicFile::Links::follow); !written)
            return std::unexpected(written.error());
    }

    const QString folder = userApplicationsFolder();
    if (!QDir().mkpath(folder))
        return std::unexpected(QStringLiteral("cannot create ") + folder);
    if (auto written = AtomicFile::write(folder + QLatin1Char('/') + QLatin1String(fileName), entry(program));
        !written)
        return std::unexpected(written.error());
    return true;
}

} // namespace corvane::DesktopEntry
