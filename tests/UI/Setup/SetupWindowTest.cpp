// The setup window drawn offscreen from fixture states: each page and the states of its checks,
// what a screen reader reads of it, and a PNG of each main state under the build tree.
#include "UI/Setup/SetupWindow.h"

#include "FakeCorvane.h"
#include "UI/ManualMotion.h"
#include "UI/Panels/MotionEffect.h"
#include "ViewGeometry.h"
#include "ViewTestSupport.h"

#include "Audio/LevelMonitor.h"
#include "Platform/Simulated/SimAutostartEntry.h"
#include "Support/App/AppPreferences.h"
#include "Support/Desktop/LoginItem.h"
#include "Support/Foundation/ManualClock.h"
#include "Support/Setup/SetupService.h"
#include "UI/Setup/LoginItemRow.h"
#include "UI/Setup/PrerequisiteRows.h"
#include "UI/Setup/SetupDemo.h"
#include "UI/Shell/ShellWindow.h"
#include "UI/ViewModels/Setup/LoginItemRowModel.h"
#include "UI/ViewModels/Setup/PrerequisiteRowsModel.h"
#include "UI/ViewModels/Setup/SetupWindowController.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

struct Fixture {
    ManualClock clock;
    AppPreferences preferences{PreferenceStore::memory()};
    std::shared_ptr<LevelMonitor> monitor =
        std::make_shared<LevelMonitor>([] { return std::optional<CaptureSample>(); }, clock, clock);
    MicrophoneAuthorization microphone = MicrophoneAuthorization::authorized;
    bool callActive = false, verified = false, missing = false;
    std::optional<bool> server = true;
    QList<PrerequisiteCheck> checks;
    SetupWindowController::AudioCheckCompletion pending;
    std::optional<QString> writeError;
    std::vector<SettingsPane> panes;

    std::unique_ptr<SetupWindowController>
    controller(int page, std::optional<NotificationRowStatus> forced = std::nullopt) {
        SetupWindowController::Services s;
        s.timers = &clock;
        s.liveMicrophone = [this] { return microphone; };
        s.readNotificationServer = [this](std::function<void(bool)> answer) {
            if (server)
                answer(*server);
        };
        s.callActive = [this] { return callActive; };
        s.callAudioVerified = [this] { return verified; };
        s.assistiveNavigation = [] { return false; };
        s.runAudioCheck = [this](bool, bool, SetupWindowController::AudioCheckCompletion done) {
            pending = std::move(done);
        };
        s.checks = [this] { return checks; };
        s.prerequisitesAreMissing = [this] { return missing; };
        s.openSettings = [this](SettingsPane pane) { panes.push_back(pane); };
        s.turnSummariesOff = [this](std::function<void(std::optional<QString>)> done) { done(writeError); };
        s.appNames = [] { return QStringLiteral("Zoom, Slack and Microsoft Teams"); };
        auto made = std::make_unique<SetupWindowController>(std::move(s), page, forced, std::nullopt);
        made->shown();
        return made;
    }
    SetupWindow::Parts parts() {
        SetupWindow::Parts p;
        p.meter = {monitor, &preferences, &clock, &clock};
        p.preferences = &preferences;
        p.home = QStringLiteral("/home/ada/.local/share/corvane");
        return p;
    }
    void answer(AudioCheckOutcome outcome) {
        auto done = std::move(pending);
        done(outcome);
    }
};

// The last page's shared rows: a login item that is off and the setup checks of the fixture.
struct LastPageRows {
    explicit LastPageRows(Fixture& f)
        : rowsModel([&f] {
              PrerequisiteRowsModel::Services services;
              services.read = [&f] {
                  PrerequisiteRowsModel::Snapshot snapshot;
                  snapshot.checks = f.checks;
                  return snapshot;
              };
              return services;
          }()) {}
    SimAutostartEntry entry;
    LoginItem item{entry, false};
    LoginItemRowModel loginModel{item, [] { return true; }};
    PrerequisiteRowsModel rowsModel;
};

bool hasButton(SetupWindow& window, const QString& title) {
    for (auto* button : window.findChildren<QAbstractButton*>())
        if (button->isVisibleTo(&window) && button->text() == title)
            return true;
    return false;
}

