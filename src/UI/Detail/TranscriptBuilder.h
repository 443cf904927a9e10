#pragma once

#include "Store/CallTranscript.h"
#include "Support/Foundation/SerialQueue.h"
#include "UI/Design/TextScale.h"
#include "UI/Detail/TranscriptLayout.h"

#include <QPalette>
#include <QString>
#include <QTextDocument>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

// Makes the transcript tab's text on a worker thread, while the main thread opens the call: the
// layout of the turns and the styled document that holds them. The document's lines are laid out
// where it is shown, since a text edit lays out anew every document it takes. A long call's first
// turns come first, in a document of their own, so that they show while the rest is made.
class TranscriptBuilder {
public:
    struct Request {
        CallTranscript transcript;
        std::optional<QString> disclosure;
        TextScale scale = TextScale::standard;
        TranscriptLayout::Fonts fonts; // made on the main thread
        QPalette palette;
    };
    struct Built {
        TranscriptLayout layout;
        std::unique_ptr<QTextDocument> document; // belongs to the thread that asked
        // How many of the layout's turns the document holds: all, or a long call's first ones.
        qsizetype turns = 0;
        bool whole() const { return turns == layout.paragraphs.size(); }
    };
    class Job;

    TranscriptBuilder();
    ~TranscriptBuilder();

    // The text, made on the calling thread.
    static Built build(const Request& request);

    // Makes the text on the worker. `done` gets it on the main thread, the opening of a long one
    // first, unless the job was waited for, cancelled or dropped first. Main thread only.
    std::unique_ptr<Job> start(Request request, std::function<void(Built)> done);

private:
    SerialQueue queue_;
};

// One text in the making.
class TranscriptBuilder::Job {
public:
    ~Job(); // cancels

    // Waits for the whole text and takes it; none once taken or cancelled. Main thread only.
    std::optional<Built> wait();
    // The text is no longer wanted: not made when not begun, dropped when made.
    void cancel();

private:
    friend class TranscriptBuilder;
    struct State;
    Job() = default;
    std::shared_ptr<State> state_;
};

} // namespace corvane
