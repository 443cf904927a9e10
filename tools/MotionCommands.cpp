#include "tools/DevCommands.h"

#include "AppModel.h"
#include "AppModelServices.h"
#include "Audio/LevelMonitor.h"
#include "Platform/Simulated/SimAudioEngine.h"
#include "Platform/Simulated/SimAudioSystem.h"
#include "Platform/Simulated/SimulatedDisplaySettings.h"
#include "Store/CallScanCache.h"
#include "Store/CallStore.h"
#include "Support/App/AppPreferences.h"
#include "Support/Foundation/ManualClock.h"
#include "Support/Foundation/Timestamps.h"
#include "Support/QA/QAHooks.h"
#include "UI/Calls/CallsWindow.h"
#include "UI/Design/DisplayOptionsSource.h"
#include "UI/Design/MotionPolicy.h"
#include "UI/Design/ProcessingSteps.h"
#include "UI/Design/RecordingClock.h"
#include "UI/Design/StatusView.h"
#include "UI/Design/TextScaleRoot.h"
#include "UI/Detail/ActionItemsSection.h"
#include "UI/Detail/CallDetailView.h"
#include "UI/Detail/SummaryView.h"
#include "UI/MenuBar/MenuBarPanel.h"
#include "UI/Panels/TransitionPlayer.h"
#include "UI/Pill/RecordingPillView.h"
#include "UI/Setup/SetupDemo.h"
#include "UI/Setup/SetupWindow.h"
#include "UI/ViewModels/Calls/CallsListModel.h"
#include "UI/ViewModels/Detail/ActionItemsController.h"
#include "UI/ViewModels/Detail/AudioPlayerPlayback.h"
#include "UI/ViewModels/MenuBar/MenuBarPanelController.h"
#include "UI/ViewModels/Pill/RecordingPillController.h"
#include "UI/ViewModels/Setup/SetupWindowController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <map>

namespace corvane::devtool {

namespace {

// Every transition on a clock of its own: the scene is built, its change made, and then time moves
// on frame by frame while pictures are taken.
struct Capture {
    explicit Capture(bool reduce) {
        desktop.setReducesMotion(reduce);
        options.makeCurrent();
        policy.makeShared();
        player.makeShared();
    }
    ManualClock clock;
    SimulatedDisplaySettings desktop;
    DisplayOptionsSource options{desktop, DisplayOptions{}};
    MotionPolicy policy{desktop, DisplayOptions{}};
    TransitionPlayer player{clock, clock};
    AppPreferences preferences{PreferenceStore::memory()};
    std::shared_ptr<LevelMonitor> monitor =
        std::make_shared<LevelMonitor>([] { return std::optional<CaptureSample>(); }, clock, clock);

