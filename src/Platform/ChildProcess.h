#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <sys/types.h>

namespace corvane {

// What to start. The child gets standard input from /dev/null and a process group of its own, so
// that terminate and kill reach whatever it starts in turn.
struct ChildProcessSpec {
    enum class Output {
        merged,   // standard output and standard error share one pipe
        separate, // one pipe each
    };

    QString program;
    QStringList arguments;
    // The whole environment as "NAME=value" entries; absent: the application's own.
    std::optional<QStringList> environment;
    Output output = Output::merged;
};

// The system's reason for not starting a child (its errno text).
struct ProcessLaunchError {
    QString description;
    bool operator==(const ProcessLaunchError&) const = default;
};

// One started child. Thread-safe: a lane reads and waits while another thread may terminate it.
class ChildProcess {
public:
    enum class Stream { output, error };

    static std::expected<std::shared_ptr<ChildProcess>, ProcessLaunchError>
    start(const ChildProcessSpec& spec);

    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

    // Whether the direct child has not yet exited (it is reaped on the first look after it has).
    bool isRunning();
    // SIGTERM and SIGKILL to the child's process group, while the child has not been reaped.
    void terminate();
    void kill();

    // Reads the pipes until they reach end of data, handing each chunk over as it arrives. Once
    // the direct child has exited, reading goes on for at most `afterExitSeconds`: a grandchild that
    // inherited a pipe must not hold the reader. Closes the pipes before returning.
    void readOutput(const std::function<void(Stream, QByteArrayView)>& onData, double afterExitSeconds = 0.5);

    // Blocks until the child has exited. The status is the exit code, or 128 + the signal number
    // for a child ended by a signal.
    int waitForExit();

private:
    ChildProcess(pid_t pid, int outputFd, int errorFd);
    bool reapLocked(bool block);

    const pid_t pid_;
    int outputFd_;
    int errorFd_;
    std::mutex mutex_;
    std::optional<int> status_;
};

} // namespace corvane
