#include "UI/ViewModels/MenuBar/MenuBarPresentation.h"

#include "AppModel.h"
#include "AppModel/Surfaces.h"
#include "Pipeline/ProcessingCoordinator.h"
#include "Support/App/AppPreferences.h"
#include "Support/App/WatchedAppNames.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/Durations.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/MainThread.h"
#include "Support/Foundation/TimerScheduler.h"

#include <QPointer>

namespace corvane {

QString rawValue(MenuBarGlyph glyph) {
    switch (glyph) {
    case MenuBarGlyph::listening:
        return QStringLiteral("listening");
    case MenuBarGlyph::callInProgress:
        return QStringLiteral("callInProgress");
    case MenuBarGlyph::starting:
        return QStringLiteral("starting");
    case MenuBarGlyph::recording:
        return QStringLiteral("recording");
    case MenuBarGlyph::recordingWithFault:
        return QStringLiteral("recordingWithFault");
    case MenuBarGlyph::attention:
        return QStringLiteral("attention");
    }
    return {};
}

bool isRecordingGlyph(MenuBarGlyph glyph) {
    return glyph == MenuBarGlyph::starting || glyph == MenuBarGlyph::recording ||
           glyph == MenuBarGlyph::recordingWithFault;
}

MenuBarPresentation::MenuBarPresentation(std::function<Inputs()> source, const Clock& clock,
                                         TimerScheduler& timers, Announcer* announcer, QObject* parent)
    : QObject(parent), source_(std::move(source)), clock_(clock), timers_(timers), announcer_(announcer) {
    refresh();
}

MenuBarPresentation::~MenuBarPresentation() = default;

std::unique_ptr<MenuBarPresentation> MenuBarPresentation::over(AppModel& model, const Clock& clock,
                                                               TimerScheduler& timers, Announcer* announcer,
                                                               QObject* parent) {
    QPointer<AppModel> guarded(&model);
    auto read = [guarded] {
        Inputs inputs;
        if (!guarded)
            return inputs;
        inputs.recording = guarded->recording();
        inputs.callsInProgress = guarded->callsInProgress();
        inputs.watchedApps = guarded->watchedApps();
        inputs.needsAttention = !guarded->processing().attentionReasons().empty();
        const auto& health = guarded->recordingHealth();
        inputs.hasFault = !health.you.isNone() || !health.call.isNone();
        inputs.readyCount = guarded->processing().readyCount();
        inputs.showRecordingTime = guarded->preferences().showRecordingTime();
        return inputs;
    };
    auto presentation = std::make_unique<MenuBarPresentation>(read, clock, timers, announcer, parent);
    auto* p = presentation.get();
    const auto changed = [p] { p->sourceChanged(); };
    // Other health changes redraw nothing here; the refresh drops an unchanged snapshot anyway.
    for (auto signal : {&AppModel::recordingChanged, &AppModel::callsInProgressChanged,
                        &AppModel::watchedAppsChanged, &AppModel::recordingHealthChanged})
        QObject::connect(&model, signal, p, changed);
    QObject::connect(&model.processing(), &ProcessingCoordinator::attentionReasonsChanged, p, changed);
    QObject::connect(&model.processing(), &ProcessingCoordinator::readyCountChanged, p, changed);
    QObject::connect(&model.preferences(), &AppPreferences::changed, p, changed);
    return presentation;
}

void MenuBarPresentation::sourceChanged() {
    if (refreshQueued_)
        return;
    refreshQueued_ = true;
    MainThread::post(this, [this] {
        refreshQueued_ = false;
        refresh();
    });
}

MenuBarGlyph MenuBarPresentation::glyph(const Inputs& inputs) {
    if (!inputs.recording) {
        if (inputs.needsAttention)
            return MenuBarGlyph::attention;
        return inputs.callsInProgress.isEmpty() ? MenuBarGlyph::listening : MenuBarGlyph::callInProgress;
    }
    if (!inputs.recording->callID)
        return MenuBarGlyph::starting;
    return inputs.hasFault ? MenuBarGlyph::recordingWithFault : MenuBarGlyph::recording;
}

QString MenuBarPresentation::stateSentence(MenuBarGlyph glyph, const Inputs& inputs,
                                           std::optional<double> elapsed) {
    const QString source = inputs.recording ? inputs.recording->sourceName : QString();
    switch (glyph) {
    case MenuBarGlyph::listening:
        return L10n::filled("Listening for %@", {WatchedAppNames::list(inputs.watchedApps)});
    case MenuBarGlyph::callInProgress:
        return L10n::filled(
            "%@ is in a call, not taking notes",
            {inputs.callsInProgress.isEmpty() ? L10n::text("Call") : inputs.callsInProgress.first().name});
    case MenuBarGlyph::starting:
    case MenuBarGlyph::recording:
        if (!inputs.recording)
            return {};
        if (elapsed)
            return L10n::filled("Recording %@, %@", {source, Durations::spoken(*elapsed)});
        return L10n::filled("Recording %@", {source});
    case MenuBarGlyph::recordingWithFault:
        return L10n::filled("Recording %@, capture needs attention", {source});
    case MenuBarGlyph::attention:
        return L10n::text("Needs attention");
    }
    return {};
}

MenuBarPresentation::Snapshot MenuBarPresentation::resolve(const Inputs& inputs, double elapsedSeconds) {
    Snapshot snapshot;
    snapshot.glyph = glyph(inputs);
    if (inputs.showRecordingTime && inputs.recording)
        snapshot.clock = Durations::clock(elapsedSeconds);
    snapshot.readyCount = inputs.readyCount;
    snapshot.accessibilityValue = stateSentence(snapshot.glyph, inputs, elapsedSeconds);
    return snapshot;
}

QString MenuBarPresentation::tooltip(const Snapshot& snapshot) {
    if (snapshot.clock)
        return *snapshot.clock + QStringLiteral(" · ") + snapshot.accessibilityValue;
    return snapshot.accessibilityValue;
}

void MenuBarPresentation::refresh() {
    const Inputs inputs = source_();
    const double elapsed = inputs.recording ? secondsBetween(inputs.recording->startedAt, clock_.now()) : 0;
    const Snapshot next = resolve(inputs, elapsed);
    if (next != snapshot_) {
        snapshot_ = next;
        emit snapshotChanged();
    }
    if (announcedGlyph_ && *announcedGlyph_ != next.glyph &&
        !(isRecordingGlyph(*announcedGlyph_) && isRecordingGlyph(next.glyph)) && announcer_)
        announcer_->post({stateSentence(next.glyph, inputs, std::nullopt), Announcement::Priority::low});
    announcedGlyph_ = next.glyph;
    // Only a recording's elapsed time moves by itself; everything else arrives as a change.
    if (!inputs.recording)
        tick_.reset();
    else if (!tick_)
        tick_ = timers_.repeating(1.0, [this] { refresh(); });
}

} // namespace corvane
