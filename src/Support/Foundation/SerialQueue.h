#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

namespace corvane {

// A labelled worker thread that runs its tasks one at a time, in the order they were queued.
class SerialQueue {
public:
    explicit SerialQueue(QString label);
    // Runs what is already queued, then ends the thread. Destroyed from one of its own tasks, the
    // queue lets its thread finish the remaining tasks on its own.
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
    // Shared with the thread, so that the thread can outlive a queue destroyed from inside it.
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> tasks;
        bool stopping = false;
    };
    static void run(std::shared_ptr<State> state, QByteArray name);

    QString label_;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

} // namespace corvane
