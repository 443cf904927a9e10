#include "UI/Detail/TranscriptTextView.h"

#include "Support/Desktop/Pasteboard.h"
#include "Support/Foundation/Log.h"
#include "UI/Detail/TranscriptDocument.h"
#include "UI/Detail/TranscriptFindBar.h"

#include <QLineEdit>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

TranscriptTextView::TranscriptTextView(const Inputs& inputs, QWidget* parent)
    : QWidget(parent), inputs_(inputs), document_(new TranscriptDocument(this)),
      findBar_(new TranscriptFindBar(this)), findRequest_(inputs.findRequest),
      hideFindRequest_(inputs.hideFindRequest) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(findBar_);
    column->addWidget(document_, 1);
    findBar_->hide();

    connect(document_, &TranscriptDocument::userScrolled, this, [this] {
        if (inputs_.following)
            setFollowing(false);
    });
    connect(document_, &TranscriptDocument::laidOut, this, &TranscriptTextView::runPendingFindIfReady);
    // The old matches point into text that is gone: find them again in the new one. A text made
    // while the playhead or a find waited gets them now.
    connect(document_, &TranscriptDocument::textRebuilt, this, [this] {
        if (findOpen_) {
            findAll(findBar_->query(), false);
        } else {
            matches_.clear();
            current_ = -1;
        }
        document_->updatePlayhead(inputs_.currentTime, inputs_.isPlaying && inputs_.following);
        runPendingFindIfReady();
    });
    connect(document_, &TranscriptDocument::speakerAnnounced, this, [this](const QString& speaker) {
        if (inputs_.speakerJumped)
            inputs_.speakerJumped(speaker);
    });
    connect(findBar_, &TranscriptFindBar::queryChanged, this,
            [this](const QString& query) { findAll(query, true); });
    connect(findBar_, &TranscriptFindBar::next, this, &TranscriptTextView::nextMatch);
    connect(findBar_, &TranscriptFindBar::previous, this, &TranscriptTextView::previousMatch);
    connect(findBar_, &TranscriptFindBar::closeRequested, this, &TranscriptTextView::hideFindBar);
    update(inputs);
}

TranscriptTextView::~TranscriptTextView() {
    document_->controller().dropPendingFind();
}

void TranscriptTextView::setFollowing(bool following) {
    inputs_.following = following;
    if (inputs_.setFollowing)
        inputs_.setFollowing(following);
}

void TranscriptTextView::update(const Inputs& inputs) {
    inputs_ = inputs;
    if (document_->isHidden() == inputs.visible)
        QTimer::singleShot(0, this, [this] { reveal(inputs_.visible); });

    document_->seek = [this](double seconds) {
        setFollowing(true);
        if (inputs_.seek)
            inputs_.seek(seconds);
    };
    document_->restore = [this](double seconds, bool following) {
        setFollowing(following);
        if (inputs_.restore)
            inputs_.restore(seconds);
    };
    document_->togglePlayback = [this] {
        if (inputs_.toggle)
            inputs_.toggle();
    };
    document_->copied = [this] {
        if (inputs_.copied)
            inputs_.copied();
    };
    document_->showShortcuts = [this] {
        if (inputs_.showShortcuts)
            inputs_.showShortcuts();
    };

    document_->setAudioAvailable(inputs.audioAvailable);
    document_->setBuilder(inputs.builder);
    document_->configure(inputs.transcript, inputs.disclosure, inputs.scale);
    // The text is made when the tab shows, not before: a call opened on its summary never makes it.
    if (inputs.visible)
        document_->prepare();
    document_->setPlayback({inputs.currentTime, inputs.isPlaying, inputs_.following});
    document_->updatePlayhead(inputs.currentTime, inputs.isPlaying && inputs_.following);
    document_->setForcedHover(inputs.forcedHover);

    if (findRequest_.changed(inputs.findRequest))
        QTimer::singleShot(0, this, [this] { openFindBar(); });
    if (hideFindRequest_.changed(inputs.hideFindRequest))
        QTimer::singleShot(0, this, [this] { hideFindBar(); });
    if (playSelectionRequest_.changed(inputs.playSelectionRequest))
        QTimer::singleShot(0, this, [this] { document_->playFromSelection(); });
    document_->controller().takeFindQuery(inputs.findQuery);
    runPendingFindIfReady();
}

void TranscriptTextView::updatePosition(double seconds) {
    if (inputs_.currentTime == seconds)
        return;
    inputs_.currentTime = seconds;
    document_->setPlayback({seconds, inputs_.isPlaying, inputs_.following});
    document_->updatePlayhead(seconds, inputs_.isPlaying && inputs_.following);
}

