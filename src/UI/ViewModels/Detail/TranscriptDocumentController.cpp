#include "UI/ViewModels/Detail/TranscriptDocumentController.h"

#include "Support/Foundation/Durations.h"

#include <QAction>
#include <QLineF>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// X11's lock mask: Caps Lock, which Qt leaves out of the modifiers.
constexpr quint32 capsLockMask = 0x2;
constexpr double clickSlop = 4;

} // namespace

TranscriptDocumentController::TranscriptDocumentController(QObject* parent) : QObject(parent) {}

bool TranscriptDocumentController::configure(const CallTranscript& transcript,
                                             const std::optional<QString>& disclosure, int scaleLevel) {
    if (transcript_ && *transcript_ == transcript && disclosure_ == disclosure && scaleLevel_ == scaleLevel)
        return false;
    transcript_ = transcript;
    disclosure_ = disclosure;
    scaleLevel_ = scaleLevel;
    playhead_.reset();
    ranges_.clear();
    named_.clear();
    starts_.clear();
    starts_.reserve(transcript.segments.size());
    for (const auto& segment : transcript.segments)
        starts_.append(segment.start);
    // A hand-edited file may break the order the bisection needs; checked once per rebuild.
    ascending_ = std::is_sorted(starts_.begin(), starts_.end());
    return true;
}

void TranscriptDocumentController::setLayout(QList<Range> ranges, QList<bool> namedTurns) {
    ranges_ = std::move(ranges);
    named_ = std::move(namedTurns);
}

bool TranscriptDocumentController::isTurn(std::optional<int> turn) const {
    return turn && *turn >= 0 && *turn < ranges_.size() && transcript_ &&
           *turn < transcript_->segments.size();
}

std::optional<double> TranscriptDocumentController::startOf(std::optional<int> turn) const {
    if (!isTurn(turn))
        return std::nullopt;
    return transcript_->segments[*turn].start;
}

std::optional<int> TranscriptDocumentController::turnAt(int position) const {
    for (int i = 0; i < ranges_.size(); ++i)
        if (position >= ranges_[i].position && position < ranges_[i].position + ranges_[i].length)
            return isTurn(i) ? std::optional<int>(i) : std::nullopt;
    return std::nullopt;
}

std::optional<int> TranscriptDocumentController::setAudioAvailable(bool available) {
    const bool was = audioAvailable_;
    audioAvailable_ = available;
    if (was && !available && playhead_) {
        auto old = playhead_;
        playhead_.reset();
        return old;
    }
    return std::nullopt;
}

int TranscriptDocumentController::playheadTurn(const QList<double>& starts, bool ascending, double seconds) {
    if (starts.isEmpty() || std::isnan(seconds))
        return 0;
    if (ascending) {
        const auto n = std::upper_bound(starts.begin(), starts.end(), seconds) - starts.begin();
        return int(std::max<qsizetype>(n - 1, 0));
    }
    int best = -1;
    for (int i = 0; i < starts.size(); ++i)
        if (starts[i] <= seconds && (best < 0 || starts[i] >= starts[best]))
            best = i;
    return std::max(best, 0);
}

std::optional<TranscriptDocumentController::PlayheadStep>
TranscriptDocumentController::updatePlayhead(double seconds, bool follow) {
    if (!audioAvailable_ || !transcript_ || transcript_->segments.isEmpty() || ranges_.isEmpty())
        return std::nullopt;
    PlayheadStep step;
    step.turn = std::min(playheadTurn(starts_, ascending_, seconds), int(ranges_.size()) - 1);
    if (playhead_ == step.turn) {
        step.scroll = follow && !wasFollowing_;
    } else {
        step.previous = playhead_;
        step.moved = true;
        playhead_ = step.turn;
        step.scroll = follow;
    }
    step.animated = step.scroll && wasFollowing_;
    wasFollowing_ = follow;
    return step;
}

std::optional<double> TranscriptDocumentController::followTarget(const QRectF& turn, const QRectF& visible,
                                                                 double documentHeight) {
    const double h = visible.height();
    if (turn.top() >= visible.top() + h / 3 && turn.bottom() <= visible.top() + 2 * h / 3)
        return std::nullopt;
    return std::max(0.0, std::min(turn.top() - 0.4 * h, documentHeight - h));
}

double TranscriptDocumentController::tintAlpha(bool dark, bool increasedContrast) {
    if (increasedContrast)
        return 0.3;
    return dark ? 0.18 : 0.12;
}

bool TranscriptDocumentController::setHovered(std::optional<int> turn) {
    if (hovered_ == turn)
        return false;
    const auto previous = hovered();
    hovered_ = turn;
    emit hoverChanged(previous, hovered());
    return true;
}

bool TranscriptDocumentController::setForcedHover(std::optional<int> turn) {
    if (forcedHover_ == turn)
        return false;
    forcedHover_ = turn;
    setHovered(turn);
    return true;
}

bool TranscriptDocumentController::pointerMoved(std::optional<int> turnUnderPointer) {
    pointerInside_ = true;
    return !forcedHover_ && setHovered(turnUnderPointer);
}

bool TranscriptDocumentController::pointerLeft() {
    pointerInside_ = false;
    return !forcedHover_ && setHovered(std::nullopt);
}

