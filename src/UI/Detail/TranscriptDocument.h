#pragma once

#include "Store/CallTranscript.h"
#include "UI/Design/TextScale.h"
#include "UI/Detail/TranscriptBuilder.h"
#include "UI/ViewModels/Detail/TranscriptDocumentController.h"

#include <QHash>
#include <QPointer>
#include <QTextEdit>

#include <functional>
#include <optional>

class QMenu;
class QPropertyAnimation;

namespace corvane {

class TranscriptGutterView;
struct TranscriptLayout;

// The transcript as one read-only, selectable document in the reading column: speaker labels in
// the gutter, the playing turn tinted and followed, a click plays from a turn. It measures and
// draws; its controller decides. Its text is made only once something needs it: a configured
// transcript waits for `prepare` (its tab shows) or `ensureBuilt` (find, a screen reader).
class TranscriptDocument : public QTextEdit {
    Q_OBJECT

public:
    using Playback = TranscriptDocumentController::Playback;

    explicit TranscriptDocument(QWidget* parent = nullptr);
    ~TranscriptDocument() override;

    std::function<void(double)> seek;
    std::function<void(double, bool)> restore;
    std::function<void()> togglePlayback;
    std::function<void()> copied;
    std::function<void()> showShortcuts;

    TranscriptDocumentController& controller() { return controller_; }
    const TranscriptDocumentController& controller() const { return controller_; }

    // What to show; the text follows when it is needed.
    void configure(const CallTranscript& transcript, const std::optional<QString>& disclosure,
                   TextScale scale);
    // Where texts are made off the main thread; null: on it.
    void setBuilder(TranscriptBuilder* builder) { builder_ = builder; }
    // Starts making the text when it does not match what is configured: on the builder's worker,
    // or here and now without one. The text in place stays until the new one replaces it.
    void prepare();
    // The configured text, now: the one in the making is waited for, else it is made here.
    void ensureBuilt();
    // The text in place is the configured one, whole.
    bool isBuilt() const { return controller_.transcript().has_value() && !stale_; }
    // Some text is in place: the configured one, its opening, or one shown before.
    bool hasText() const { return hasText_; }
    void setAudioAvailable(bool available);
    void setPlayback(const Playback& playback) { controller_.setPlayback(playback); }
    void updatePlayhead(double seconds, bool follow);
    void setForcedHover(std::optional<int> turn);
    // Find matches, highlighted beside the playhead tint.
    void setFindMatches(const QList<QTextCursor>& matches, int current);
    // The matches of the query (case-insensitive) in what the cut of a very long turn leaves out:
    // each selects that turn's "…".
    QList<QTextCursor> hiddenMatches(const QString& query) const;

    // Geometry, in viewport coordinates.
    double gutter() const { return gutter_; }
    TextScale scale() const { return scale_; }
    double horizontalInset() const;
    std::optional<int> turnAt(const QPoint& viewportPoint) const;
    std::optional<QRectF> textBounds(int turn) const;
    std::optional<QRectF> playheadBar(int turn) const;
    struct Timestamp {
        QString text;
        QPointF origin; // the baseline's left end
        QFont font;
    };
    std::optional<Timestamp> timestamp(int turn) const;
    QRect band(std::optional<int> turn) const;
    double tintAlpha() const;
    // The playing turn's tint, painted under its lines (absent without a playhead), and the
    // colour the last paint used.
    std::optional<QColor> tint() const;
    QList<QRectF> tintRects(int turn) const;
    std::optional<QColor> paintedTint() const { return paintedTint_; }
    // What a playhead move repaints of a turn: its tinted lines and its bar.
    QRect playheadRect(std::optional<int> turn) const;

    // The menu a context click at the viewport point shows, built without running it.
    QMenu* buildContextMenu(const QPoint& viewportPoint);
    void playFromHere();
    void playFromSelection();
    void copyWithSpeakerAndTime();
    void moveToSpeaker(TranscriptDocumentController::Direction direction);

signals:
    void speakerAnnounced(const QString& name);
    void userScrolled();
    void laidOut();
    // The text was made anew: positions taken before it mean nothing now.
    void textRebuilt();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    // A selection over the "…" of a cut turn copies the rest of the turn too.
    QMimeData* createMimeDataFromSelection() const override;

private:
    void layoutColumn();
    // The frame's insets and the wrap width for the widget's width, on that document.
    bool fitColumn(QTextDocument& document);
    TranscriptBuilder::Request request() const;
    // Puts the made text in place of the old one, keeping the reader's place in a text shown before.
    void install(TranscriptBuilder::Built built);
    void outdate();
    void refreshSelections();
    void followTurn(int turn, bool animated);
    void keepShaped(int turn);
    void pressed(QMouseEvent* event);
    QRectF blockRect(int turn) const; // document coordinates

    TranscriptDocumentController controller_;
    TranscriptGutterView* gutterView_;
    QPointer<QPropertyAnimation> follow_;
    // What the text is to show, and what the text in place shows.
    std::optional<QString> wantedDisclosure_;
    TextScale wantedScale_ = TextScale::standard;
    TextScale scale_ = TextScale::standard;
    bool stale_ = false; // the text in place is not the configured one
    bool hasText_ = false;
    TranscriptBuilder* builder_ = nullptr;
    std::unique_ptr<TranscriptBuilder::Job> job_;
    double gutter_ = 96;
    QList<QTextCursor> matches_;
    int currentMatch_ = -1;
    std::optional<QColor> paintedTint_;
    // The turns whose lines keep their shaped glyphs between paints.
    QList<int> shapedTurns_;
    // What the cut of each very long turn leaves out, by turn.
    QHash<int, QString> hidden_;
};

} // namespace corvane
