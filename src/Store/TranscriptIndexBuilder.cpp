#include "Store/TranscriptIndexBuilder.h"

#include <QSet>
#include <QThread>

namespace corvane {

namespace {
// Outcomes held at most before the builder waits for the store to take them: each is a call's
// folded text, and the store may be busy.
constexpr qsizetype mostWaiting = 128;
} // namespace

TranscriptIndexBuilder::TranscriptIndexBuilder(std::function<void()> ready) : ready_(std::move(ready)) {
    thread_.reset(QThread::create([this] { run(); }));
    thread_->setObjectName(QStringLiteral("corvane.index"));
    thread_->start(QThread::IdlePriority);
}

TranscriptIndexBuilder::~TranscriptIndexBuilder() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queued_.clear();
    }
    wake_.notify_all();
    thread_->wait();
}

void TranscriptIndexBuilder::submit(const QList<TranscriptIndex::Job>& jobs) {
    if (jobs.isEmpty())
        return;
    QSet<QString> calls;
    calls.reserve(jobs.size());
    for (const auto& job : jobs)
        calls.insert(job.call);
    {
        std::lock_guard lock(mutex_);
        std::erase_if(queued_,
                      [&](const TranscriptIndex::Job& queued) { return calls.contains(queued.call); });
        queued_.insert(queued_.end(), jobs.begin(), jobs.end());
    }
    wake_.notify_all();
}

QList<TranscriptIndex::Job> TranscriptIndexBuilder::takeQueued() {
    QList<TranscriptIndex::Job> taken;
    {
        std::lock_guard lock(mutex_);
        taken.reserve(qsizetype(queued_.size()));
        for (auto& job : queued_)
            taken.append(std::move(job));
        queued_.clear();
    }
    wake_.notify_all();
    return taken;
}

QList<TranscriptIndex::Outcome> TranscriptIndexBuilder::takeOutcomes() {
    QList<TranscriptIndex::Outcome> taken;
    {
        std::lock_guard lock(mutex_);
        taken.swap(outcomes_);
        notified_ = false;
    }
    wake_.notify_all();
    return taken;
}

void TranscriptIndexBuilder::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return stopping_ || (queued_.empty() && !busy_); });
}

void TranscriptIndexBuilder::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock,
                   [this] { return stopping_ || (!queued_.empty() && outcomes_.size() < mostWaiting); });
        if (stopping_)
            return;
        TranscriptIndex::Job job = std::move(queued_.front());
        queued_.pop_front();
        busy_ = true;
        lock.unlock();
        TranscriptIndex::Outcome outcome = TranscriptIndex::prepare(job);
        lock.lock();
        outcomes_.append(std::move(outcome));
        const bool tell = !notified_ && (queued_.empty() || outcomes_.size() >= mostWaiting / 2);
        notified_ = notified_ || tell;
        if (tell) {
            lock.unlock();
            ready_();
            lock.lock();
        }
        busy_ = false;
        wake_.notify_all();
    }
}

} // namespace corvane
