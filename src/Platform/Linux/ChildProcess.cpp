#include "Platform/ChildProcess.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace corvane {

namespace {

using SteadyClock = std::chrono::steady_clock;

void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The spawn attributes and file actions, released on every path out of start().
struct SpawnSetup {
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    SpawnSetup() {
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

} // namespace

std::expected<std::shared_ptr<ChildProcess>, ProcessLaunchError>
ChildProcess::start(const ChildProcessSpec& spec) {
    int output[2] = {-1, -1};
    int error[2] = {-1, -1};
    if (::pipe2(output, O_CLOEXEC) != 0)
        return std::unexpected(ProcessLaunchError{errnoText(errno)});
    const bool separate = spec.output == ChildProcessSpec::Output::separate;
    if (separate && ::pipe2(error, O_CLOEXEC) != 0) {
        const int saved = errno;
        closeFd(output[0]);
        closeFd(output[1]);
        return std::unexpected(ProcessLaunchError{errnoText(saved)});
    }

    // A socket rather than a pipe: writing to a child that closed its end then fails with EPIPE
    // (MSG_NOSIGNAL) instead of raising SIGPIPE in this process.
    int input[2] = {-1, -1};
    if (spec.input && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0) {
        const int saved = errno;
        closeFd(output[0]);
        closeFd(output[1]);
        closeFd(error[0]);
        closeFd(error[1]);
        return std::unexpected(ProcessLaunchError{errnoText(saved)});
    }

    SpawnSetup setup;
    // A group of its own, default signal dispositions and an empty mask: the worker thread that
    // launches may block signals, and the child must still die of SIGTERM.
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setflags(&setup.attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    if (spec.input)
        posix_spawn_file_actions_adddup2(&setup.actions, input[1], 0);
    else
        posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&setup.actions, separate ? error[1] : output[1], 2);
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);

    const QByteArray program = QFile::encodeName(spec.program);
    std::vector<QByteArray> argumentBytes{program};
    for (const QString& argument : spec.arguments)
        argumentBytes.push_back(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& bytes : argumentBytes)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);

    std::vector<QByteArray> environmentBytes;
    std::vector<char*> envp;
    if (spec.environment) {
        for (const QString& entry : *spec.environment)
            environmentBytes.push_back(entry.toUtf8());
        for (QByteArray& bytes : environmentBytes)
            envp.push_back(bytes.data());
        envp.push_back(nullptr);
    }

    pid_t pid = -1;
    const int result = ::posix_spawn(&pid, program.constData(), &setup.actions, &setup.attributes,
                                     argv.data(), spec.environment ? envp.data() : environ);
    closeFd(output[1]);
    closeFd(error[1]);
    closeFd(input[1]);
    if (result != 0) {
        closeFd(output[0]);
        closeFd(error[0]);
        closeFd(input[0]);
        return std::unexpected(ProcessLaunchError{errnoText(result)});
    }
    if (input[0] >= 0)
        ::fcntl(input[0], F_SETFL, ::fcntl(input[0], F_GETFL) | O_NONBLOCK);
    return std::shared_ptr<ChildProcess>(
        new ChildProcess(pid, output[0], error[0], input[0], spec.input.value_or(QByteArray())));
}

ChildProcess::ChildProcess(pid_t pid, int outputFd, int errorFd, int inputFd, QByteArray input)
    : pid_(pid), outputFd_(outputFd), errorFd_(errorFd), inputFd_(inputFd), input_(std::move(input)) {}

ChildProcess::~ChildProcess() {
    closeFd(outputFd_);
    closeFd(errorFd_);
    closeFd(inputFd_);
    std::lock_guard lock(mutex_);
    reapLocked(false);
}

