#pragma once

#include "Store/CallTranscript.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

class QAction;

namespace corvane {

// The decisions of the transcript document, without drawing: which turn the playhead is on and
// when the view follows it, which turn shows its time, what a click, a key or a menu item does.
// The widget measures (rectangles, positions in the text) and hands the numbers in.
class TranscriptDocumentController : public QObject {
    Q_OBJECT

public:
    struct Playback {
        double time = 0;
        bool playing = false;
        bool following = true;
        bool operator==(const Playback&) const = default;
    };
    // A turn's paragraph in the document, in UTF-16 units, its closing line feed included.
    struct Range {
        int position = 0;
        int length = 0;
        bool operator==(const Range&) const = default;
    };
    // What a playhead update asks of the view.
    struct PlayheadStep {
        std::optional<int> previous; // the turn to redraw and untint, when the turn changed
        int turn = 0;
        bool moved = false;
        bool scroll = false;   // run the band test and maybe scroll
        bool animated = false; // following was already on: the follow motion, else a jump
    };
    // A press, as the widget saw it.
    struct Press {
        qint64 timestampMs = 0;
        QPointF position;
        bool selectionEmpty = true;
        std::optional<int> turn; // the turn under the press
    };
    enum class Direction { next, previous };

    explicit TranscriptDocumentController(QObject* parent = nullptr);

    // Content. `configure` says whether the text must be rebuilt; a rebuild clears the playhead and
    // keeps the hover (an index past the new turns draws nothing).
    bool configure(const CallTranscript& transcript, const std::optional<QString>& disclosure,
                   int scaleLevel);
    void setLayout(QList<Range> ranges, QList<bool> namedTurns);
    const std::optional<CallTranscript>& transcript() const { return transcript_; }
    const QList<Range>& ranges() const { return ranges_; }
    const QList<bool>& namedTurns() const { return named_; }
    int turnCount() const { return int(ranges_.size()); }
    bool isTurn(std::optional<int> turn) const;
    bool isNamed(int turn) const { return turn >= 0 && turn < named_.size() && named_[turn]; }
    std::optional<double> startOf(std::optional<int> turn) const;
    // The first turn whose range holds the text position.
    std::optional<int> turnAt(int position) const;

    // Playback.
    bool audioAvailable() const { return audioAvailable_; }
    // Returns the turn whose tint and bar must go when audio stops being available.
    std::optional<int> setAudioAvailable(bool available);
    void setPlayback(Playback playback) { playback_ = playback; }
    Playback playback() const { return playback_; }
    std::optional<int> playhead() const { return playhead_; }
    std::optional<PlayheadStep> updatePlayhead(double seconds, bool follow);
    // The number of starts at or before the time, less one, at least 0; for unsorted starts the
    // last (in file order) of the greatest starts at or before the time.
    static int playheadTurn(const QList<double>& starts, bool ascending, double seconds);
    // The scroll position that brings the turn to 40 % of the visible height, or none while it
    // stays inside the middle third.
    static std::optional<double> followTarget(const QRectF& turn, const QRectF& visible,
                                              double documentHeight);
    static double tintAlpha(bool dark, bool increasedContrast);

    // Hover. Each returns the previous hovered turn when it changed, for redraw.
    std::optional<int> hovered() const { return isTurn(hovered_) ? hovered_ : std::nullopt; }
    std::optional<int> forcedHover() const { return forcedHover_; }
    bool setForcedHover(std::optional<int> turn);
    bool pointerMoved(std::optional<int> turnUnderPointer);
    bool pointerLeft();
    bool pointerInside() const { return pointerInside_; }

    // Click-to-seek. `press` counts the clicks itself (a press within the interval of the last one
    // counts one more) and, for a double click after a click-seek, asks to restore.
    struct PressOutcome {
        int clickCount = 1;
        std::optional<Playback> restore;
    };
    PressOutcome press(const Press& press, qint64 doubleClickIntervalMs);
    // The seek time for the release, or none.
    std::optional<double> release(const QPointF& position, bool selectionEmpty);

    // Context menu and copying.
    void setContextTurn(std::optional<int> turn) { contextTurn_ = turn; }
    std::optional<int> contextTurn() const { return isTurn(contextTurn_) ? contextTurn_ : std::nullopt; }
    bool canPlayFromHere() const { return audioAvailable_ && contextTurn().has_value(); }
    bool canCopyWithSpeakerAndTime(bool selectionEmpty) const;
    std::optional<double> playFromHere() const;
    std::optional<double> playFromSelection(int selectionStart) const;
    // "[clock] Speaker: text" per turn, joined by a blank line; none when there is nothing to copy.
    std::optional<QString> copyText(int selectionStart, int selectionEnd) const;
    // Drops separators at either end and every one that follows another.
    static QList<QAction*> collapseSeparators(const QList<QAction*>& actions);

    // Keys. Caps Lock comes in through the native modifiers (the X lock mask).
    static bool togglesPlayback(const QString& text, Qt::KeyboardModifiers modifiers,
                                quint32 nativeModifiers);
    static bool showsShortcuts(const QString& text, Qt::KeyboardModifiers modifiers, quint32 nativeModifiers);

    // The next or previous speaker-change turn from a text position (none: from an end).
    std::optional<int> speakerTurn(Direction direction, std::optional<int> fromPosition) const;
    // The speaker shown for a turn.
    QString speakerOf(int turn) const;

    // Find.
    // A find query given by the inputs: pending when new and not empty.
    void takeFindQuery(const QString& query);
    std::optional<QString> pendingFindQuery() const { return pendingFind_; }
    std::optional<QString> runPendingFindIfReady(bool inWindow, int width);
    void dropPendingFind() { pendingFind_.reset(); }

signals:
    void hoverChanged(std::optional<int> previous, std::optional<int> now);

private:
    bool setHovered(std::optional<int> turn);

    std::optional<CallTranscript> transcript_;
    std::optional<QString> disclosure_;
    int scaleLevel_ = 0;
    QList<Range> ranges_;
    QList<bool> named_;
    QList<double> starts_;
    bool ascending_ = true;

    bool audioAvailable_ = false;
    Playback playback_;
    std::optional<int> playhead_;
    bool wasFollowing_ = false;

    std::optional<int> hovered_;
    std::optional<int> forcedHover_;
    bool pointerInside_ = false;
    std::optional<int> contextTurn_;

    std::optional<Playback> playbackBeforeClick_;
    qint64 clickSeekTimestamp_ = 0;
    qint64 lastPressTimestamp_ = -1;
    int clickCount_ = 0;
    std::optional<Press> pressed_;

    QString lastFindQuery_;
    std::optional<QString> pendingFind_;
};

// A request counter of the inputs: acts once per change, whatever the value.
class RequestCounter {
public:
    explicit RequestCounter(int seen = 0) : seen_(seen) {}
    bool changed(int value) {
        if (value == seen_)
            return false;
        seen_ = value;
        return true;
    }
    int seen() const { return seen_; }

private:
    int seen_;
};

} // namespace corvane
