#include "tools/DevCommands.h"

#include "Support/App/AppPreferences.h"
#include "Support/Foundation/ManualClock.h"
#include "UI/Design/TextScaleRoot.h"
#include "UI/MenuBar/MenuBarGlyphs.h"
#include "UI/MenuBar/MenuBarPanel.h"
#include "UI/Pill/RecordingPillView.h"
#include "UI/ViewModels/MenuBar/MenuBarPanelController.h"
#include "UI/ViewModels/Pill/RecordingPillController.h"

#include <QApplication>
#include <QPalette>
#include <QTextStream>

#include <map>

namespace corvane::devtool {

namespace {

int glyphUsage() {
    QTextStream(stderr) << "usage: corvane-devtool glyph listening|callInProgress|starting|recording|"
                           "recordingWithFault|attention [--size N] -o out.png\n";
    return 64;
}

Registration glyphCommand(
    "glyph",
    "GLYPH [--size N] -o out.png  the tray item's glyph at N px (22) and 2×, in the palette's text colour",
    [](const QStringList& args) {
        if (args.isEmpty())
            return glyphUsage();
        std::optional<MenuBarGlyph> glyph;
        for (const MenuBarGlyph candidate :
             {MenuBarGlyph::listening, MenuBarGlyph::callInProgress, MenuBarGlyph::starting,
              MenuBarGlyph::recording, MenuBarGlyph::recordingWithFault, MenuBarGlyph::attention})
            if (rawValue(candidate) == args[0])
                glyph = candidate;
        int side = 22;
        QString output;
        for (int i = 1; i < args.size(); i += 2) {
            if (i + 1 >= args.size())
                return glyphUsage();
            bool ok = true;
            if (args[i] == QLatin1String("--size"))
                side = args[i + 1].toInt(&ok);
            else if (args[i] == QLatin1String("-o"))
                output = args[i + 1];
            else
                ok = false;
            if (!ok)
                return glyphUsage();
        }
        if (!glyph || output.isEmpty() || side < 1 || side > 1024)
            return glyphUsage();
        const QColor ink = QApplication::palette().color(QPalette::WindowText);
        if (!MenuBarGlyphs::trayImage(*glyph, side, 2.0, ink).save(output)) {
            QTextStream(stderr) << output << ": cannot be written\n";
            return 73;
        }
        QTextStream(stdout) << output << "\n";
        return 0;
    },
    Registration::Kind::draws);

// --scale F -o out.png after the first argument; false for anything else.
bool snapshotOptions(const QStringList& args, double& scale, QString& output) {
    for (int i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return false;
        bool ok = true;
        if (args[i] == QLatin1String("--scale"))
            scale = args[i + 1].toDouble(&ok);
        else if (args[i] == QLatin1String("-o"))
            output = args[i + 1];
        else
            ok = false;
        if (!ok)
            return false;
    }
    return !output.isEmpty() && scale >= 1 && scale <= 2;
}

int saved(QWidget& view, const QString& output) {
    view.show();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    if (!view.grab().save(output)) {
        QTextStream(stderr) << output << ": cannot be written\n";
        return 73;
    }
    QTextStream(stdout) << output << "\n";
    return 0;
}

const WatchedApp zoom{"Zoom", "us.zoom", true, false};
const WatchedApp slack{"Slack", "com.tinyspeck.slackmacgap", true, false};

Registration pillCommand(
    "pill",
    "ROW [--scale F] -o out.png  the recording pill: live, countdown, consent, attention, verification, "
    "finalizing or saved",
    [](const QStringList& args) {
        const QString usage = QStringLiteral(
            "pill live|countdown|consent|attention|verification|finalizing|saved [--scale F] -o out.png");
        double scale = 1;
        QString output;
        if (args.isEmpty() || !snapshotOptions(args, scale, output))
            return usageError(usage);
        ManualClock clock;
        const RecordingState recording{"call-1", "Zoom", "us.zoom", "Desk Microphone",
                                       addingSeconds(clock.now(), -65)};
        const SavedMoment moment{
            "call-1", "Zoom", false, std::nullopt, 754, clock.now(), SavedMoment::Outcome::writingNotes};
        LaneState heard;
        heard.heardAnything = true;
        heard.level = 0.4;
        const std::map<QString, RecordingPillContent::Inputs> rows = {
            {"live", {recording, {}, {}, heard, heard}},
            {"countdown", {recording, {}, PillRow::countdown(30), heard, {}}},
            {"consent", {recording, {}, PillRow::consentRow(ConsentRow::offered), heard, heard}},
            {"attention",
             {recording,
              {},
              PillRow::attentionRow(Lane::you, LaneState::Attention::microphoneDenied()),
              {},
              heard}},
            {"verification", {recording, {}, PillRow::verification(), heard, {}}},
            {"finalizing",
             {{},
              [&] {
                  auto m = moment;
                  m.outcome = SavedMoment::Outcome::finalizing;
                  return m;
              }(),
              {},
              {},
              {}}},
            {"saved", {{}, moment, {}, {}, {}}},
        };
        const auto row = rows.find(args[0]);
        if (row == rows.end())
            return usageError(usage);
        AppPreferences preferences(PreferenceStore::memory());
        preferences.setTextScale(scale);
        RecordingPillController controller(RecordingPillController::Services{
            .timers = &clock, .clock = &clock, .host = nullptr, .panels = nullptr, .leavingNotices = {}});
        controller.preview(row->second);
        RecordingPillView::Services services;
        services.clock = &clock;
        services.timers = &clock;
        services.meters = {
            std::make_shared<LevelMonitor>([] { return std::optional<CaptureSample>(); }, clock, clock),
            &preferences, &clock, &clock};
        RecordingPillView view(controller, std::move(services));
        textScaleRoot(&view, preferences);
        return saved(view, output);
    },
    Registration::Kind::draws);

Registration menuBarPanelCommand(
    "menu-bar-panel",
    "STATE [--scale F] -o out.png  the menu-bar panel with the hero of STATE (listening, recording, saved, "
    "processing, callInProgress, setupIncomplete, …) and three recent calls",
    [](const QStringList& args) {
        const QString usage = QStringLiteral("menu-bar-panel STATE [--scale F] -o out.png");
        double scale = 1;
        QString output;
        if (args.isEmpty() || !snapshotOptions(args, scale, output))
            return usageError(usage);
        ManualClock clock;
        HeroContent::Inputs in;
        in.watchedApps = {zoom, slack};
        bool setupComplete = true;
        const QString state = args[0];
        if (state == "configUnreadable")
            in.configError = "config.json, line 3: expected a value";
        else if (state == "setupIncomplete")
            setupComplete = false;
        else if (state == "microphoneDenied")
            in.microphoneDenied = true;
        else if (state == "starting" || state == "recording")
            in.recording =
                RecordingState{state == "recording" ? std::optional<QString>("call-1") : std::nullopt, "Zoom",
                               "us.zoom", "Desk Microphone", addingSeconds(clock.now(), -75)};
        else if (state == "stopping" || state == "saved")
            in.savedMoment = SavedMoment{"call-1",
                                         "Zoom",
                                         false,
                                         std::nullopt,
                                         754,
                                         clock.now(),
                                         state == "saved" ? SavedMoment::Outcome::writingNotes
                                                          : SavedMoment::Outcome::finalizing};
        else if (state == "callInProgress")
            in.callsInProgress = {slack};
        else if (state == "processing") {
            in.processingCount = 2;
            in.processingStartedAt = addingSeconds(clock.now(), -61);
        } else if (state != "listening")
            return usageError(usage);
        QList<MenuBarPanelController::RecentRow> recent;
        for (const char* title : {"Weekly planning", "Design review", "Standup"}) {
            MenuBarPanelController::RecentRow row;
            row.id = title;
            row.title = title;
            row.detail = QStringLiteral("Zoom · 9:30 AM");
            row.status = CallStatus::done;
            recent << row;
        }
        AppPreferences preferences(PreferenceStore::memory());
        preferences.setTextScale(scale);
        MenuBarPanelController controller(clock, clock);
        controller.preview(in, setupComplete, recent);
        HeroBlock::Services hero;
        hero.meters = {
            std::make_shared<LevelMonitor>([] { return std::optional<CaptureSample>(); }, clock, clock),
            &preferences, &clock, &clock};
        MenuBarPanel view(controller, std::move(hero));
        textScaleRoot(&view, preferences);
        view.adjustSize();
        return saved(view, output);
    },
    Registration::Kind::draws);

} // namespace

} // namespace corvane::devtool
