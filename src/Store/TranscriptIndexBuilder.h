#pragma once

#include "Store/TranscriptIndex.h"

#include <QList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

namespace corvane {

// Prepares transcripts for the search index on a thread of its own at idle priority, so that the
// first build of a large library takes only what the machine leaves unused and never holds up the
// store's queue. The store takes the outcomes in on its queue; a search that cannot wait takes the
// jobs not yet started and prepares them itself.
class TranscriptIndexBuilder {
public:
    // ready: called on the builder's thread when outcomes are waiting to be taken, once until they
    // are taken.
    explicit TranscriptIndexBuilder(std::function<void()> ready);
    // Finishes the job in hand and ends the thread; queued jobs are dropped.
    ~TranscriptIndexBuilder();

    TranscriptIndexBuilder(const TranscriptIndexBuilder&) = delete;
    TranscriptIndexBuilder& operator=(const TranscriptIndexBuilder&) = delete;

    // Queues the jobs; one replaces a queued job of the same call.
    void submit(const QList<TranscriptIndex::Job>& jobs);
    // The queued jobs that have not started, taken away.
    QList<TranscriptIndex::Job> takeQueued();
    QList<TranscriptIndex::Outcome> takeOutcomes();
    // Waits until no job is queued or in hand (tests and tools).
    void waitUntilIdle();

private:
    void run();

    std::function<void()> ready_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<TranscriptIndex::Job> queued_;
    QList<TranscriptIndex::Outcome> outcomes_;
    bool busy_ = false;
    bool notified_ = false;
    bool stopping_ = false;
    std::unique_ptr<QThread> thread_;
};

} // namespace corvane
