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

// What to start. The child gets a process group of its own, so that terminate and kill reach
// whatever it starts in turn, and standard input from /dev/null unless `input` is given.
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
    // Bytes for the child's standard input, written while readOutput() reads; end of data after them.
    std::optional<QByteArray> input;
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

    // Reads the pipes until they reach end of data, handing each chunk over as it arrives, and
    // writes the spec's input meanwhile (a child that stops reading it loses the rest). Once
    // the direct child has exited, reading goes on for at most `afterExitSeconds`: a grandchild that
    // inherited a pipe must not hold the reader. Closes the pipes before returning.
    void readOutput(const std::function<void(Stream, QByteArrayView)>& onData, double afterExitSeconds = 0.5);

    // Blocks until the child has exited. The status is the exit code, or 128 + the signal number
    // for a child ended by a signal.
    int waitForExit();

private:
    ChildProcess(pid_t pid, int outputFd, int errorFd, int inputFd, QByteArray input);
    bool reapLocked(bool block);
    // Writes what the child's standard input can take now; false once it is all written or refused.
    bool feedInput();

    const pid_t pid_;
    int outputFd_;
    int errorFd_;
    int inputFd_;
    QByteArray input_;
    qsizetype inputWritten_ = 0;
    std::mutex mutex_;
    std::optional<int> status_;
};

} // namespace corvane