TranscriptDocumentController::PressOutcome TranscriptDocumentController::press(const Press& press,
                                                                               qint64 doubleClickIntervalMs) {
    const bool quick =
        lastPressTimestamp_ >= 0 && press.timestampMs - lastPressTimestamp_ < doubleClickIntervalMs;
    clickCount_ = quick ? clickCount_ + 1 : 1;
    lastPressTimestamp_ = press.timestampMs;
    PressOutcome outcome{clickCount_, std::nullopt};
    if (clickCount_ >= 2 && playbackBeforeClick_ &&
        press.timestampMs - clickSeekTimestamp_ < doubleClickIntervalMs) {
        outcome.restore = playbackBeforeClick_;
        playbackBeforeClick_.reset();
        pressed_.reset();
        return outcome;
    }
    playbackBeforeClick_.reset();
    pressed_ = press;
    return outcome;
}

std::optional<double> TranscriptDocumentController::release(const QPointF& position, bool selectionEmpty) {
    const auto pressed = std::exchange(pressed_, std::nullopt);
    if (!pressed || clickCount_ != 1 || !audioAvailable_ || !pressed->selectionEmpty || !selectionEmpty)
        return std::nullopt;
    if (QLineF(pressed->position, position).length() >= clickSlop)
        return std::nullopt;
    const auto start = startOf(pressed->turn);
    if (!start)
        return std::nullopt;
    playbackBeforeClick_ = playback_;
    clickSeekTimestamp_ = pressed->timestampMs;
    return start;
}

bool TranscriptDocumentController::canCopyWithSpeakerAndTime(bool selectionEmpty) const {
    return contextTurn().has_value() || !selectionEmpty;
}

std::optional<double> TranscriptDocumentController::playFromHere() const {
    if (!audioAvailable_)
        return std::nullopt;
    return startOf(contextTurn());
}

std::optional<double> TranscriptDocumentController::playFromSelection(int selectionStart) const {
    if (!audioAvailable_)
        return std::nullopt;
    return startOf(turnAt(selectionStart));
}

QString TranscriptDocumentController::speakerOf(int turn) const {
    if (!isTurn(turn))
        return {};
    return transcript_->segments[turn].displaySpeaker();
}

std::optional<QString> TranscriptDocumentController::copyText(int selectionStart, int selectionEnd) const {
    if (!transcript_)
        return std::nullopt;
    QList<int> turns;
    if (selectionEnd > selectionStart) {
        for (int i = 0; i < ranges_.size(); ++i)
            if (isTurn(i) && ranges_[i].position < selectionEnd &&
                selectionStart < ranges_[i].position + ranges_[i].length)
                turns.append(i);
    } else if (auto turn = contextTurn()) {
        turns.append(*turn);
    }
    if (turns.isEmpty())
        return std::nullopt;
    QStringList lines;
    for (int i : turns) {
        const auto& segment = transcript_->segments[i];
        // User text is joined, never used as a format.
        lines.append(QStringLiteral("[") + Durations::clock(segment.start) + QStringLiteral("] ") +
                     segment.displaySpeaker() + QStringLiteral(": ") + segment.text);
    }
    return lines.join(u"\n\n");
}

QList<QAction*> TranscriptDocumentController::collapseSeparators(const QList<QAction*>& actions) {
    QList<QAction*> kept;
    for (auto* action : actions) {
        if (!action)
            continue;
        if (action->isSeparator() && (kept.isEmpty() || kept.last()->isSeparator()))
            continue;
        kept.append(action);
    }
    if (!kept.isEmpty() && kept.last()->isSeparator())
        kept.removeLast();
    return kept;
}

bool TranscriptDocumentController::togglesPlayback(const QString& text, Qt::KeyboardModifiers modifiers,
                                                   quint32 nativeModifiers) {
    return text == QStringLiteral(" ") && modifiers == Qt::NoModifier && !(nativeModifiers & capsLockMask);
}

bool TranscriptDocumentController::showsShortcuts(const QString& text, Qt::KeyboardModifiers modifiers,
                                                  quint32 nativeModifiers) {
    return text == QStringLiteral("?") && !(modifiers & ~Qt::KeyboardModifiers(Qt::ShiftModifier)) &&
           !(nativeModifiers & capsLockMask);
}

std::optional<int> TranscriptDocumentController::speakerTurn(Direction direction,
                                                             std::optional<int> fromPosition) const {
    if (!transcript_)
        return std::nullopt;
    QList<int> changes;
    const auto& segments = transcript_->segments;
    for (int i = 0; i < ranges_.size() && i < segments.size(); ++i)
        if (i == 0 || segments[i].speaker != segments[i - 1].speaker)
            changes.append(i);
    if (changes.isEmpty())
        return std::nullopt;
    if (!fromPosition)
        return direction == Direction::next ? changes.first() : changes.last();
    if (direction == Direction::next) {
        for (int i : changes)
            if (ranges_[i].position > *fromPosition)
                return i;
    } else {
        for (auto it = changes.rbegin(); it != changes.rend(); ++it)
            if (ranges_[*it].position < *fromPosition)
                return *it;
    }
    return std::nullopt;
}

void TranscriptDocumentController::takeFindQuery(const QString& query) {
    if (query.isEmpty() || query == lastFindQuery_)
        return;
    lastFindQuery_ = query;
    pendingFind_ = query;
}

std::optional<QString> TranscriptDocumentController::runPendingFindIfReady(bool inWindow, int width) {
    if (!pendingFind_ || !inWindow || width <= 0)
        return std::nullopt;
    return std::exchange(pendingFind_, std::nullopt);
}

} // namespace corvane
