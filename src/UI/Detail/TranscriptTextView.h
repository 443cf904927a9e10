#pragma once

#include "UI/Detail/TranscriptTextViewInputs.h"
#include "UI/ViewModels/Detail/TranscriptDocumentController.h"

#include <QTextCursor>
#include <QWidget>

namespace corvane {

class TranscriptDocument;
class TranscriptFindBar;

// The transcript tab: the document and its find bar, fed the call detail's inputs. Every state
// change an input asks for beyond the document's own runs after the update, never inside it.
class TranscriptTextView : public QWidget {
    Q_OBJECT

public:
    using Inputs = TranscriptTextViewInputs;

    explicit TranscriptTextView(const Inputs& inputs, QWidget* parent = nullptr);
    ~TranscriptTextView() override;

    using QWidget::update;
    void update(const Inputs& inputs);
    // The position alone moved (ten times a second while playing): the playhead follows it, and
    // nothing else of the inputs is looked at again.
    void updatePosition(double seconds);

    TranscriptDocument* document() const { return document_; }
    TranscriptFindBar* findBar() const { return findBar_; }
    bool isFindBarOpen() const { return findOpen_; }
    const QList<QTextCursor>& matches() const { return matches_; }

    void showFind(const QString& query);
    void openFindBar();
    void hideFindBar();
    void nextMatch();
    void previousMatch();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void reveal(bool visible);
    void setFollowing(bool following);
    void runPendingFindIfReady();
    // Finds every match of the query; typing (select) also selects the first match at or after
    // the selection, as a find that runs while you type does.
    void findAll(const QString& query, bool select);
    void selectMatch(int index);
    void setFindOpen(bool open);

    Inputs inputs_;
    TranscriptDocument* document_;
    TranscriptFindBar* findBar_;
    RequestCounter findRequest_;
    RequestCounter hideFindRequest_;
    RequestCounter playSelectionRequest_;
    bool findOpen_ = false;
    QList<QTextCursor> matches_;
    int current_ = -1;
};

} // namespace corvane
