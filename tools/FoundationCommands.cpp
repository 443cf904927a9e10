#include "tools/DevCommands.h"

#include "Audio/CallDetector.h"
#include "Store/CallModels.h"
#include "Support/Config/CorvaneConfig.h"
#include "Support/Foundation/CorvanePaths.h"
#include "Support/Foundation/Durations.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/Timestamps.h"

#include <QFile>
#include <QJsonDocument>
#include <QTextStream>

namespace corvane::devtool {

namespace {
Registration logCommand("log", "LEVEL MESSAGE  write one entry through the application log",
                        [](const QStringList& args) {
                            if (args.size() != 2) {
                                QTextStream(stderr) << "usage: corvane-devtool log LEVEL MESSAGE\n";
                                return 64;
                            }
                            Log::write(args[0], args[1]);
                            return 0;
                        });

Registration pathsCommand("paths", "print the home and whether it is relocated", [](const QStringList&) {
    QTextStream out(stdout);
    out << "home=" << CorvanePaths::home() << "\n";
    out << "relocated=" << (CorvanePaths::homeIsRelocated() ? "true" : "false") << "\n";
    return 0;
});

std::optional<QByteArray> readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << path << ": " << file.errorString() << "\n";
        return std::nullopt;
    }
    return file.readAll();
}

QString optionalText(const std::optional<QString>& value) {
    return value ? QStringLiteral("\"%1\"").arg(*value) : QStringLiteral("absent");
}

Registration metaDecodeCommand(
    "meta-decode", "FILE  read a meta.json as the application does; exit 65 when it does not decode",
    [](const QStringList& args) {
        if (args.size() != 1)
            return usageError("meta-decode FILE");
        const auto bytes = readAll(args[0]);
        if (!bytes)
            return 66;
        const auto meta = CallMeta::decode(*bytes);
        if (!meta) {
            QTextStream(stderr) << "unreadable: " << meta.error() << "\n";
            return 65;
        }
        QTextStream out(stdout);
        out << "id=" << meta->id << "\nsource=" << meta->source.name
            << "\ntitle=" << optionalText(meta->title) << "\nstartedAt=" << meta->startedAt
            << " (parses: " << (Timestamps::date(meta->startedAt) ? "yes" : "no")
            << ")\nstatus=" << rawValue(meta->status) << " (" << label(meta->status)
            << (isSettled(meta->status) ? ", settled" : "") << ")\ndurationSeconds="
            << (meta->durationSeconds ? QString::number(*meta->durationSeconds) : QStringLiteral("absent"))
            << "\nendedBy=" << optionalText(meta->endedBy)
            << "\nwaitingFor=" << optionalText(meta->waitingFor)
            << "\nprocessingRun=" << optionalText(meta->processingRun)
            << "\nerror=" << optionalText(meta->error) << "\naudioFile=" << optionalText(meta->audioFile)
            << "\n";
        if (const auto interruption = fromEndedBy(meta->endedBy))
            out << "disclosure=" << disclosure(*interruption, meta->durationSeconds) << "\n";
        return 0;
    });

Registration detectionCommand(
    "detection", "[FILE]  the detection settings a config.json gives (default: the home's config.json)",
    [](const QStringList& args) {
        if (args.size() > 1)
            return usageError("detection [FILE]");
        const auto bytes = readAll(args.isEmpty() ? CorvanePaths::configFile() : args[0]);
        if (!bytes)
            return 66;
        const auto file = CorvaneConfig::File::decode(*bytes);
        if (!file) {
            QTextStream(stderr) << "unreadable: " << file.error() << "\n";
            return 65;
        }
        const DetectionConfig& config = file->detection ? *file->detection : DetectionConfig::fallback();
        QTextStream out(stdout);
        out << "section=" << (file->detection ? "present" : "absent, defaults") << "\n";
        for (const auto& app : config.watchedApps)
            out << "app=" << QJsonDocument(app.toJson()).toJson(QJsonDocument::Compact) << "\n";
        out << "startDebounceSeconds=" << config.startDebounceSeconds
            << "\nendGraceSeconds=" << config.endGraceSeconds
            << "\npromptTimeoutSeconds=" << config.promptTimeoutSeconds << "\n";
        return 0;
    });

Registration durationCommand("duration", "SECONDS  the four duration texts of a number of seconds",
                             [](const QStringList& args) {
                                 bool ok = false;
                                 const double seconds = args.size() == 1 ? args[0].toDouble(&ok) : 0;
                                 if (!ok)
                                     return usageError("duration SECONDS");
                                 QTextStream out(stdout);
                                 out << "clock=" << Durations::clock(seconds)
                                     << "\nspoken=" << Durations::spoken(seconds)
                                     << "\napproximate=" << Durations::approximate(seconds) << "\n";
                                 return 0;
                             });

// Reads ticks from standard input, one a line: "SECONDS [PREFIX:in|out|both|quiet]..." or
// "end PREFIX" / "rejoin PREFIX", and prints the detector's events.
Registration detectCommand(
    "detect", "[DEBOUNCE GRACE]  run the call detector over ticks read from standard input",
    [](const QStringList& args) {
        if (args.size() != 0 && args.size() != 2)
            return usageError("detect [DEBOUNCE GRACE] < ticks");
        CallDetector detector;
        if (args.size() == 2) {
            detector.startDebounce = args[0].toDouble();
            detector.endGrace = args[1].toDouble();
        }
        const auto app = [](const QString& prefix) { return WatchedApp{prefix, prefix}; };
        QTextStream in(stdin);
        QTextStream out(stdout);
        const auto print = [&](const QList<CallDetector::Event>& events) {
            for (const auto& event : events)
                out << (event.kind == CallDetector::Event::Kind::callStarted ? "callStarted " : "callEnded ")
                    << event.app.bundlePrefix << "\n";
            out.flush();
        };
        for (QString line; in.readLineInto(&line);) {
            const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.isEmpty())
                continue;
            if (words.size() == 2 && words[0] == QLatin1String("end")) {
                print(detector.end(app(words[1])));
                continue;
            }
            if (words.size() == 2 && words[0] == QLatin1String("rejoin")) {
                detector.rejoin(app(words[1]));
                continue;
            }
            bool ok = false;
            const double seconds = words[0].toDouble(&ok);
            if (!ok) {
                QTextStream(stderr) << "not a tick: " << line << "\n";
                return 65;
            }
            QList<CallDetector::Observation> observations;
            for (const QString& word : words.mid(1)) {
                const QString prefix = word.section(QLatin1Char(':'), 0, 0);
                const QString state = word.section(QLatin1Char(':'), 1);
                const bool input = state == QLatin1String("in") || state == QLatin1String("both");
                const bool output = state == QLatin1String("out") || state == QLatin1String("both");
                observations.append({app(prefix), input, output});
            }
            print(detector.ingest(observations, dateFromSecondsSince1970(seconds), {}));
        }
        return 0;
    });
} // namespace

} // namespace corvane::devtool
