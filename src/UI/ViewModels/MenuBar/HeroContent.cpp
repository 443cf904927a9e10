#include "UI/ViewModels/MenuBar/HeroContent.h"

#include "AppModel.h"
#include "Support/App/WatchedAppNames.h"
#include "Support/Foundation/Durations.h"
#include "Support/Foundation/L10n.h"

#include <algorithm>

namespace corvane {

HeroContent::Inputs HeroContent::Inputs::of(AppModel& model) {
    Inputs made;
    made.recording = model.recording();
    made.savedMoment = model.savedMoment();
    made.configError = model.configError();
    made.microphoneDenied = Hero::facts(model).microphoneDenied;
    made.pillRow = model.pillRow();
    made.callsInProgress = model.callsInProgress();
    made.watchedApps = model.watchedApps();
    made.processingCount = model.processingCount();
    made.processingStartedAt = model.processingStartedAt();
    made.processingStages = model.processingStages();
    return made;
}

namespace {

bool isHealthRow(const std::optional<PillRow>& row) {
    return row && row->isHealth();
}

void meter(HeroContent& content, bool manual, const QString& source) {
    content.rowTwo = HeroContent::RowTwo::meter;
    content.meterCallLabel = manual ? L10n::text("Computer") : source;
    content.meterAppName = source;
}

void attention(HeroContent& content, const char* title, const QString& line, const char* control,
               HeroContent::Action action) {
    content.glyph = HeroContent::Glyph::attention;
    content.title = L10n::text(title);
    content.line = HeroContent::Line::text;
    content.lineText = line;
    content.linePrimary = true;
    content.control = action;
    content.controlTitle = L10n::text(control);
    content.controlProminent = true;
}

} // namespace

std::optional<WatchedApp> HeroContent::otherAppInACall(const RecordingState& recording,
                                                       const QList<WatchedApp>& callsInProgress) {
    for (const WatchedApp& app : callsInProgress)
        if (!recording.appID || app.bundlePrefix != *recording.appID)
            return app;
    return std::nullopt;
}

QString HeroContent::recordingLine(const RecordingState& recording, const QList<WatchedApp>& callsInProgress,
                                   Date now) {
    const double seconds = recording.callID ? std::max(0.0, secondsBetween(recording.startedAt, now)) : 0;
    QString line = Durations::clock(seconds);
    if (recording.inputDevice)
        line += L10n::filled(" · %@", {*recording.inputDevice});
    if (const auto other = otherAppInACall(recording, callsInProgress))
        line += QStringLiteral(" · ") + L10n::filled("%@ is also in a call", {other->name});
    return line;
}

QString HeroContent::processingTitle(int count) {
    if (count == 1)
        return L10n::text("Writing notes for 1 call");
    return L10n::count("Writing notes for %lld calls", count);
}

std::optional<QString> HeroContent::currentStage(const QHash<QString, LiveStage>& stages) {
    if (stages.isEmpty())
        return std::nullopt;
    QString last;
    bool first = true;
    for (auto it = stages.begin(); it != stages.end(); ++it)
        if (first || it.key() > last) {
            last = it.key();
            first = false;
        }
    return stages.value(last).label;
}

QString HeroContent::elapsedLine(const std::optional<Date>& since, Date now) {
    if (!since)
        return {};
    return L10n::filled("%@ elapsed", {Durations::clock(std::max(0.0, secondsBetween(*since, now)))});
}

HeroContent HeroContent::of(HeroState state, const Inputs& inputs, Date now) {
    HeroContent c;
    c.state = state;
    switch (state) {
    case HeroState::configUnreadable:
        attention(c, "Settings file can't be read", inputs.configError.value_or(QString()),
                  "Open config.json", Action::openConfigFile);
        c.lineSelectable = true;
        break;
    case HeroState::setupIncomplete:
        attention(c, "Finish setting up Corvane", L10n::text("Check both tracks before your first call."),
                  "Open Setup…", Action::openSetup);
        break;
    case HeroState::microphoneDenied:
        attention(c, "Microphone access is off",
                  L10n::text("Allow microphone access so Corvane can record your side of the call."),
                  "Open Microphone Settings…", Action::openMicrophoneSettings);
        break;
    case HeroState::starting:
    case HeroState::recording: {
        if (!inputs.recording) {
            c.empty = true;
            break;
        }
        const RecordingState& recording = *inputs.recording;
        const bool started = recording.callID.has_value();
        c.glyph = started ? Glyph::recordCircleFill : Glyph::recordCircle;
        c.tone = Tone::live;
        c.title = L10n::filled(started ? "Recording %@" : "Starting to record %@", {recording.sourceName});
        c.live = true;
        if (isHealthRow(inputs.pillRow)) {
            c.line = Line::health;
            c.healthRow = inputs.pillRow;
            c.meterAction = Action::healthAction;
        } else {
            c.line = Line::recording;
            c.lineText = recordingLine(recording, inputs.callsInProgress, now);
            c.meterAction = Action::copyNotice;
        }
        c.control = Action::stop;
        c.controlTitle = L10n::text("Stop");
        meter(c, !recording.appID.has_value(), recording.sourceName);
        break;
    }
    case HeroState::stopping:
    case HeroState::saved: {
        if (!inputs.savedMoment) {
            c.empty = true;
            break;
        }
        const SavedMoment& moment = *inputs.savedMoment;
        if (state == HeroState::stopping) {
            c.glyph = Glyph::recordCircleFill;
            c.tone = Tone::live;
            c.title = L10n::filled("Recording %@", {moment.sourceName});
            c.live = true;
            c.line = Line::clock;
            c.lineText = Durations::clock(moment.duration);
        } else {
            c.glyph = Glyph::checkmark;
            c.tone = Tone::secondary;
            c.title = L10n::filled("Saved %@", {Durations::spoken(moment.duration)});
            c.line = Line::text;
            c.lineText = moment.outcome == SavedMoment::Outcome::waitingForSetup
                             ? L10n::text("Waiting for setup")
                             : L10n::text("Writing notes…");
        }
        meter(c, moment.isManual, moment.sourceName);
        c.meterAccessible = false;
        break;
    }
    case HeroState::callInProgress: {
        c.glyph = Glyph::waveformMic;
        c.tone = Tone::secondary;
        c.title = inputs.callsInProgress.isEmpty()
                      ? L10n::filled("%@ is in a call", {L10n::text("Call")})
                      : L10n::filled("%@ is in a call", {inputs.callsInProgress.first().name});
        c.line = Line::text;
        c.lineText = L10n::text("Not taking notes");
        c.linePrimary = true;
        c.control = Action::takeNotes;
        c.controlTitle = L10n::text("Take Notes");
        c.controlProminent = true;
        break;
    }
    case HeroState::processing: {
        c.glyph = Glyph::spinner;
        c.title = processingTitle(inputs.processingCount);
        if (inputs.processingStartedAt) {
            c.line = Line::clock;
            c.lineText = elapsedLine(inputs.processingStartedAt, now);
        }
        if (const auto stage = currentStage(inputs.processingStages)) {
            c.rowTwo = RowTwo::stage;
            c.stage = L10n::text(*stage);
        }
        break;
    }
    case HeroState::listening:
        c.glyph = Glyph::waveform;
        c.tone = Tone::secondary;
        c.title = L10n::filled("Listening for %@", {WatchedAppNames::list(inputs.watchedApps)});
        c.line = Line::text;
        c.lineText = L10n::text("Prompts when a call starts");
        c.rowTwo = RowTwo::recordEverything;
        break;
    }
    return c;
}

} // namespace corvane