void TranscriptTextView::reveal(bool visible) {
    if (document_->isHidden() != visible)
        return;
    if (!visible && focusWidget() && isAncestorOf(focusWidget()))
        focusWidget()->clearFocus();
    document_->setVisible(visible);
    findBar_->setVisible(visible && findOpen_);
}

void TranscriptTextView::runPendingFindIfReady() {
    // A text still in the making comes back through textRebuilt.
    const bool inWindow = isVisible() && document_->isVisible() && document_->isBuilt();
    if (auto query = document_->controller().runPendingFindIfReady(inWindow, document_->width()))
        QTimer::singleShot(0, this, [this, query = *query] { showFind(query); });
}

void TranscriptTextView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    runPendingFindIfReady();
}

void TranscriptTextView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Leaving the window: a find waiting for it no longer applies.
    if (!window()->isVisible()) {
        document_->controller().dropPendingFind();
        hideFindBar();
    }
}

void TranscriptTextView::setFindOpen(bool open) {
    if (findOpen_ == open)
        return;
    findOpen_ = open;
    findBar_->setVisible(open && !document_->isHidden());
    if (!open)
        document_->setFindMatches({}, -1);
    else
        findAll(findBar_->query(), true);
    Log::info(QStringLiteral("transcript find bar visible: ") +
              (open ? QStringLiteral("true") : QStringLiteral("false")));
    if (inputs_.findBarVisibilityChanged)
        inputs_.findBarVisibilityChanged(open);
}

void TranscriptTextView::openFindBar() {
    setFindOpen(true);
    findBar_->field()->setFocus();
    findBar_->field()->selectAll();
}

void TranscriptTextView::hideFindBar() {
    const bool hadFocus = findBar_->isAncestorOf(focusWidget());
    setFindOpen(false);
    if (hadFocus)
        document_->setFocus();
}

void TranscriptTextView::showFind(const QString& query) {
    auto giveBack = Pasteboard::putFindQuery(query);
    findBar_->setQuery(query);
    // Opening finds the query and selects its first match after the selection.
    openFindBar();
    QTimer::singleShot(0, this, [giveBack] {
        if (giveBack)
            giveBack();
    });
}

void TranscriptTextView::findAll(const QString& query, bool select) {
    document_->ensureBuilt();
    const int from = document_->textCursor().selectionStart();
    matches_.clear();
    current_ = -1;
    if (!query.isEmpty()) {
        QTextCursor at(document_->document());
        while (true) {
            at = document_->document()->find(query, at);
            if (at.isNull())
                break;
            matches_.append(at);
        }
        // The rest of a cut turn counts too; its matches select the cut.
        const QList<QTextCursor> hidden = document_->hiddenMatches(query);
        if (!hidden.isEmpty()) {
            matches_.append(hidden);
            std::stable_sort(matches_.begin(), matches_.end(),
                             [](const QTextCursor& x, const QTextCursor& y) {
                                 return x.selectionStart() < y.selectionStart();
                             });
        }
    }
    if (select && findOpen_ && !matches_.isEmpty()) {
        int first = 0;
        while (first < matches_.size() && matches_[first].selectionStart() < from)
            ++first;
        return selectMatch(first < matches_.size() ? first : 0);
    }
    document_->setFindMatches(findOpen_ ? matches_ : QList<QTextCursor>{}, current_);
    findBar_->setMatchCount(current_, int(matches_.size()));
}

void TranscriptTextView::selectMatch(int index) {
    if (matches_.isEmpty())
        return;
    current_ = index;
    document_->setTextCursor(matches_[index]);
    document_->ensureCursorVisible();
    document_->setFindMatches(matches_, current_);
    findBar_->setMatchCount(current_, int(matches_.size()));
}

void TranscriptTextView::nextMatch() {
    if (matches_.isEmpty())
        return;
    const int after = document_->textCursor().selectionEnd();
    for (int i = 0; i < matches_.size(); ++i)
        if (matches_[i].selectionStart() >= after)
            return selectMatch(i);
    selectMatch(0); // wraps around
}

void TranscriptTextView::previousMatch() {
    if (matches_.isEmpty())
        return;
    const int before = document_->textCursor().selectionStart();
    for (int i = int(matches_.size()) - 1; i >= 0; --i)
        if (matches_[i].selectionEnd() <= before)
            return selectMatch(i);
    selectMatch(int(matches_.size()) - 1);
}

} // namespace corvane
