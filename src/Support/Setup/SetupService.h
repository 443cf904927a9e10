#pragma once

#include "Support/Foundation/Clock.h"
#include "Support/Foundation/Date.h"
#include "Support/Setup/ModelDownloadProgress.h"
#include "Support/Setup/PrerequisiteCheck.h"
#include "Support/Setup/SetupFailure.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class ChildProcess;
class OwnedChildren;
class TerminalLauncher;

// Knows whether the machine is ready to process calls: runs the tool's checks and keeps them, and
// is the runner of every setup-side run of the tool (checks, model download, model lists).
// Everything but the runs themselves lives on the main thread.
class SetupService : public QObject {
    Q_OBJECT
public:
    // The outside tools whose login runs in a terminal.
    enum class LoginTool { claude, codex };
    // Less than 1.5 GB free refuses a download.
    static constexpr double leastFreeBytesForADownload = 1'500'000'000;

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
    const ModelDownloadProgress& progress() const { return progress_; }
    // What the download run said in its "ready" event; absent when it said nothing.
    std::optional<bool> setupReportedReady() const { return setupReportedReady_; }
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

    // --- the model download (`setup --json`) ---
    // Starts the download unless one runs or the home's volume has too little room.
    void download();
    // Ends a running download so that the next download() resumes it; nothing while idle.
    void pause();
    // A forced check, then a download when a required model is missing.
    void downloadWhatTheChosenModelNeeds();
    void setFailure(std::optional<SetupFailure> failure);

    // --- terminal logins ---
    // Writes the tool's login script to loginScriptDirectory() and runs it in a terminal; without
    // a known tool path, Claude's setup page opens instead (Codex: nothing). Failures go to failure().
    void login(LoginTool tool);
    static QString loginScriptDirectory();
    static QString loginScriptName(LoginTool tool);
    // The script that runs the tool's login with the tool's folder first on PATH.
    static QByteArray loginScript(const QString& toolPath, const QString& loginArguments);

    // Seams: free bytes on the home's volume (absent: unknown; empty: the file system's answer) and
    // the terminal (null: the desktop's).
    void setFreeBytes(std::function<std::optional<qint64>()> freeBytes);
    void setTerminalLauncher(TerminalLauncher* terminal);

    // A "check" line of `doctor --json`, or absent.
    static std::optional<PrerequisiteCheck> parseCheck(const QString& line);
    // Some check that was not ok before is ok now; never from an empty list.
    static bool prerequisitesBecameReady(const QList<PrerequisiteCheck>& from,
                                         const QList<PrerequisiteCheck>& to);

signals:
    void changed();

private:
    void checkCompleted(const QStringList& lines, int status);
    void receive(const QString& line);
    void downloadCompleted(const QStringList& lines, int status);
    std::optional<qint64> freeBytes() const;
    void runWhatWaitedForTheCheck();

    Clock& clock_;
    QList<PrerequisiteCheck> checks_;
    bool checking_ = false;
    bool downloading_ = false;
    bool paused_ = false;
    std::optional<SetupFailure> failure_;
    ModelDownloadProgress progress_;
    std::optional<bool> setupReportedReady_;
    std::function<std::optional<qint64>()> freeBytes_;
    TerminalLauncher* terminal_ = nullptr;
    OwnedChildren* children_;
    // The running model download.
    std::shared_ptr<ChildProcess> setupProcess_;
    Date lastCheck_ = Date::min();
    QList<std::function<void()>> afterTheNextCheck_;
};

} // namespace corvane
