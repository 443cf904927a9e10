#pragma once

#include "Support/Clock.h"
#include "Support/Date.h"
#include "Support/PrerequisiteCheck.h"
#include "Support/SetupFailure.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class ChildProcess;
class OwnedChildren;

// Knows whether the machine is ready to process calls: runs the tool's checks and keeps them, and
// is the runner of every setup-side run of the tool (checks, model download, model lists).
// Everything but the runs themselves lives on the main thread.
class SetupService : public QObject {
    Q_OBJECT
public:
    using LineHandler = std::function<void(const QString& line)>;
    using Completion = std::function<void(const QStringList& lines, int status)>;

    // children: the owner of the runs (null: OwnedChildren::shared()).
    explicit SetupService(Clock& clock = Clock::system(), OwnedChildren* children = nullptr,
                          QObject* parent = nullptr);
    ~SetupService() override;

    // The process-wide service, created at first use.
    static SetupService& shared();

    const QList<PrerequisiteCheck>& checks() const { return checks_; }
    bool checking() const { return checking_; }
    bool downloading() const { return downloading_; }
    bool paused() const { return paused_; }
    const std::optional<SetupFailure>& failure() const { return failure_; }
    Date lastCheck() const { return lastCheck_; }
    // Some required check is known and not ok.
    bool prerequisitesAreMissing() const;

    // Run when a prerequisite has become ready.
    std::function<void()> onPrerequisitesChanged;

    // Asks for a check run. `then` runs after the next run has ended, or at once when an unforced
    // request comes within 5 seconds of the last run's start.
    void refresh(bool force, std::function<void()> then = {});

    // Runs the tool with the arguments on a background thread. `line` gets each complete
    // standard-output line as it arrives, `completion` every line and the exit status; both on
    // the main thread. Standard error goes to <home>/logs/setup.log. `trackSetup` marks the run
    // as the model download.
    void execute(const QStringList& arguments, bool trackSetup, LineHandler line, Completion completion);

    // Download state, set by the model download.
    void setDownloading(bool downloading);
    void setPaused(bool paused);
    void setFailure(std::optional<SetupFailure> failure);
    // Ends the running model download, if any.
    void terminateSetupProcess();

    // A "check" line of `doctor --json`, or absent.
    static std::optional<PrerequisiteCheck> parseCheck(const QString& line);
    // Some check that was not ok before is ok now; never from an empty list.
    static bool prerequisitesBecameReady(const QList<PrerequisiteCheck>& from,
                                         const QList<PrerequisiteCheck>& to);

signals:
    void changed();

private:
    void checkCompleted(const QStringList& lines, int status);
    void runWhatWaitedForTheCheck();

    Clock& clock_;
    QList<PrerequisiteCheck> checks_;
    bool checking_ = false;
    bool downloading_ = false;
    bool paused_ = false;
    std::optional<SetupFailure> failure_;
    OwnedChildren* children_;
    // The running model download.
    std::shared_ptr<ChildProcess> setupProcess_;
    Date lastCheck_ = Date::min();
    QList<std::function<void()>> afterTheNextCheck_;
};

} // namespace corvane