QAbstractButton* button(SetupWindow& window, const QString& title) {
    for (auto* found : window.findChildren<QAbstractButton*>())
        if (found->isVisibleTo(&window) && found->text() == title)
            return found;
    return nullptr;
}

AudioCheckOutcome heard(std::optional<bool> mic, bool call) {
    return AudioCheckOutcome::completed({mic, call});
}

} // namespace

TEST(SetupWindow, EachPageShowsItsTitleTextsAndFooter) {
    Fixture f;
    f.microphone = MicrophoneAuthorization::denied;
    auto controller = f.controller(0);
    ViewHarness<SetupWindow> h(*controller, f.parts());
    h.view().resize(560, 600);
    auto names = h.names();
    EXPECT_TRUE(names.contains("Corvane lives in your system tray.")) << h.describe().toStdString();
    EXPECT_TRUE(names.contains("Step 1 of 4"));
    EXPECT_TRUE(names.contains("Continue"));
    EXPECT_TRUE(h.view().primaryButton()->isDefault());
    EXPECT_TRUE(h.describe().contains("Heading Corvane lives in your system tray."))
        << h.describe().toStdString();
    EXPECT_TRUE(h.describe().contains("transcribes on this computer")) << h.describe().toStdString();
    EXPECT_TRUE(h.describe().contains("/home/ada/.local/share/corvane"));
    h.snapshot("setup-page0");

    h.view().primaryButton()->click();
    h.settle();
    names = h.names();
    EXPECT_TRUE(names.contains("Corvane needs your microphone."));
    EXPECT_TRUE(names.contains("Microphone, Denied")) << h.describe().toStdString();
    EXPECT_FALSE(names.contains("Microphone")) << "the row's parts are read as one element";
    EXPECT_TRUE(names.contains("Open Microphone Settings…"));
    EXPECT_TRUE(names.contains("Continue Anyway"));
    EXPECT_TRUE(h.describe().contains("Corvane records the microphone your sound server offers."));
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(h.view().pageTitle()));
    button(h.view(), "Open Microphone Settings…")->click();
    EXPECT_EQ(f.panes, std::vector<SettingsPane>({SettingsPane::microphone}));
    h.snapshot("setup-page1-denied");

    h.view().primaryButton()->click();
    h.settle();
    EXPECT_TRUE(h.names().contains("System Audio Recording, Waiting"));
    EXPECT_TRUE(h.describe().contains("never sees your screen"));
    h.snapshot("setup-page2-idle");
}

TEST(SetupWindow, PageTwoShowsEachStateOfTheCallAudioCheck) {
    struct Case {
        const char* name;
        std::optional<AudioCheckOutcome> outcome; // empty: still checking
        bool callActive;
        QStringList shown, absent;
    };
    const Case cases[] = {
        {"checking",
         std::nullopt,
         false,
         {"System Audio Recording, Checking…"},
         {"Continue Without Verification"}},
        {"not-confirmed",
         heard(std::nullopt, false),
         false,
         {"System Audio Recording, Not confirmed", "Check your output device and try again.",
          "Open System Audio Settings…", "Continue Without Verification", "Check Again"},
         {}},
        {"failed",
         AudioCheckOutcome::failed("The sound server closed the connection"),
         false,
         {"The sound server closed the connection", "Continue Without Verification", "Check Again"},
         {"Open System Audio Settings…"}},
        {"timed-out",
         AudioCheckOutcome::timedOut(),
         false,
         {"The audio check did not finish. Check that the sound server is running, then check again."},
         {}},
        {"during-call",
         AudioCheckOutcome::cancelledByCall(),
         true,
         {"Finish this step after your call"},
         {"Continue", "Continue Without Verification"}},
    };
    for (const Case& c : cases) {
        Fixture f;
        auto controller = f.controller(2);
        ViewHarness<SetupWindow> h(*controller, f.parts());
        h.view().resize(560, 600);
        h.view().primaryButton()->click();
        f.callActive = c.callActive;
        if (c.outcome)
            f.answer(*c.outcome);
        h.settle();
        const auto names = h.names();
        const QString tree = h.describe();
        for (const QString& text : c.shown)
            EXPECT_TRUE(names.contains(text) || tree.contains(text))
                << c.name << ": " << text.toStdString() << "\n"
                << tree.toStdString();
        for (const QString& text : c.absent)
            EXPECT_FALSE(hasButton(h.view(), text)) << c.name << ": " << text.toStdString();
        EXPECT_EQ(h.view().primaryButton()->isEnabled(), c.outcome.has_value()) << c.name;
        h.snapshot(QStringLiteral("setup-page2-") + c.name);
    }
}