bool ChildProcess::reapLocked(bool block) {
    if (status_)
        return true;
    int raw = 0;
    pid_t result;
    do {
        result = ::waitpid(pid_, &raw, block ? 0 : WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == pid_) {
        status_ = WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : WEXITSTATUS(raw);
        return true;
    }
    if (result < 0) {
        // Someone else reaped it (ECHILD): it is gone, with an unknown status.
        status_ = 128 + SIGKILL;
        return true;
    }
    return false;
}

bool ChildProcess::isRunning() {
    std::lock_guard lock(mutex_);
    return !reapLocked(false);
}

void ChildProcess::terminate() {
    // Under the lock the child is not reaped yet, so its group id cannot belong to someone else.
    std::lock_guard lock(mutex_);
    if (!status_)
        ::killpg(pid_, SIGTERM);
}

void ChildProcess::kill() {
    std::lock_guard lock(mutex_);
    if (!status_)
        ::killpg(pid_, SIGKILL);
}

int ChildProcess::waitForExit() {
    // Wait without reaping, so that terminate() never signals a recycled group id.
    siginfo_t info{};
    while (::waitid(P_PID, id_t(pid_), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    std::lock_guard lock(mutex_);
    reapLocked(true);
    return *status_;
}

bool ChildProcess::feedInput() {
    while (inputFd_ >= 0 && inputWritten_ < input_.size()) {
        const ssize_t n = ::send(inputFd_, input_.constData() + inputWritten_,
                                 std::size_t(input_.size() - inputWritten_), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            inputWritten_ += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        break;
    }
    closeFd(inputFd_);
    return false;
}

void ChildProcess::readOutput(const std::function<void(Stream, QByteArrayView)>& onData,
                              double afterExitSeconds) {
    feedInput();
    constexpr int pollMilliseconds = 50;
    char buffer[65536];
    struct Source {
        int* fd;
        Stream stream;
    };
    std::vector<Source> sources{{&outputFd_, Stream::output}};
    if (errorFd_ >= 0)
        sources.push_back({&errorFd_, Stream::error});

    // Returns false at end of data (or a read error), which closes that pipe.
    auto readOnce = [&](Source& source) {
        for (;;) {
            const ssize_t n = ::read(*source.fd, buffer, sizeof buffer);
            if (n > 0) {
                onData(source.stream, QByteArrayView(buffer, n));
                return true;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN)
                return true;
            closeFd(*source.fd);
            return false;
        }
    };
    auto anyOpen = [&] {
        for (const Source& source : sources)
            if (*source.fd >= 0)
                return true;
        return false;
    };

    std::optional<SteadyClock::time_point> deadline;
    while (anyOpen()) {
        if (!deadline && !isRunning())
            deadline = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                std::chrono::duration<double>(afterExitSeconds));
        int timeout = pollMilliseconds;
        if (deadline) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - SteadyClock::now()).count();
            if (left <= 0)
                break;
            timeout = int(std::min<long long>(left, pollMilliseconds));
        }
        std::vector<pollfd> fds;
        std::vector<Source*> polled;
        for (Source& source : sources) {
            if (*source.fd < 0)
                continue;
            fds.push_back({*source.fd, POLLIN, 0});
            polled.push_back(&source);
        }
        const bool feeding = inputFd_ >= 0;
        if (feeding)
            fds.push_back({inputFd_, POLLOUT, 0});
        const int ready = ::poll(fds.data(), fds.size(), timeout);
        if (ready < 0 && errno != EINTR)
            break;
        for (size_t i = 0; ready > 0 && i < polled.size(); ++i)
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))
                readOnce(*polled[i]);
        if (feeding && ready > 0 && fds.back().revents)
            feedInput();
    }

    // Past the deadline: take what is already in the pipes, then let go of them.
    for (Source& source : sources) {
        if (*source.fd < 0)
            continue;
        ::fcntl(*source.fd, F_SETFL, ::fcntl(*source.fd, F_GETFL) | O_NONBLOCK);
        for (int chunks = 0; chunks < 64 && *source.fd >= 0; ++chunks) {
            const ssize_t n = ::read(*source.fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            onData(source.stream, QByteArrayView(buffer, n));
        }
        closeFd(*source.fd);
    }
    closeFd(inputFd_);
}

} // namespace corvane
