#include "Platform/QuitSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace corvane {

namespace {
std::atomic<int> writeEnd{-1};

void onSignal(int number) {
    const int saved = errno;
    const int fd = writeEnd.load();
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(number);
        [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

constexpr int handled[] = {SIGTERM, SIGINT};
} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    if (writeEnd.load() >= 0 || ::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    writeEnd.store(pipe_[1]);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : handled)
        ::sigaction(number, &action, nullptr);
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &QuitSignals::readPipe);
}

QuitSignals::~QuitSignals() {
    if (!notifier_)
        return;
    for (const int number : handled)
        ::signal(number, SIG_DFL);
    writeEnd.store(-1);
    notifier_.reset();
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void QuitSignals::readPipe() {
    unsigned char bytes[16];
    const auto count = ::read(pipe_[0], bytes, sizeof bytes);
    // Signals that arrived together ask once; the quit path itself runs only once anyway.
    if (count > 0)
        emit quitRequested(bytes[0]);
}

} // namespace corvane