    static void settle() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    void show(QWidget& widget) {
        textScaleRoot(&widget, preferences);
        widget.show();
        settle();
    }
};

using Keep = std::vector<std::unique_ptr<QObject>>;

struct Scene {
    const char* help;
    double seconds; // how long the frames span
    // Builds the scene and makes its change; gives the widget to picture. The Capture lives on.
    std::function<QWidget*(Capture&, Keep& keep)> run;
};

const WatchedApp zoom{"Zoom", "us.zoom", true, false};

CallSummary sampleSummary() {
    CallSummary s;
    s.title = "Quarterly planning";
    s.overview = "We went over the budget for next quarter.\nHiring waits until the numbers settle.";
    s.participants = {"Dana", "Me"};
    s.decisions = {"Keep the launch in May.", "Freeze hiring until July."};
    s.actionItems = {{"Dana", "Send the new numbers", QString("Friday")},
                     {"Me", "Book the room", std::nullopt}};
    s.notes = {{"Budget", {"Finance sent new numbers.", "Travel is cut by a third."}}};
    s.openQuestions = {"Who owns the vendor review?"};
    return s;
}

QList<MenuBarPanelController::RecentRow> recentRows(int count) {
    QList<MenuBarPanelController::RecentRow> rows;
    for (int i = 0; i < count; ++i) {
        MenuBarPanelController::RecentRow row;
        row.id = QStringLiteral("call-%1").arg(i);
        row.title = QStringLiteral("Standup %1").arg(i + 1);
        row.detail = QStringLiteral("Zoom · 9:%1 AM").arg(10 + i);
        row.status = CallStatus::done;
        rows << row;
    }
    return rows;
}

template <class T, class... Args> T* kept(std::vector<std::unique_ptr<QObject>>& keep, Args&&... args) {
    auto made = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = made.get();
    keep.push_back(std::move(made));
    return raw;
}

// A setup window's services with everything granted; the call audio verified or not.
SetupWindowController::Services setupServices(Capture& c, bool callAudioVerified) {
    SetupWindowController::Services s;
    s.timers = &c.clock;
    s.liveMicrophone = [] { return MicrophoneAuthorization::authorized; };
    s.readNotificationServer = [](std::function<void(bool)> answer) { answer(true); };
    s.callActive = [] { return false; };
    s.callAudioVerified = [callAudioVerified] { return callAudioVerified; };
    s.assistiveNavigation = [] { return false; };
    s.appNames = [] { return QStringLiteral("Zoom and Slack"); };
    return s;
}

// The setup window shown on a page.
SetupWindow* setupWindow(Capture& c, Keep& keep, int page, SetupWindowController::Services s,
                         SetupWindowController*& controller) {
    controller = kept<SetupWindowController>(keep, std::move(s), page, std::nullopt, std::nullopt);
    SetupWindow::Parts parts;
    parts.meter = {c.monitor, &c.preferences, &c.clock, &c.clock};
    parts.preferences = &c.preferences;
    parts.home = QStringLiteral("/home/ada/.local/share/corvane");
    auto* window = kept<SetupWindow>(keep, *controller, std::move(parts));
    window->resize(560, 600);
    c.show(*window);
    controller->shown();
    return window;
}

// Something a scene needs alive as long as its widgets, that is no QObject.
template <class T> struct Held : QObject { T value; };

// A done call of 20 s of audio in a home of its own, opened in the call detail under a toolbar.
QWidget* playbackDetail(Capture& c, Keep& keep, CallDetailView*& detail) {
    auto* home = kept<Held<QTemporaryDir>>(keep);
    const QString folder = home->value.path() + QStringLiteral("/calls/c");
    QDir().mkpath(folder);
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folder + QLatin1Char('/') + name);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    write(QStringLiteral("meta.json"),
          R"({"id":"c","source":{"name":"Zoom"},"title":"Quarterly planning","durationSeconds":20,)"
          R"("startedAt":"2026-03-14T09:00:00Z","status":"done","tracks":{},"audioFile":"audio.wav"})");
    write(QStringLiteral("audio.wav"), "RIFF");
    qputenv("CORVANE_HOME", home->value.path().toLocal8Bit());
    auto* engine = kept<Held<SimAudioEngine>>(keep);
    engine->value.addFile(folder + QStringLiteral("/audio.wav"), 20);
    auto* audio = kept<Held<SimAudioSystem>>(keep);
    AppModel::Services services;
    services.audio = &audio->value;
    services.preferences = &c.preferences;
    auto* model = kept<AppModel>(keep, std::move(services));
    model->store().reload();
    model->store().settle();

