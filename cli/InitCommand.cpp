#include "Command.h"
#include "Output.h"
#include "ToolConfig.h"

#include "Support/Foundation/CorvanePaths.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace corvane::cli {

namespace {

// Writes the file under a temporary name, then links it into place: the link fails when a
// config.json appeared meanwhile, so a file someone else wrote is never replaced.
std::expected<bool, QString> createOnce(const QString& path, const QByteArray& bytes) {
    const QString temporary = path + QStringLiteral(".init-") +
                              QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".tmp");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(bytes) != bytes.size() ||
        !file.flush()) {
        const QString reason = file.errorString();
        file.remove();
        return std::unexpected(QStringLiteral("%1 cannot be written: %2.").arg(path, reason));
    }
    ::fsync(file.handle());
    file.close();
    const int linked = ::link(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData());
    const int error = errno;
    QFile::remove(temporary);
    if (linked == 0)
        return true;
    if (error == EEXIST)
        return false;
    return std::unexpected(
        QStringLiteral("%1 cannot be written: %2.").arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

int run(const QStringList& args) {
    if (!args.isEmpty())
        return Output::fail(QStringLiteral("init takes no arguments; see corvane init --help."),
                            Status::usage);
    const QString home = CorvanePaths::home();
    if (!QDir().mkpath(home))
        return Output::fail(QStringLiteral("The Corvane home %1 cannot be created.").arg(home));
    CorvanePaths::ensureDirectories();
    QDir().mkpath(CorvanePaths::modelsDirectory());

    const QString path = CorvanePaths::configFile();
    if (QFileInfo::exists(path)) {
        Output::note(QStringLiteral("%1 already exists; it was left as it is.").arg(path));
        return Status::ok;
    }
    QJsonObject defaults = ToolConfig().toJson();
    defaults.remove(QStringLiteral("binaries")); // no programs chosen yet
    // QJsonDocument writes keys sorted and slashes unescaped.
    const auto created = createOnce(path, QJsonDocument(defaults).toJson(QJsonDocument::Indented));
    if (!created)
        return Output::fail(created.error());
    Output::note(*created ? QStringLiteral("Wrote the default settings to %1.").arg(path)
                          : QStringLiteral("%1 already exists; it was left as it is.").arg(path));
    return Status::ok;
}

} // namespace

Command initCommand() {
    return {
        {QStringLiteral("init")},
        QStringLiteral("init"),
        QStringLiteral("create the home and a default config.json"),
        QStringLiteral("Creates the Corvane home (CORVANE_HOME, else ~/Corvane) with its calls, logs and\n"
                       "models folders, and writes a complete default config.json when there is none.\n"
                       "An existing config.json is never changed, not even a damaged one."),
        run};
}

} // namespace corvane::cli
