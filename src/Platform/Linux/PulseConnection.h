#pragma once

// One libpulse context on its own threaded main loop. Everything that touches the context runs
// either on the loop's thread (callbacks) or under Lock.

#include "Platform/AudioSystemError.h"

#include <QString>

#include <pulse/pulseaudio.h>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>

namespace corvane {

class PulseConnection {
public:
    // Connects and waits until the server answers. Never autospawns a server and never waits
    // longer than the timeout: a missing or hung server is an error.
    static std::expected<std::unique_ptr<PulseConnection>, AudioStatus>
    open(const QString& clientName, std::chrono::milliseconds timeout = std::chrono::seconds(3));
    ~PulseConnection();

    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    pa_threaded_mainloop* loop() const { return loop_; }
    pa_context* context() const { return context_; }
    bool inLoopThread() const;

    // Holds the loop's lock; a no-op on the loop's own thread, where the lock is already held.
    class Lock {
    public:
        explicit Lock(const PulseConnection& connection);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* loop_;
        bool locked_;
    };

    // With the lock held and off the loop thread: waits until the operation is no longer running.
    // False when it was cancelled (the connection failed), could not be made, or took too long.
    bool wait(pa_operation* operation);
    // With the lock held and off the loop thread: waits until `done` holds, the connection breaks
    // or the time is up, so that a server that stops answering never hangs its caller. Whether
    // `done` holds.
    bool waitUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = std::chrono::seconds(3));
    // Wakes every wait(); for callbacks on the loop thread.
    void signal();
    // A completion callback for operations that answer with success or failure only; the user data
    // is the connection. Without a callback that signals, wait() would not wake when they finish.
    static void signalSuccess(pa_context* context, int success, void* connection);

    // Whether the context has failed or been terminated.
    bool isBroken() const;
    // The context's last error as a status (never 0 once broken).
    AudioStatus lastError() const;

    // Called on the loop thread when the context breaks (the server went away).
    void setOnBroken(std::function<void()> callback);

private:
    PulseConnection() = default;
    static void stateChanged(pa_context* context, void* self);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::function<void()> onBroken_;
    bool brokenReported_ = false;
};

// A readable text for a status: the server's own wording, "No sound server is running" when no
// server could be reached, or "The sound server does not answer" when one stopped answering.
QString pulseStatusText(AudioStatus status);

// The monotonic clock in nanoseconds, the base of every buffer's host time.
std::int64_t monotonicNanos();

} // namespace corvane
