#include "Platform/Linux/PulseConnection.h"

#include <time.h>

namespace corvane {

std::int64_t monotonicNanos() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

QString pulseStatusText(AudioStatus status) {
    switch (status) {
    case PA_ERR_CONNECTIONREFUSED:
    case PA_ERR_CONNECTIONTERMINATED:
        return QStringLiteral("No sound server is running");
    case PA_ERR_TIMEOUT:
        return QStringLiteral("The sound server does not answer");
    default:
        return QString::fromUtf8(pa_strerror(status));
    }
}

PulseConnection::Lock::Lock(const PulseConnection& connection)
    : loop_(connection.loop_), locked_(!pa_threaded_mainloop_in_thread(connection.loop_)) {
    if (locked_)
        pa_threaded_mainloop_lock(loop_);
}

PulseConnection::Lock::~Lock() {
    if (locked_)
        pa_threaded_mainloop_unlock(loop_);
}

std::expected<std::unique_ptr<PulseConnection>, AudioStatus>
PulseConnection::open(const QString& clientName, std::chrono::milliseconds timeout) {
    std::unique_ptr<PulseConnection> connection(new PulseConnection);
    connection->loop_ = pa_threaded_mainloop_new();
    if (!connection->loop_)
        return std::unexpected(PA_ERR_INTERNAL);
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Corvane");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "corvane");
    connection->context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(connection->loop_),
                                                        clientName.toUtf8().constData(), properties);
    pa_proplist_free(properties);
    if (!connection->context_)
        return std::unexpected(PA_ERR_INTERNAL);
    pa_context_set_state_callback(connection->context_, &PulseConnection::stateChanged, connection.get());

    if (pa_threaded_mainloop_start(connection->loop_) < 0)
        return std::unexpected(PA_ERR_INTERNAL);
    Lock lock(*connection);
    if (pa_context_connect(connection->context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return std::unexpected(PA_ERR_CONNECTIONREFUSED);
    pa_context_state_t state = PA_CONTEXT_UNCONNECTED;
    const bool ready = connection->waitUntil(
        [&] {
            state = pa_context_get_state(connection->context_);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        },
        timeout);
    if (state != PA_CONTEXT_READY)
        return std::unexpected(ready ? PA_ERR_CONNECTIONREFUSED : PA_ERR_TIMEOUT);
    return connection;
}

PulseConnection::~PulseConnection() {
    if (!loop_)
        return;
    if (context_) {
        {
            Lock lock(*this);
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_set_subscribe_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
        }
    }
    pa_threaded_mainloop_stop(loop_);
    if (context_)
        pa_context_unref(context_);
    pa_threaded_mainloop_free(loop_);
}

bool PulseConnection::inLoopThread() const {
    return pa_threaded_mainloop_in_thread(loop_);
}

void PulseConnection::stateChanged(pa_context* context, void* self) {
    auto* connection = static_cast<PulseConnection*>(self);
    const auto state = pa_context_get_state(context);
    if (!PA_CONTEXT_IS_GOOD(state) && !connection->brokenReported_) {
        connection->brokenReported_ = true;
        if (connection->onBroken_)
            connection->onBroken_();
    }
    pa_threaded_mainloop_signal(connection->loop_, 0);
}

bool PulseConnection::wait(pa_operation* operation) {
    if (!operation)
        return false;
    waitUntil([&] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
    if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
        pa_operation_cancel(operation);
    const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
    pa_operation_unref(operation);
    return done;
}

bool PulseConnection::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    struct Deadline {
        pa_threaded_mainloop* loop;
        bool passed = false;
    } deadline{loop_};
    auto* event = pa_context_rttime_new(
        context_,
        pa_rtclock_now() + pa_usec_t(std::chrono::duration_cast<std::chrono::microseconds>(timeout).count()),
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* d) {
            auto* reached = static_cast<Deadline*>(d);
            reached->passed = true;
            pa_threaded_mainloop_signal(reached->loop, 0);
        },
        &deadline);
    bool result;
    while (!(result = done()) && !deadline.passed && PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)))
        pa_threaded_mainloop_wait(loop_);
    if (event)
        pa_threaded_mainloop_get_api(loop_)->time_free(event);
    return result;
}

void PulseConnection::signalSuccess(pa_context*, int, void* connection) {
    static_cast<PulseConnection*>(connection)->signal();
}

void PulseConnection::signal() {
    pa_threaded_mainloop_signal(loop_, 0);
}

bool PulseConnection::isBroken() const {
    return !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_));
}

AudioStatus PulseConnection::lastError() const {
    const int error = pa_context_errno(context_);
    return error != 0 ? error : PA_ERR_CONNECTIONTERMINATED;
}

void PulseConnection::setOnBroken(std::function<void()> callback) {
    Lock lock(*this);
    onBroken_ = std::move(callback);
}

} // namespace corvane
