#include "Pipeline/PipelineRunner.h"

#include "Support/Desktop/OwnedChildren.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/CorvanePaths.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/MainThread.h"
#include "Support/Foundation/Timestamps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>

#include <mutex>

namespace corvane {

namespace {

QString missingToolText() {
    return L10n::text("The Corvane command line tool is missing from the app bundle. Reinstall Corvane.");
}

} // namespace

PipelineRunner::PipelineRunner(QObject* parent) : PipelineRunner(Options{}, parent) {}

PipelineRunner::PipelineRunner(Options options, QObject* parent)
    : QObject(parent),
      logPath_(options.logPath.isEmpty() ? CorvanePaths::logsDirectory() + QStringLiteral("/pipeline.log")
                                         : options.logPath),
      children_(options.children ? options.children : &OwnedChildren::shared()),
      clock_(options.clock ? options.clock : &Clock::system()),
      readAfterExitSeconds_(options.readAfterExitSeconds) {}

PipelineRunner::~PipelineRunner() = default;

void PipelineRunner::run(const QStringList& arguments, Lane lane, LineHandler onLine, Completion completion) {
    SerialQueue& queue = lane == Lane::processing ? processingQueue_ : housekeepingQueue_;
    queue.async([this, arguments, onLine = std::move(onLine), completion = std::move(completion)] {
        const PipelineOutcome outcome = execute(arguments, onLine);
        if (completion)
            MainThread::post(this, [completion, outcome] { completion(outcome); });
    });
}

std::optional<QString> PipelineRunner::humanReadable(const QString& line) {
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed.startsWith(QLatin1Char('{'))) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8(), &error);
        if (error.error == QJsonParseError::NoError && document.isObject()) {
            const QJsonValue message = document.object().value(QStringLiteral("message"));
            if (message.isString())
                return message.toString();
            return std::nullopt;
        }
    }
    return trimmed;
}

PipelineOutcome PipelineRunner::execute(const QStringList& arguments, const LineHandler& onLine) {
    const std::optional<QString> cli = bundledCLI();
    if (!cli) {
        Log::error(QStringLiteral("the corvane command line tool is missing from the app bundle"));
        return PipelineOutcome::failed(missingToolText());
    }

    const QString joined = arguments.join(QLatin1Char(' '));
    Log::append(Timestamps::string(clock_->now()) + QStringLiteral(" $ corvane ") + joined +
                    QLatin1Char('\n'),
                logPath_);

    ChildProcessSpec spec;
    spec.program = *cli;
    spec.arguments = arguments;
    spec.environment = environment();
    spec.output = ChildProcessSpec::Output::merged;
    auto launched = children_->launch(spec);
    if (!launched) {
        if (std::holds_alternative<ChildLaunchRefusedError>(launched.error()))
            return PipelineOutcome::interrupted();
        const QString description = describe(launched.error());
        Log::error(QStringLiteral("could not launch ") + Log::value(*cli) + QStringLiteral(": ") +
                   Log::value(description));
        return PipelineOutcome::failed(description);
    }
    const std::shared_ptr<ChildProcess> child = *launched;

    std::optional<QString> lastMessage;
    QByteArray pending;
    auto deliver = [&](const QByteArray& bytes) {
        const QString line = QString::fromUtf8(bytes);
        Log::append(line + QLatin1Char('\n'), logPath_);
        if (auto message = humanReadable(line))
            lastMessage = std::move(message);
        if (onLine)
            MainThread::post(this, [onLine, line] { onLine(line); });
    };
    child->readOutput(
        [&](ChildProcess::Stream, QByteArrayView chunk) {
            pending.append(chunk);
            qsizetype start = 0;
            for (qsizetype end; (end = pending.indexOf('\n', start)) >= 0; start = end + 1)
                deliver(pending.mid(start, end - start));
            pending.remove(0, start);
        },
        readAfterExitSeconds_);
    if (!pending.isEmpty())
        deliver(pending);

    const int status = child->waitForExit();
    Log::info(QStringLiteral("corvane ") + Log::value(joined) + QStringLiteral(" exited with ") +
              QString::number(status));
    children_->finished(child);
    return PipelineOutcome::fromExitStatus(status, lastMessage);
}

} // namespace corvane
