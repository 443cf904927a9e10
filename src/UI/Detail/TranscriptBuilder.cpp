#include "UI/Detail/TranscriptBuilder.h"

#include "Support/Foundation/MainThread.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <mutex>

namespace corvane {

namespace {

// The opening: turns of at least this much text, a few screens at any text size, so that a long
// call shows at once while the rest of its text is made.
constexpr qsizetype openingCharacters = 6000;

qsizetype openingTurns(const TranscriptLayout& layout) {
    qsizetype characters = 0;
    for (qsizetype i = 0; i < layout.paragraphs.size(); ++i) {
        characters += layout.paragraphs[i].label.size() + layout.paragraphs[i].text.size();
        if (characters >= openingCharacters)
            return i + 1;
    }
    return layout.paragraphs.size();
}

std::unique_ptr<QTextDocument> filled(const TranscriptLayout& layout, const QPalette& palette,
                                      qsizetype turns) {
    auto document = std::make_unique<QTextDocument>();
    // No page until a view takes it: nothing is laid out here.
    document->setPageSize(QSizeF(0, 0));
    layout.fill(*document, palette, turns);
    return document;
}

} // namespace

struct TranscriptBuilder::Job::State {
    Request request; // the worker's once started
    std::mutex mutex;
    std::condition_variable ready;
    std::optional<Built> opening; // their documents already the main thread's
    std::optional<Built> built;
    bool cancelled = false;
    bool taken = false;
    std::function<void(Built)> done; // main thread only
};

TranscriptBuilder::TranscriptBuilder() : queue_(QStringLiteral("dev.tavlo.corvane.transcripts")) {}

TranscriptBuilder::~TranscriptBuilder() = default;

TranscriptBuilder::Built TranscriptBuilder::build(const Request& request) {
    TranscriptLayout layout(request.transcript, request.disclosure, request.scale, request.fonts);
    const qsizetype turns = layout.paragraphs.size();
    auto document = filled(layout, request.palette, turns);
    return {std::move(layout), std::move(document), turns};
}

std::unique_ptr<TranscriptBuilder::Job> TranscriptBuilder::start(Request request,
                                                                 std::function<void(Built)> done) {
    auto state = std::make_shared<Job::State>();
    state->request = std::move(request);
    state->done = std::move(done);
    auto job = std::unique_ptr<Job>(new Job);
    job->state_ = state;
    QThread* main = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
    // Hands the opening or the whole text over on the main thread, unless it is no longer wanted.
    const auto deliver = [state](std::optional<Built> Job::State::*slot) {
        MainThread::post([state, slot] {
            std::optional<Built> delivered;
            std::function<void(Built)> hand;
            {
                const std::lock_guard lock(state->mutex);
                delivered = std::exchange((*state).*slot, std::nullopt);
                if (state->taken || state->cancelled || !delivered)
                    return;
                state->taken = slot == &Job::State::built;
                hand = state->taken ? std::move(state->done) : state->done;
            }
            if (hand)
                hand(std::move(*delivered));
        });
    };
    queue_.async([state, main, deliver] {
        // Each step is kept only while the text is wanted; an unwanted one goes here, where its
        // document belongs.
        const auto keep = [&](std::optional<Built> Job::State::*slot, Built built) {
            const std::lock_guard lock(state->mutex);
            if (!main)
                state->cancelled = true; // no main thread to take it: the waiter makes it itself
            if (state->cancelled)
                return false;
            built.document->moveToThread(main);
            (*state).*slot = std::move(built);
            return true;
        };
        {
            const std::lock_guard lock(state->mutex);
            if (!main)
                state->cancelled = true;
            if (state->cancelled) {
                state->ready.notify_all();
                return;
            }
        }
        const Request& asked = state->request;
        TranscriptLayout layout(asked.transcript, asked.disclosure, asked.scale, asked.fonts);
        const qsizetype opening = openingTurns(layout);
        if (opening < layout.paragraphs.size() / 2) {
            if (!keep(&Job::State::opening, {layout, filled(layout, asked.palette, opening), opening}))
                return state->ready.notify_all();
            deliver(&Job::State::opening);
        }
        const qsizetype turns = layout.paragraphs.size();
        auto document = filled(layout, asked.palette, turns);
        const bool kept = keep(&Job::State::built, {std::move(layout), std::move(document), turns});
        state->ready.notify_all();
        if (kept)
            deliver(&Job::State::built);
    });
    return job;
}

TranscriptBuilder::Job::~Job() {
    cancel();
}

std::optional<TranscriptBuilder::Built> TranscriptBuilder::Job::wait() {
    std::unique_lock lock(state_->mutex);
    state_->ready.wait(lock, [this] { return state_->built || state_->cancelled || state_->taken; });
    if (state_->cancelled || state_->taken)
        return std::nullopt;
    state_->taken = true;
    return std::exchange(state_->built, std::nullopt);
}

void TranscriptBuilder::Job::cancel() {
    // What was made goes on this thread, the one its documents belong to.
    std::optional<Built> opening, built;
    std::function<void(Built)> done;
    {
        const std::lock_guard lock(state_->mutex);
        state_->cancelled = true;
        opening = std::exchange(state_->opening, std::nullopt);
        built = std::exchange(state_->built, std::nullopt);
        done = std::move(state_->done);
    }
}

} // namespace corvane
