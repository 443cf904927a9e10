#include "tools/DevCommands.h"

#include "Pipeline/PipelineRunner.h"
#include "Support/Config/ConfigValidation.h"
#include "Support/Config/ConfigWriter.h"
#include "Support/Desktop/OwnedChildren.h"
#include "Support/Foundation/CorvanePaths.h"
#include "Support/Foundation/Log.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>
#include <QTimer>

namespace corvane::devtool {

namespace {

QString describeOutcome(const PipelineOutcome& outcome) {
    switch (outcome.kind) {
    case PipelineOutcome::Kind::failed:
        return QStringLiteral("failed") +
               (outcome.reason ? QStringLiteral(": ") + *outcome.reason : QStringLiteral(" (no reason)"));
    case PipelineOutcome::Kind::succeeded:
        return QStringLiteral("succeeded");
    case PipelineOutcome::Kind::handledByAnotherProcess:
        return QStringLiteral("handledByAnotherProcess");
    case PipelineOutcome::Kind::waiting:
        return QStringLiteral("waiting");
    case PipelineOutcome::Kind::interrupted:
        return QStringLiteral("interrupted");
    }
    return {};
}

Registration validateCommand(
    "config-validate", "PATH  have the tool (CORVANE_CLI or beside the app) judge a config.json",
    [](const QStringList& args) {
        if (args.size() != 1) {
            QTextStream(stderr) << "usage: corvane-devtool config-validate PATH\n";
            return 64;
        }
        QFile file(args[0]);
        if (!file.open(QIODevice::ReadOnly)) {
            QTextStream(stderr) << file.errorString() << "\n";
            return 66;
        }
        QTextStream out(stdout);
        const auto cli = PipelineRunner::bundledCLI();
        if (!cli) {
            out << CorvaneConfig::describe(CorvaneConfig::WriteError::missingCommandLineTool()) << "\n";
            return 1;
        }
        const auto result = CorvaneConfig::validate(file.readAll(), *cli);
        if (!result) {
            out << "error: " << CorvaneConfig::describe(result.error()) << "\n";
            return 1;
        }
        for (const WatchedApp& app : result->detection.watchedApps)
            out << "watched app: " << app.name << " " << app.bundlePrefix << (app.enabled ? "" : " disabled")
                << (app.autoRecord ? " auto-record" : "") << "\n";
        out << "startDebounceSeconds: " << result->detection.startDebounceSeconds << "\n"
            << "endGraceSeconds: " << result->detection.endGraceSeconds << "\n"
            << "promptTimeoutSeconds: " << result->detection.promptTimeoutSeconds << "\n"
            << "ownerName: \"" << result->reading.ownerName << "\"\n"
            << "summaryBackend: \"" << result->reading.summaryBackend << "\"\n";
        return 0;
    });

Registration setCommand("config-set",
                        "KEY[.KEY…] JSON  write one value into <home>/config.json through the write queue",
                        [](const QStringList& args) {
                            if (args.size() != 2) {
                                QTextStream(stderr)
                                    << "usage: corvane-devtool config-set summary.backend '\"none\"'\n";
                                return 64;
                            }
                            // Wrapped in an array, so that a bare value ("text", 3, true) parses too.
                            const QJsonDocument parsed =
                                QJsonDocument::fromJson("[" + args[1].toUtf8() + "]");
                            if (!parsed.isArray() || parsed.array().size() != 1) {
                                QTextStream(stderr) << "not a JSON value: " << args[1] << "\n";
                                return 64;
                            }
                            const QJsonValue value = parsed.array().first();
                            const QStringList keyPath = args[0].split(QLatin1Char('.'));
                            int status = 0;
                            CorvaneConfig::update(
                                CorvanePaths::configFile(), CorvaneConfig::validateWithEmbeddedCLI,
                                [&](QJsonObject& document) -> CorvaneConfig::Result {
                                    CorvaneConfig::set(value, keyPath, document);
                                    return {};
                                },
                                [&](const CorvaneConfig::Result& result) {
                                    QTextStream out(stdout);
                                    if (result) {
                                        out << "saved\n";
                                    } else {
                                        out << "error: " << CorvaneConfig::describe(result.error()) << "\n";
                                        status = 1;
                                    }
                                    QCoreApplication::quit();
                                });
                            QCoreApplication::exec();
                            Log::waitUntilWritten();
                            return status;
                        });

Registration
    runCommand("run-tool", "[--housekeeping] [--quit-after SECONDS] ARGS…  run the tool on a pipeline lane",
               [](const QStringList& given) {
                   QStringList args = given;
                   auto lane = PipelineRunner::Lane::processing;
                   double quitAfter = -1;
                   while (!args.isEmpty() && args.first().startsWith(QStringLiteral("--"))) {
                       const QString option = args.takeFirst();
                       if (option == QStringLiteral("--housekeeping"))
                           lane = PipelineRunner::Lane::housekeeping;
                       else if (option == QStringLiteral("--quit-after") && !args.isEmpty())
                           quitAfter = args.takeFirst().toDouble();
                       else
                           break;
                   }
                   if (args.isEmpty()) {
                       QTextStream(stderr)
                           << "usage: corvane-devtool run-tool [--housekeeping] [--quit-after S] ARGS…\n";
                       return 64;
                   }
                   PipelineRunner runner;
                   int status = 0;
                   runner.run(
                       args, lane,
                       [](const QString& line) { QTextStream(stdout) << "line: " << line << "\n"; },
                       [&](const PipelineOutcome& outcome) {
                           QTextStream(stdout) << "outcome: " << describeOutcome(outcome) << "\n";
                           status = outcome.kind == PipelineOutcome::Kind::succeeded ? 0 : 1;
                           QCoreApplication::quit();
                       });
                   if (quitAfter >= 0)
                       QTimer::singleShot(int(quitAfter * 1000), [] {
                           QTextStream(stdout) << "still running after terminating: "
                                               << OwnedChildren::shared().terminateAll(1.0) << "\n";
                       });
                   QCoreApplication::exec();
                   Log::waitUntilWritten();
                   return status;
               });

} // namespace

} // namespace corvane::devtool