TEST(SetupWindow, TheReadyPageShowsTheTrackTestNotificationsAndSummaryChoice) {
    struct Case {
        const char* name;
        std::optional<AudioCheckOutcome> outcome; // empty: running
        MicrophoneAuthorization microphone;
        QStringList shown, buttons;
    };
    const Case cases[] = {
        {"running",
         std::nullopt,
         MicrophoneAuthorization::authorized,
         {"Say something while the meters run"},
         {}},
        {"success", heard(true, true), MicrophoneAuthorization::authorized, {"Both tracks are working."}, {}},
        {"both-silent",
         heard(false, false),
         MicrophoneAuthorization::denied,
         {"We didn't hear you. Try again and say something.", "Nothing arrived on the call track"},
         {"Try Again", "Open Microphone Settings…", "Open System Audio Settings…"}},
        {"call-silent",
         heard(true, false),
         MicrophoneAuthorization::authorized,
         {"Nothing arrived on the call track"},
         {"Open System Audio Settings…", "Check Again"}},
        {"you-silent",
         heard(false, true),
         MicrophoneAuthorization::authorized,
         {"We didn't hear you. Try again and say something."},
         {"Try Again"}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.microphone = c.microphone;
        auto controller = f.controller(3);
        ViewHarness<SetupWindow> h(*controller, f.parts());
        h.view().resize(560, 600);
        EXPECT_TRUE(hasButton(h.view(), "Test Both Tracks")) << c.name;
        button(h.view(), "Test Both Tracks")->click();
        if (c.outcome)
            f.answer(*c.outcome);
        h.settle();
        const auto names = h.names();
        const QString tree = h.describe();
        EXPECT_TRUE(names.contains("Corvane is listening for Zoom, Slack and Microsoft Teams.")) << c.name;
        for (const QString& text : c.shown)
            EXPECT_TRUE(names.contains(text) || tree.contains(text))
                << c.name << ": " << text.toStdString() << "\n"
                << tree.toStdString();
        QStringList trackButtons;
        for (auto* found : h.view().findChildren<QAbstractButton*>())
            if (found->isVisibleTo(&h.view()) && found->objectName().startsWith("trackTest:"))
                trackButtons.append(found->text());
        EXPECT_EQ(trackButtons, c.buttons) << c.name;
        if (QString(c.name) == "success") {
            EXPECT_TRUE(controller->state().trackTestCelebrated());
        }
        if (QString(c.name) == "running") {
            EXPECT_TRUE(tree.contains("Computer")) << tree.toStdString();
        }
        h.snapshot(QStringLiteral("setup-page3-") + c.name);
    }
}

TEST(SetupWindow, TheNotificationsRowAndTheSummaryAccountChoice) {
    struct Case {
        const char* name;
        std::optional<NotificationRowStatus> forced;
        std::optional<bool> server;
        QStringList shown;
        const char* button; // nullptr: none in the row
    };
    const Case cases[] = {
        {"checking", std::nullopt, std::nullopt, {"Show call notes as banners"}, nullptr},
        {"ask", NotificationRowStatus::canAsk, true, {}, "Allow Notifications…"},
        {"on", std::nullopt, true, {"On"}, nullptr},
        {"off", std::nullopt, false, {"Off"}, "Open Notification Settings…"},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.server = c.server;
        auto controller = f.controller(3, c.forced);
        ViewHarness<SetupWindow> h(*controller, f.parts());
        const auto names = h.names();
        EXPECT_TRUE(names.contains("Show call notes as banners")) << c.name;
        for (const QString& text : c.shown)
            EXPECT_TRUE(names.contains(text) || h.describe().contains(text))
                << c.name << ": " << text.toStdString();
        if (c.button) {
            EXPECT_TRUE(hasButton(h.view(), c.button)) << c.name;
        }
        if (c.forced) {
            button(h.view(), c.button)->click();
            EXPECT_EQ(controller->state().notifications(), NotificationRowStatus::canAsk);
        }
    }

    Fixture f;
    PrerequisiteCheck login;
    login.name = "claude-login";
    f.checks = {login};
    f.missing = true;
    f.writeError = "summary.backend: the tool refused \"none\"";
    auto controller = f.controller(3);
    ViewHarness<SetupWindow> h(*controller, f.parts());
    h.view().resize(560, 700);
    EXPECT_TRUE(hasButton(h.view(), "Use an API Key…"));
    button(h.view(), "Skip Summaries")->click();
    h.settle();
    EXPECT_TRUE(h.describe().contains("summary.backend: the tool refused")) << h.describe().toStdString();
    EXPECT_TRUE(h.describe().contains("Calls can be recorded now."));
    h.snapshot("setup-page3-summary-choice");

    login.name = "openai-key";
    f.checks = {login};
    auto without = f.controller(3);
    ViewHarness<SetupWindow> g(*without, f.parts());
    EXPECT_FALSE(hasButton(g.view(), "Use an API Key…"));
}

TEST(SetupWindow, DarkAndLargestTextKeepTheFrameLimits) {
    for (const double scale : {1.0, 2.0}) {
        Fixture f;
        f.preferences.setTextScale(scale);
        f.microphone = MicrophoneAuthorization::denied;
        auto controller = f.controller(1);
        setAppearance(Appearance::dark);
        ViewHarness<SetupWindow> h(*controller, f.parts());
        // Never wider than the screen (the test's is 800 points wide).
        EXPECT_EQ(h.view().minimumWidth(),
                  std::min(int(560 * scale), h.view().screen()->availableGeometry().width()));
        EXPECT_EQ(h.view().minimumHeight(), 560);
        h.view().resize(h.view().minimumWidth(), 600);
        h.snapshot(scale > 1 ? QStringLiteral("setup-page1-dark-largest")
                             : QStringLiteral("setup-page1-dark"));
        controller->state().setPage(3);
        h.settle();
        h.snapshot(scale > 1 ? QStringLiteral("setup-page3-dark-largest")
                             : QStringLiteral("setup-page3-dark"));
    }
}

TEST(SetupWindow, TheLastPageHoldsTheLoginItemAndTheSetupStatusRowsAcrossRedraws) {
    Fixture f;
    f.missing = true;
    PrerequisiteCheck engine;
    engine.name = QStringLiteral("whisper-cli");
    engine.ok = true;
    PrerequisiteCheck model;
    model.name = QStringLiteral("ggml-large-v3-turbo.bin");
    model.totalBytes = 1.6e9;
    f.checks = {engine, model};
    LastPageRows last(f);

    auto controller = f.controller(2);
    SetupWindow::Parts parts = f.parts();
    parts.loginItemRow = new LoginItemRow(last.loginModel);
    parts.prerequisiteRows = new PrerequisiteRows(last.rowsModel);
    ViewHarness<SetupWindow> h(*controller, std::move(parts));
    h.view().resize(560, 900);
    auto* rows = h.view().findChild<PrerequisiteRows*>();
    ASSERT_NE(rows, nullptr);
    EXPECT_FALSE(rows->isVisibleTo(&h.view())) << "only on the last page";

    controller->continueWithoutVerification();
    h.settle();
    EXPECT_TRUE(rows->isVisibleTo(&h.view()));
    const auto names = h.names();
    EXPECT_TRUE(names.contains("Open Corvane at login")) << h.describe().toStdString();
    EXPECT_TRUE(names.contains("Models")) << h.describe().toStdString();
    EXPECT_TRUE(names.contains("Download"));
    EXPECT_TRUE(names.contains("Check Again"));
    EXPECT_TRUE(h.describe().contains("Calls can be recorded now."));

    // A redraw of the page keeps the same rows.
    emit controller->changed();
    h.settle();
    EXPECT_EQ(h.view().findChild<PrerequisiteRows*>(), rows);
    EXPECT_TRUE(rows->isVisibleTo(&h.view()));
    h.snapshot("setup-page3-rows");
}

TEST(SetupWindow, TheLastPagesButtonsOutliveADownloadsLinesAndAPressAcrossOneClicks) {
    FakeCorvane fake;
    fake.scenario(FakeCorvane::slowDownload(60, 0.05));
    Fixture f;
    PrerequisiteCheck login;
    login.name = "claude-login";
    f.checks = {login};
    f.missing = true;
    auto controller = f.controller(3, NotificationRowStatus::canAsk);
    SetupService service(f.clock);
    service.setFreeBytes([] { return std::optional<qint64>(); });
    // As the application wires them: each line of the run reaches the window.
    int lines = 0;
    QObject::connect(&service, &SetupService::changed, controller.get(), [&] {
        ++lines;
        emit controller->changed();
    });
    ViewHarness<SetupWindow> h(*controller, f.parts());
    h.view().resize(560, 800);
    const QStringList titles{"Test Both Tracks", "Allow Notifications…", "Use an API Key…", "Skip Summaries"};
    QList<QPointer<QAbstractButton>> before;
    for (const QString& title : titles) {
        before << button(h.view(), title);
        ASSERT_TRUE(before.last()) << title.toStdString() << "\n" << h.describe().toStdString();
    }

    service.download();
    ASSERT_TRUE(processEventsUntil([&] { return lines >= 10; }, 20000));
    for (int i = 0; i < titles.size(); ++i) {
        ASSERT_TRUE(before[i]) << titles[i].toStdString() << " was made anew";
        EXPECT_EQ(button(h.view(), titles[i]), before[i].data()) << titles[i].toStdString();
    }

    // A press, a progress line, the release: the button still takes it as a click.
    const int pressedAt = lines;
    ASSERT_TRUE(clickAcross(
        before[0], [&] { ASSERT_TRUE(processEventsUntil([&] { return lines > pressedAt; }, 20000)); }));
    EXPECT_TRUE(f.pending) << "the two-track test started";

    service.pause();
    EXPECT_TRUE(processEventsUntil([&] { return !service.downloading(); }, 20000));
    fake.killAtEnd();
}

// Every page as the application opens it on a 1366×768 screen, in light and dark at 100, 150 and
// 200 %: the window fits the screen, its texts wrap to its width, and the page's buttons are in view.
TEST(SetupWindowPictures, EveryPageFitsTheLaptopScreenAtEveryScale) {
    QString why;
    ASSERT_TRUE(onLaptopScreen(&why)) << why.toStdString();
    struct Page {
        const char* name;
        int page;
        MicrophoneAuthorization microphone;
        std::optional<AudioCheckOutcome> outcome;
    };
    const Page pages[] = {
        {"welcome", 0, MicrophoneAuthorization::authorized, std::nullopt},
        {"microphone-denied", 1, MicrophoneAuthorization::denied, std::nullopt},
        {"call-audio-failed", 2, MicrophoneAuthorization::authorized,
         AudioCheckOutcome::failed("The sound server refused the tap: pa_stream_connect_record() failed "
                                   "with an error that goes on for a while")},
        {"ready", 3, MicrophoneAuthorization::denied, heard(false, false)},
    };
    for (const PictureCase& picture : pictureCases()) {
        PictureScope scope(picture);
        for (const Page& page : pages) {
            Fixture f;
            f.preferences.setTextScale(picture.factor);
            f.microphone = page.microphone;
            PrerequisiteCheck login;
            login.name = "claude-login";
            PrerequisiteCheck model;
            model.name = QStringLiteral("ggml-large-v3-turbo.bin");
            model.totalBytes = 1.6e9;
            f.checks = {login, model};
            f.missing = true;
            LastPageRows last(f);
            auto controller = f.controller(page.page, NotificationRowStatus::canAsk);
            PictureWindows windows([&](AppWindow, ShellWindow& window) {
                SetupWindow::Parts parts = f.parts();
                parts.makeDemo = [&f] {
                    return new SetupDemo({&f.clock, &f.clock, nullptr, QStringLiteral("summary"), {}});
                };
                parts.loginItemRow = new LoginItemRow(last.loginModel);
                parts.prerequisiteRows = new PrerequisiteRows(last.rowsModel);
                window.setContent(new SetupWindow(*controller, std::move(parts)));
            });
            ShellWindow& window = windows.show(AppWindow::setup);
            if (page.page >= 2) {
                const QString start = page.page == 2 ? "Check" : "Test Both Tracks";
                if (page.page == 2)
                    controller->advance();
                else if (QAbstractButton* test = button(*window.findChild<SetupWindow*>(), start))
                    test->click();
                if (page.outcome)
                    f.answer(*page.outcome);
            }
            const QString name = QStringLiteral("setup-%1-%2").arg(page.name, picture.suffix());
            const QStringList faults = takePicture(window, name);
            EXPECT_TRUE(faults.isEmpty()) << name.toStdString() << "\n" << faults.join('\n').toStdString();
            // The footer's button, and on the last page the track test's, are on screen as the page opens.
            auto* setup = window.findChild<SetupWindow*>();
            QList<QWidget*> inView{setup->primaryButton()};
            for (auto* found : setup->findChildren<QAbstractButton*>())
                if (found->isVisibleTo(setup) && found->objectName().startsWith("trackTest:"))
                    inView << found;
            for (QWidget* shown : inView) {
                const QRect at(shown->mapTo(&window, QPoint()), shown->size());
                auto* scroll = setup->findChild<QScrollArea*>();
                const QRect view(scroll->viewport()->mapTo(&window, QPoint()), scroll->viewport()->size());
                EXPECT_TRUE(window.rect().contains(at) && (!scroll->isAncestorOf(shown) || view.contains(at)))
                    << name.toStdString() << ": " << shown->objectName().toStdString();
            }
        }
    }
}

// The window's moves on a manual clock: a new page comes in from 24 to the right while the old
// one fades where it stood; a status row's mark is replaced and its word cross-fades; the track
// test's check marks celebrate, growing from 90 % as they fade in with Motion::celebrate. Under
// reduced motion each only fades.
TEST(SetupWindow, PagesStatusRowsAndTheTrackTestsCelebrationMoveOrOnlyFadeUnderReducedMotion) {
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduced motion" : "full motion");
        Fixture f;
        ManualMotion motion(&f.clock);
        motion.desktop.setReducesMotion(reduce);
        f.microphone = MicrophoneAuthorization::denied;
        auto controller = f.controller(0);
        ViewHarness<SetupWindow> h(*controller, f.parts());
        h.view().resize(560, 600);
        h.settle();
        h.view().primaryButton()->click();
        const MotionEffect* page = MotionEffect::find(h.view().findChild<QWidget*>("page1"));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->combined(), (TransitionLook{0, QPointF(reduce ? 0 : 24, 0), 1}));
        int pictures = 0;
        for (QWidget* child : h.view().findChildren<QWidget*>())
            pictures += child->property("corvane.leavingPicture").toBool();
        EXPECT_EQ(pictures, 1) << "the first page fades where it stood";
        motion.clock.advance((reduce ? Motion::reduced : Motion::state).duration() / 2);
        EXPECT_GT(page->combined().opacity, 0);
        if (!reduce) {
            EXPECT_GT(page->combined().offset.x(), 0);
            EXPECT_LT(page->combined().offset.x(), 24);
        }
        motion.settle();
        EXPECT_EQ(page->combined(), TransitionLook{});

        // The microphone allowed: the row's circle gives way to the check mark, its word fades over.
        f.microphone = MicrophoneAuthorization::authorized;
        controller->activated();
        h.settle();
        auto* mark = h.view().findChild<QWidget*>("ready");
        auto* word = h.view().findChild<QWidget*>("statusWord");
        ASSERT_NE(mark, nullptr);
        ASSERT_NE(word, nullptr);
        EXPECT_TRUE(MotionEffect::of(mark)->hasLeaving());
        EXPECT_TRUE(MotionEffect::of(word)->hasLeaving());
        motion.settle();
        EXPECT_FALSE(MotionEffect::of(mark)->hasLeaving());

        // The track test's success celebrates once.
        auto ready = f.controller(3);
        ViewHarness<SetupWindow> last(*ready, f.parts());
        last.view().resize(560, 600);
        last.settle();
        button(last.view(), "Test Both Tracks")->click();
        f.answer(heard(true, true));
        const QList<QWidget*> checks = last.view().findChildren<QWidget*>("trackCheck");
        ASSERT_EQ(checks.size(), 2);
        for (QWidget* check : checks)
            EXPECT_EQ(MotionEffect::of(check)->combined(), (TransitionLook{0, {}, reduce ? 1 : 0.9}));
        motion.clock.advance(0.1);
        EXPECT_GT(MotionEffect::of(checks[0])->combined().opacity, 0);
        motion.settle();
        for (QWidget* check : checks)
            EXPECT_EQ(MotionEffect::of(check)->combined(), TransitionLook{});
        last.settle();
        EXPECT_TRUE(ready->state().trackTestCelebrated());
        EXPECT_FALSE(motion.player.isTicking());
    }
}
