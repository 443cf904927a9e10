#pragma once

#include "Pipeline/PipelineOutcome.h"
#include "Support/Config/ToolEnvironment.h"
#include "Support/Foundation/SerialQueue.h"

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
    using SummaryKeyProvider = ToolEnvironment::SummaryKeyProvider;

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

    // Where the tool is and what it runs with (see ToolEnvironment).
    static std::optional<QString> bundledCLI() { return ToolEnvironment::bundledCLI(); }
    static std::optional<QString> bundledCLI(const QString& applicationDirectory) {
        return ToolEnvironment::bundledCLI(applicationDirectory);
    }
    static QStringList environment() { return ToolEnvironment::environment(); }
    static QStringList applicationEnvironment() { return ToolEnvironment::applicationEnvironment(); }
    static void setSummaryKeyProvider(SummaryKeyProvider provider) {
        ToolEnvironment::setSummaryKeyProvider(std::move(provider));
    }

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