    auto* window = kept<QWidget>(keep);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* toolbar = new QToolBar(window);
    layout->addWidget(toolbar);
    CallDetailController::Host host;
    host.model = model;
    host.clock = &c.clock;
    host.timers = &c.clock;
    host.makePlayer = [&c, engine]() -> std::unique_ptr<DetailPlayback> {
        return std::make_unique<AudioPlayerPlayback>(engine->value, c.preferences, c.clock);
    };
    CallDetailView::Services view;
    view.preferences = &c.preferences;
    view.toolbar = toolbar;
    view.clock = &c.clock;
    view.timers = &c.clock;
    detail = new CallDetailView(
        std::make_unique<CallDetailController>(std::move(host), QStringLiteral("c"), DetailTab::summary),
        view, window);
    layout->addWidget(detail, 1);
    window->resize(760, 200);
    c.show(*window);
    return window;
}

// A done call that started minutes ago.
CallRecord listedCall(Capture& c, const QString& id, const QString& title, int minutesAgo) {
    CallRecord call;
    call.meta.id = id;
    call.meta.title = title;
    call.meta.source.name = QStringLiteral("Zoom");
    call.meta.startedAt = Timestamps::string(c.clock.now() - std::chrono::minutes(minutesAgo));
    call.meta.status = CallStatus::done;
    call.meta.durationSeconds = 1500;
    return call;
}

MenuBarPanel* menuBarPanel(Capture& c, std::vector<std::unique_ptr<QObject>>& keep,
                           MenuBarPanelController*& controller) {
    controller = kept<MenuBarPanelController>(keep, c.clock, c.clock);
    HeroBlock::Services hero;
    hero.meters = {c.monitor, &c.preferences, &c.clock, &c.clock};
    return kept<MenuBarPanel>(keep, *controller, hero);
}

const std::map<QString, Scene>& scenes() {
    static const std::map<QString, Scene> all = {
        {"summary-arrival",
         {"the summary's sections rising into place one after another", 0.8,
          [](Capture& c, Keep& keep) -> QWidget* {
              SummaryView::Inputs in;
              in.summary = sampleSummary();
              in.ownerName = "Me";
              in.sectionsVisible = false;
              auto* view = kept<SummaryView>(keep, in);
              view->resize(720, 640);
              c.show(*view);
              view->setSectionsVisible(true);
              return view;
          }}},
        {"hero-swap",
         {"the menu-bar panel's hero from listening to recording", 0.4,
          [](Capture& c, Keep& keep) -> QWidget* {
              MenuBarPanelController* controller = nullptr;
              MenuBarPanel* panel = menuBarPanel(c, keep, controller);
              HeroContent::Inputs in;
              in.watchedApps = {zoom};
              controller->preview(in, true, recentRows(2));
              c.show(*panel);
              in.recording = RecordingState{"call-1", "Zoom", "us.zoom", "Desk Microphone",
                                            addingSeconds(c.clock.now(), -75)};
              controller->preview(in, true, recentRows(2));
              return panel;
          }}},
        {"saved-bounce",
         {"the saved hero's check mark bouncing once", 0.6,
          [](Capture& c, Keep& keep) -> QWidget* {
              MenuBarPanelController* controller = nullptr;
              MenuBarPanel* panel = menuBarPanel(c, keep, controller);
              HeroContent::Inputs in;
              in.watchedApps = {zoom};
              controller->preview(in, true, {});
              c.show(*panel);
              in.savedMoment = SavedMoment{"call-1",
                                           "Zoom",
                                           false,
                                           std::nullopt,
                                           754,
                                           c.clock.now(),
                                           SavedMoment::Outcome::writingNotes};
              controller->preview(in, true, {});
              return panel;
          }}},
        {"recent-reflow",
         {"a new call's row coming from the top while the others move down", 0.3,
          [](Capture& c, Keep& keep) -> QWidget* {
              MenuBarPanelController* controller = nullptr;
              MenuBarPanel* panel = menuBarPanel(c, keep, controller);
              HeroContent::Inputs in;
              in.watchedApps = {zoom};
              auto rows = recentRows(3);
              controller->preview(in, true, rows);
              c.show(*panel);
              auto fresh = rows.first();
              fresh.id = "call-new";
              fresh.title = "Design review";
              rows.prepend(fresh);
              rows.removeLast();
              controller->preview(in, true, rows);
              return panel;
          }}},
        {"calls-list-reflow",
         {"the Calls list making room for a new call on top while a trashed one fades", 0.3,
          [](Capture& c, Keep& keep) -> QWidget* {
              c.clock.setNow(*Timestamps::date("2026-03-14T18:00:00Z"));
              auto* home = kept<Held<QTemporaryDir>>(keep);
              auto* store = kept<CallStore>(keep, std::make_shared<CallScanCache>(home->value.path()));
              CallsListModel::Context context;
              context.locale = QLocale(QLocale::English, QLocale::UnitedStates);
              context.zone = QTimeZone::utc();
              auto* model = kept<CallsListModel>(keep, *store, c.clock, c.clock, context);
              QList<CallRecord> calls{listedCall(c, "a", "Standup with the platform team", 60),
                                      listedCall(c, "b", "Hiring plan", 180),
                                      listedCall(c, "c", "Budget review", 60 * 26),
                                      listedCall(c, "d", "Vendor review", 60 * 28)};
              model->show(calls, {}, {});
              auto* list = kept<QListView>(keep);
              CallsWindow::setUpList(list, *model);
              list->resize(280, 360);
              c.show(*list);
              list->setCurrentIndex(model->index(model->rowOf("b")));
              calls.removeAt(2);
              calls.prepend(listedCall(c, "e", "Design review", 5));
              model->show(calls, {}, {});
              return list;
          }}},
        {"pill-saved",
         {"the pill's record glyph replaced by the check mark, then its bounce", 0.7,
          [](Capture& c, Keep& keep) -> QWidget* {
              auto* controller = kept<RecordingPillController>(
                  keep, RecordingPillController::Services{.timers = &c.clock,
                                                          .clock = &c.clock,
                                                          .host = nullptr,
                                                          .panels = nullptr,
                                                          .leavingNotices = {}});
              const RecordingState recording{"call-1", "Zoom", "us.zoom", "Desk Microphone",
                                             addingSeconds(c.clock.now(), -65)};
              controller->preview({recording, {}, {}, {}, {}});
              RecordingPillView::Services services;
              services.clock = &c.clock;
              services.timers = &c.clock;
              services.meters = {c.monitor, &c.preferences, &c.clock, &c.clock};
              auto* view = kept<RecordingPillView>(keep, *controller, services);
              c.show(*view);
              SavedMoment moment{
                  "call-1", "Zoom", false, std::nullopt, 65, c.clock.now(), SavedMoment::Outcome::finalizing};
              controller->preview({{}, moment, {}, {}, {}});
              moment.outcome = SavedMoment::Outcome::writingNotes;
              controller->preview({{}, moment, {}, {}, {}});
              return view;
          }}},
        {"status-and-steps",
         {"a status badge's word and symbol, the processing steps moving on and a clock's digits", 0.5,
          [](Capture& c, Keep& keep) -> QWidget* {
              auto* window = kept<QWidget>(keep);
              auto* column = new QVBoxLayout(window);
              auto* badge = new StatusView;
              badge->set(CallStatus::transcribing, CallActivity::Processing{});
              column->addWidget(badge, 0, Qt::AlignLeft);
              column->addWidget(new RecordingClock(addingSeconds(c.clock.now(), -59), c.clock, c.clock), 0,
                                Qt::AlignLeft);
              auto* steps = new ProcessingSteps(c.clock, c.clock);
              steps->set(CallStatus::transcribing, LiveStage{"Transcribing the call",
                                                             addingSeconds(c.clock.now(), -20),
                                                             LiveStage::Indicator::indeterminate,
                                                             {}});
              column->addWidget(steps);
              window->resize(520, 360);
              c.show(*window);
              // Just before the clock's tick, so that its roll is among the frames.
              c.clock.advance(0.98);
              badge->set(CallStatus::failed, CallActivity::Settled{});
              steps->set(CallStatus::summarizing, LiveStage{"Writing notes and action items",
                                                            c.clock.now(),
                                                            LiveStage::Indicator::indeterminate,
                                                            {}});
              return window;
          }}},
        {"playback",
         {"the call detail's play symbol turning into pause and the playback clock's digits rolling", 0.4,
          [](Capture& c, Keep& keep) -> QWidget* {
              CallDetailView* detail = nullptr;
              QWidget* window = playbackDetail(c, keep, detail);
              if (DetailPlayback* player = detail->controller().player())
                  player->seek(9, false);
              // Past the player's position tick and the roll it starts.
              c.clock.advance(1);
              Capture::settle();
              // Clicked as by the pointer, which rests on it: its hover fill stays while the
              // symbol moves.
              if (auto* play = window->findChild<QToolButton*>(QStringLiteral("play"))) {
                  play->setAttribute(Qt::WA_UnderMouse);
                  play->click();
              }
              if (DetailPlayback* player = detail->controller().player())
                  player->seek(10, false);
              return window->findChild<QToolBar*>();
          }}},
        {"checklist",
         {"a ticked action item moving under Completed", 0.5,
          [](Capture& c, Keep& keep) -> QWidget* {
              const CallSummary summary = sampleSummary();
              auto* checklist = kept<ActionItemsController>(
                  keep, summary.actionItems, "Me", ActionState{},
                  [](const ActionState&) -> std::expected<void, QString> { return {}; }, nullptr, c.clock,
                  c.clock);
              SummaryView::Inputs in;
              in.summary = summary;
              in.ownerName = "Me";
              in.actionItems = ActionItemsSection::factory(*checklist);
              auto* view = kept<SummaryView>(keep, in);
              view->resize(720, 900);
              c.show(*view);
              auto* section = view->findChild<ActionItemsSection*>();
              if (QCheckBox* box = section ? section->checkboxOf(1) : nullptr)
                  box->click();
              c.clock.advance(0.3);
              return view;
          }}},
        {"setup-page",
         {"the setup window's first page giving way to the second", 0.4,
          [](Capture& c, Keep& keep) -> QWidget* {
              SetupWindowController* controller = nullptr;
              SetupWindow* window = setupWindow(c, keep, 0, setupServices(c, false), controller);
              window->primaryButton()->click();
              return window;
          }}},
        {"celebration",
         {"the track test's check marks celebrating", 0.7,
          [](Capture& c, Keep& keep) -> QWidget* {
              auto completion = std::make_shared<SetupWindowController::AudioCheckCompletion>();
              SetupWindowController::Services s = setupServices(c, true);
              s.runAudioCheck = [completion](bool, bool, SetupWindowController::AudioCheckCompletion done) {
                  *completion = std::move(done);
              };
              SetupWindowController* controller = nullptr;
              SetupWindow* window = setupWindow(c, keep, 3, std::move(s), controller);
              controller->runTrackTest();
              if (*completion)
                  (*completion)(AudioCheckOutcome::completed({true, true}));
              return window;
          }}},
        {"demo-consent",
         {"the setup demo's consent row fading before its glyph is replaced, the bounce and the summary", 1.2,
          [](Capture& c, Keep& keep) -> QWidget* {
              auto* demo = kept<SetupDemo>(keep, SetupDemo::Services{&c.clock, &c.clock, &c.policy, {}, {}});
              c.show(*demo);
              c.clock.advance(4.0 - 0.02);
              Capture::settle();
              return demo;
          }}},
    };
    return all;
}

QString motionUsage() {
    QString usage = QStringLiteral("motion-frames SCENE DIR [--reduce-motion] [--frames N]; scenes:");
    for (const auto& [name, scene] : scenes())
        usage += QStringLiteral("\n    ") + name + QStringLiteral("  ") + QString::fromUtf8(scene.help);
    return usage;
}

Registration motionFramesCommand(
    "motion-frames",
    "SCENE DIR [--reduce-motion] [--frames N]  PNG frames of a transition on a manual clock (offscreen with "
    "QT_QPA_PLATFORM=offscreen); without arguments, the scenes",
    [](const QStringList& args) {
        if (args.size() < 2 || !scenes().count(args[0]))
            return usageError(motionUsage());
        const Scene& scene = scenes().at(args[0]);
        bool reduce = false;
        int count = 6;
        for (int i = 2; i < args.size(); ++i) {
            if (args[i] == "--reduce-motion") {
                reduce = true;
            } else if (args[i] == "--frames" && i + 1 < args.size()) {
                const auto number = QAHooks::number(args[++i]);
                if (!number || *number < 2 || *number > 60 || *number != int(*number))
                    return usageError(motionUsage());
                count = int(*number);
            } else {
                return usageError(motionUsage());
            }
        }
        if (!QDir().mkpath(args[1])) {
            QTextStream(stderr) << "motion-frames: cannot make " << args[1] << "\n";
            return 73;
        }
        Capture capture(reduce);
        std::vector<std::unique_ptr<QObject>> keep;
        QWidget* widget = scene.run(capture, keep);
        QTextStream out(stdout);
        double at = 0;
        QList<QPixmap> frames;
        for (int i = 0; i < count; ++i) {
            const double next = scene.seconds * i / (count - 1);
            capture.clock.advance(next - at);
            at = next;
            Capture::settle();
            const QString path = QDir(args[1]).filePath(QStringLiteral("%1%2-%3.png")
                                                            .arg(args[0], reduce ? "-reduced" : "")
                                                            .arg(i, 2, 10, QLatin1Char('0')));
            frames << widget->grab();
            if (!frames.last().save(path)) {
                QTextStream(stderr) << "motion-frames: cannot write " << path << "\n";
                return 73;
            }
            out << "saved " << path << " at " << QString::number(at, 'f', 3) << " s, "
                << capture.player.running() << " running\n";
        }
        // All the frames side by side, to look at in one picture.
        QSize strip(0, 0);
        for (const QPixmap& frame : frames)
            strip = QSize(strip.width() + frame.width() + 8, std::max(strip.height(), frame.height()));
        QImage side(strip, QImage::Format_ARGB32_Premultiplied);
        side.fill(Qt::gray);
        QPainter painter(&side);
        int x = 0;
        for (const QPixmap& frame : frames) {
            painter.drawPixmap(x, 0, frame);
            x += frame.width() + 8;
        }
        painter.end();
        const QString stripPath =
            QDir(args[1]).filePath(QStringLiteral("%1%2-frames.png").arg(args[0], reduce ? "-reduced" : ""));
        if (side.save(stripPath))
            out << "saved " << stripPath << "\n";
        // Moved on until the last animation ends: nothing of the motion layer is left running.
        for (int i = 0; i < 600 && capture.player.running() > 0; ++i)
            capture.clock.advance(TransitionPlayer::frameInterval);
        out << "after: " << capture.player.running() << " running, frame timer "
            << (capture.player.isTicking() ? "on" : "off") << "\n";
        // The scene's widgets before the services they were built over.
        while (!keep.empty())
            keep.pop_back();
        return 0;
    },
    Registration::Kind::draws);

} // namespace

} // namespace corvane::devtool
