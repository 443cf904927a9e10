#include "Command.h"
#include "Output.h"
#include "ProcessingSettings.h"
#include "ToolConfig.h"

#include <QFile>
#include <QFileInfo>

namespace corvane::cli {

namespace {

// Refusals are a {"message": …} object on standard output, which the application shows as the
// settings error, and a non-zero status.
int refuse(const QString& message) {
    if (!Output::json())
        return Output::fail(message);
    Output::event(QJsonObject{{QStringLiteral("message"), message}}, {});
    return Status::failed;
}

int run(const QStringList& args) {
    QStringList rest = args;
    rest.removeAll(QStringLiteral("--json"));
    if (rest.size() != 1)
        return Output::fail(QStringLiteral("config validate needs the path of one file; see corvane config "
                                           "validate --help."),
                            Status::usage);
    const QString path = rest.first();
    QFile file(path);
    if (!QFileInfo(path).isFile())
        return refuse(QStringLiteral("There is no settings file at %1.").arg(path));
    // Read only: the file being judged is never written.
    if (!file.open(QIODevice::ReadOnly))
        return refuse(
            QStringLiteral("The settings file %1 cannot be read: %2.").arg(path, file.errorString()));
    constexpr qint64 largest = 4 * 1024 * 1024;
    if (file.size() > largest)
        return refuse(QStringLiteral("The settings file is larger than 4 MB, which no settings file is."));
    const auto document = ToolConfig::document(file.read(largest));
    if (!document)
        return refuse(document.error());
    const auto config = ToolConfig::fromJson(*document);
    if (!config)
        return refuse(config.error());
    // The settings only process and setup read, judged by their own reader.
    if (const auto settings = ProcessingSettings::fromJson(*document); !settings)
        return refuse(settings.error());
    Output::event(QJsonObject{{QStringLiteral("valid"), true}, {QStringLiteral("config"), config->toJson()}},
                  QStringLiteral("%1 is valid.").arg(path));
    return Status::ok;
}

} // namespace

Command configValidateCommand() {
    return {
        {QStringLiteral("config"), QStringLiteral("validate")},
        QStringLiteral("config validate <file> [--json]"),
        QStringLiteral("check a settings file and print the effective settings"),
        QStringLiteral(
            "Checks a config.json: the type of every known key, value ranges, the summary\n"
            "backend, server addresses and watched apps. Unknown keys are allowed.\n"
            "Valid: exit 0, and with --json {\"valid\": true, \"config\": {…}}, the defaults applied.\n"
            "Otherwise: exit 1, the reason on standard error, or with --json {\"message\": \"<reason>\"}.\n"
            "The file is never written."),
        run};
}

} // namespace corvane::cli
