#pragma once

#include "Pipeline/PipelineOutcome.h"
#include "Support/SerialQueue.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

namespace corvane {

class Clock;
class OwnedChildren;

// Runs the command line tool for the application model: one run at a time on each of two lanes,
// every output line forwarded as it arrives and copied to pipeline.log, the exit status turned into
// an outcome. Lines and outcomes arrive on the main thread; they are dropped once the runner is gone.
class PipelineRunner : public QObject {
public:
    enum class Lane {
        processing,   // "process"
        housekeeping, // "init", "recover", "import"
    };

    using LineHandler = std::function<void(const QString& line)>;
    using Completion = std::function<void(const PipelineOutcome& outcome)>;
    // The stored summary keys as environment variables (name → key); filled by the key store.
    using SummaryKeyProvider = std::function<std::map<QString, QString>()>;

    struct Options {
        QString logPath;                   // empty: <home>/logs/pipeline.log at creation
        OwnedChildren* children = nullptr; // null: OwnedChildren::shared()
        const Clock* clock = nullptr;      // null: Clock::system(), for the header time
        double readAfterExitSeconds = 0.5;
    };

    explicit PipelineRunner(QObject* parent = nullptr);
    explicit PipelineRunner(Options options, QObject* parent = nullptr);
    ~PipelineRunner() override;

    // Returns at once. onLine is called once per output line, in order, and the completion
    // exactly once after the last line, both on the main thread.
    void run(const QStringList& arguments, Lane lane, LineHandler onLine, Completion completion);

    const QString& logPath() const { return logPath_; }

    // The tool: CORVANE_CLI when set and not empty (whether or not the file exists), else
    // "corvane" beside the application's executable when it is there, else none.
    static std::optional<QString> bundledCLI();
    static std::optional<QString> bundledCLI(const QString& applicationDirectory);

    // The application's environment, PATH extended, the stored summary keys (over inherited
    // variables of the same name) and CORVANE_HOME, as "NAME=value" entries.
    static QStringList environment();
    // The application's own environment with CORVANE_HOME, for runs that take nothing else.
    static QStringList applicationEnvironment();
    static void setSummaryKeyProvider(SummaryKeyProvider provider);

    // A line's readable message: a JSON object line's "message" text (none without one), or the
    // trimmed line itself; none for a blank line.
    static std::optional<QString> humanReadable(const QString& line);

private:
    PipelineOutcome execute(const QStringList& arguments, const LineHandler& onLine);

    QString logPath_;
    OwnedChildren* children_;
    const Clock* clock_;
    double readAfterExitSeconds_;
    // Last, so that the lanes finish their work before anything they use goes away.
    SerialQueue processingQueue_{QStringLiteral("dev.tavlo.corvane.pipeline")};
    SerialQueue housekeepingQueue_{QStringLiteral("dev.tavlo.corvane.pipeline.housekeeping")};
};

} // namespace corvane
