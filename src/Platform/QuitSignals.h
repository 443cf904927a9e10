#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace corvane {

// Turns SIGTERM and SIGINT into a main-thread signal, so that quitting from outside takes the
// application's own quit path. One instance per process; it restores the default handlers when it
// goes.
class QuitSignals : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

    bool isInstalled() const { return notifier_ != nullptr; }

signals:
    // The signal number that asked; emitted on the main thread.
    void quitRequested(int signalNumber);

private:
    void readPipe();

    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace corvane
