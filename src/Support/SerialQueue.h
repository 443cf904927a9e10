#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <type_traits>

namespace corvane {

// A labelled worker thread that runs its tasks one at a time, in the order they were queued.
class SerialQueue {
public:
    explicit SerialQueue(QString label);
    // Runs what is already queued, then ends the thread.
    ~SerialQueue();

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const QString& label() const { return label_; }

    void async(std::function<void()> task);

    // Runs the task on the queue and waits for its result. Called from the queue itself, it runs
    // the task at once (waiting for itself would never end).
    template <class F> auto sync(F&& task) -> std::invoke_result_t<F> {
        using R = std::invoke_result_t<F>;
        if (isCurrent())
            return task();
        std::packaged_task<R()> packaged(std::forward<F>(task));
        auto future = packaged.get_future();
        async([&packaged] { packaged(); });
        return future.get();
    }

    // True on the queue's own thread.
    bool isCurrent() const;

private:
    void run();

    QString label_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace corvane
