#include "UI/ViewModels/Calls/CallRowText.h"

#include "Support/Foundation/Durations.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/OutsideText.h"
#include "UI/ViewModels/Calls/DaySections.h"

namespace corvane {

namespace {

// More than a row shows of a name or of its two lines of excerpt: the row never lays out the rest
// of a name or an overview that goes on and on.
constexpr qsizetype shownName = 200;
constexpr qsizetype shownExcerpt = 400;

} // namespace

CallRowText CallRowText::make(const CallRecord& record, const CallActivity& activity,
                              const std::optional<QString>& snippet, const QLocale& locale,
                              const QTimeZone& zone) {
    CallRowText text;
    text.title = record.displayTitle();
    text.start = DaySections::startOf(record.meta.startedAt);
    text.timeText = locale.toString(text.start.toTimeZone(zone).time(), QLocale::ShortFormat);
    text.sourceName = OutsideText::shortened(record.meta.source.name, shownName);
    const QString duration = Durations::spoken(record.meta.durationSeconds);
    std::optional<QString> interrupted;
    if (fromEndedBy(record.meta.endedBy))
        interrupted = L10n::text("interrupted");
    text.fullLine = Durations::line({text.timeText, text.sourceName, duration, interrupted});
    text.shortLine = Durations::line({text.timeText, std::nullopt, duration, interrupted});
    if (activity.is<CallActivity::LiveRecording>())
        text.showsClock = true;
    else if (activity.is<CallActivity::RecordingWithoutControls>())
        text.showsClock = std::get<CallActivity::RecordingWithoutControls>(activity.value()).byAnotherCopy;
    if (snippet)
        text.excerpt = OutsideText::shortened(*snippet, shownExcerpt);
    else if (record.summary)
        text.excerpt = OutsideText::shortened(record.summary->overview, shownExcerpt);
    return text;
}

QString CallRowText::clockLine(const QDateTime& now) const {
    const double elapsed = double(start.msecsTo(now)) / 1000.0;
    return Durations::line({timeText, sourceName, Durations::clock(elapsed)});
}

QString CallRowText::accessibleName() const {
    QString name = title + QStringLiteral(", ") + fullLine;
    if (excerpt)
        name += QStringLiteral(", ") + *excerpt;
    return name;
}

QList<TextRange> CallRowText::highlights(const QString& text, const QString& query) {
    QList<TextRange> ranges;
    const QString needle = TextFolding::folded(query);
    if (needle.isEmpty() || text.isEmpty())
        return ranges;
    const FoldedText folded = TextFolding::fold(text);
    qsizetype from = 0;
    while (true) {
        const qsizetype at = folded.folded.indexOf(needle, from);
        if (at < 0)
            break;
        const TextRange found{at, needle.size()};
        const TextRange original = folded.isOneToOne() ? found : folded.original(text, found);
        if (original.length <= 0 || original.end() > text.size())
            break;
        if (ranges.isEmpty() || ranges.last().end() <= original.start)
            ranges.append(original);
        from = found.end();
    }
    return ranges;
}

} // namespace corvane
