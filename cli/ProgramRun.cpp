#include "ProgramRun.h"

#include "StopSignal.h"

#include "Platform/ChildProcess.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace corvane::cli {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Watches a running program on a thread of its own: a stop signal or the time limit terminates its
// group, and a group still there two seconds later is killed.
class Watch {
public:
    enum class Ended { byItself, stopped, timedOut };

    Watch(std::shared_ptr<ChildProcess> child, std::optional<double> limitSeconds)
        : child_(std::move(child)), thread_([this, limitSeconds] { watch(limitSeconds); }) {}

    ~Watch() { finish(); }

    // Waits for the watch to let go; what ended the program.
    Ended finish() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
        return ended_;
    }

private:
    void watch(std::optional<double> limitSeconds) {
        const auto start = SteadyClock::now();
        std::unique_lock lock(mutex_);
        std::optional<SteadyClock::time_point> killAt;
        while (!done_) {
            wake_.wait_for(lock, std::chrono::milliseconds(50));
            if (done_)
                break;
            const auto now = SteadyClock::now();
            if (killAt) {
                if (now >= *killAt) {
                    child_->kill();
                    killAt = SteadyClock::time_point::max();
                }
                continue;
            }
            const bool stop = StopSignal::requested();
            const bool late =
                limitSeconds && std::chrono::duration<double>(now - start).count() > *limitSeconds;
            if (stop || late) {
                ended_ = stop ? Ended::stopped : Ended::timedOut;
                child_->terminate();
                killAt = now + std::chrono::seconds(2);
            }
        }
    }

    std::shared_ptr<ChildProcess> child_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    Ended ended_ = Ended::byItself;
    std::thread thread_;
};

} // namespace

Step<ProgramResult> runProgram(const QString& name, const QString& program, const QStringList& arguments,
                               const QByteArray& input, std::optional<double> limitSeconds) {
    ChildProcessSpec spec;
    spec.program = program;
    spec.arguments = arguments;
    spec.output = ChildProcessSpec::Output::separate;
    spec.input = input;
    auto started = ChildProcess::start(spec);
    if (!started)
        return std::unexpected(ProcessStop::failed(
            QStringLiteral("%1 could not be started: %2.").arg(name, started.error().description)));
    const std::shared_ptr<ChildProcess> child = *started;

    ProgramResult result;
    Watch watch(child, limitSeconds);
    child->readOutput([&](ChildProcess::Stream stream, QByteArrayView chunk) {
        (stream == ChildProcess::Stream::output ? result.output : result.error).append(chunk);
    });
    result.status = child->waitForExit();
    switch (watch.finish()) {
    case Watch::Ended::stopped:
        return std::unexpected(ProcessStop::interrupted());
    case Watch::Ended::timedOut:
        return std::unexpected(ProcessStop::failed(QStringLiteral("%1 did not answer within %2 seconds.")
                                                       .arg(name, QString::number(*limitSeconds))));
    case Watch::Ended::byItself:
        break;
    }
    return result;
}

QString lastLine(const QByteArray& output) {
    const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = it->trimmed();
        if (!line.isEmpty())
            return line.left(300);
    }
    return {};
}

} // namespace corvane::cli
