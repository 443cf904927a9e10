#include "AppModelHarness.h"

#include "Store/CallStore.h"

#include <QMetaProperty>

using namespace corvane;
using namespace corvane::test;

namespace {
class AppModelStartup : public AppModelHarness {};
} // namespace

TEST_F(AppModelStartup, RecoveryDoesNotWaitForInitAndDetectionBeginsAfterItWhateverItsOutcome) {
    for (const int status : {0, 1}) {
        SCOPED_TRACE(status);
        QFile::remove(home() + "/journal.jsonl");
        qputenv("FAKE_SCENARIO", QString(R"({"init": {"delay": 1, "exit": %1}})").arg(status).toUtf8());
        int recoveries = 0;
        withServices = [&](AppModel::Services& services) {
            services.recover = [&](const std::optional<QString>&) { ++recoveries; };
        };
        makeModel();
        model->start();
        EXPECT_EQ(recoveries, 1) << "the sweep is asked for at once";
        EXPECT_FALSE(model->isDetecting()) << "detection waits for init";
        ASSERT_TRUE(waitForToolRun("init"));
        EXPECT_FALSE(model->isDetecting());
        ASSERT_TRUE(processEventsUntil([&] { return model->isDetecting(); }, 10000));
        model.reset();
    }
}

TEST_F(AppModelStartup, TheRecoverySweepRunsOnTheHousekeepingLaneBesideInit) {
    startModel(false);
    ASSERT_TRUE(waitForToolRun("recover --finalize-only --json"));
    EXPECT_EQ(toolRuns(), (QStringList{"init", "recover --finalize-only --json"}));
}

TEST_F(AppModelStartup, WithConfigDetectionBeginsAtOnceAndTheStartIsLogged) {
    startModel();
    EXPECT_TRUE(model->isDetecting());
    EXPECT_EQ(logLines("Corvane started"), QStringList{"INFO Corvane started, home=" + home()});
    EXPECT_EQ(logLines("qa mode: global shortcut"),
              QStringList{"INFO qa mode: global shortcut not registered"});
    ASSERT_TRUE(waitForToolRun("recover --finalize-only --json"));
    EXPECT_FALSE(toolRuns().contains("init"));
}

TEST_F(AppModelStartup, UnfinishedSetupAsksForTheSetupWindow) {
    preferences.setSetupCompletedVersion(0);
    startModel();
    EXPECT_EQ(model->pendingWindow(), AppWindow::setup);
    EXPECT_EQ(
        logLines("the setup window"),
        QStringList{"INFO the setup window was requested before anything could open it, it opens as soon as "
                    "that is possible"});

    int opened = 0;
    model->registerWindowOpeners({{AppWindow::setup, [&] { ++opened; }}}, "a window");
    settle();
    EXPECT_EQ(opened, 1) << "the pending window opens once an opener exists";
    EXPECT_FALSE(model->pendingWindow());
}

TEST_F(AppModelStartup, InAppNoticesBecomeToastsOfTheirKind) {
    startModel();
    struct Case {
        Notifier::Category category;
        ToastPanel::Kind kind;
    };
    for (const auto& c : {Case{Notifier::Category::ready, ToastPanel::Kind::success},
                          Case{Notifier::Category::failure, ToastPanel::Kind::failure},
                          Case{Notifier::Category::status, ToastPanel::Kind::status},
                          Case{Notifier::Category::callDetected, ToastPanel::Kind::status}})
        surfaces.handlers.onInAppNotice({"Title", "Body", std::nullopt, c.category, std::nullopt});
    ASSERT_EQ(surfaces.toasts.size(), 4u);
    EXPECT_EQ(surfaces.toasts[0].kind, ToastPanel::Kind::success);
    EXPECT_EQ(surfaces.toasts[1].kind, ToastPanel::Kind::failure);
    EXPECT_EQ(surfaces.toasts[2].kind, ToastPanel::Kind::status);
    EXPECT_EQ(surfaces.toasts[3].kind, ToastPanel::Kind::status);
    EXPECT_FALSE(surfaces.toasts[0].action) << "no call, no action of its own: no button";

    surfaces.toasts.clear();
    surfaces.handlers.onInAppNotice(
        {"Ready", "", QString("call-1"), Notifier::Category::ready, std::nullopt});
    ASSERT_EQ(surfaces.toasts.size(), 1u);
    ASSERT_TRUE(surfaces.toasts[0].action);
    EXPECT_EQ(surfaces.toasts[0].action->label, "Open");
    surfaces.toasts[0].action->run();
    EXPECT_EQ(model->selectedCallID(), "call-1");

    surfaces.callsWindowKey = true;
    surfaces.handlers.onInAppNotice(
        {"Ready", "", QString("call-1"), Notifier::Category::ready, std::nullopt});
    EXPECT_EQ(surfaces.toasts.size(), 1u) << "a call shown in place gets no toast";
    EXPECT_TRUE(surfaces.handlers.shouldSuppressCall("call-1"));
    EXPECT_FALSE(surfaces.handlers.shouldSuppressCall("call-2"));

    surfaces.callsWindowKey = false;
    preferences.setSystemNotificationsOnly(true);
    surfaces.handlers.onInAppNotice(
        {"Ready", "", QString("call-2"), Notifier::Category::ready, std::nullopt});
    EXPECT_EQ(surfaces.toasts.size(), 1u) << "system notifications only";
}

TEST_F(AppModelStartup, ShowCallWithoutAnIDKeepsTheSelectionAndTheImportFailure) {
    startModel();
    model->showCall(QString("call-1"));
    model->setImportFailure(QString("The file is not audio."));
    model->showCall(std::nullopt);
    EXPECT_EQ(model->selectedCallID(), "call-1");
    EXPECT_EQ(model->importFailure(), "The file is not audio.");
    model->showCall(QString("call-2"));
    EXPECT_EQ(model->selectedCallID(), "call-2");
    EXPECT_FALSE(model->importFailure());
}

TEST_F(AppModelStartup, TheShortcutPrefersAVisibleNotice) {
    startModel();
    surfaces.keyNotice = true;
    model->handleShortcut();
    surfaces.keyNotice = false;
    model->handleShortcut();
    EXPECT_EQ(logLines("the Corvane shortcut"),
              (QStringList{"INFO the Corvane shortcut made the visible notice key",
                           "INFO the Corvane shortcut opened the calls window"}));
    EXPECT_EQ(model->pendingWindow(), AppWindow::calls);
}

TEST_F(AppModelStartup, TakeNotesDoesNothingForAnAppNotInACall) {
    startModel();
    waitForValidation();
    surfaces.handlers.onTakeNotes(zoom.bundlePrefix);
    EXPECT_FALSE(model->recording());
    EXPECT_TRUE(surfaces.withdrawn.isEmpty());
}

TEST_F(AppModelStartup, WriteNotesRecoversARecordingCallAndProcessesTheRest) {
    for (const auto& [id, status] : {std::pair{"2026-01-01-0900-zoom-aaaaaa", "recording"},
                                     std::pair{"2026-01-01-1000-zoom-bbbbbb", "failed"},
                                     std::pair{"2026-01-01-1100-zoom-cccccc", "recorded"}}) {
        writeFile(
            home() + "/calls/" + id + "/meta.json",
            QString(
                R"({"id": "%1", "startedAt": "2026-01-01T09:00:00Z", "status": "%2", "source": {"name": "Zoom"}})")
                .arg(id, status)
                .toUtf8());
    }
    QStringList recovered;
    withServices = [&](AppModel::Services& services) {
        services.recover = [&](const std::optional<QString>& only) { recovered << only.value_or("*"); };
    };
    useFakeRoad();
    startModel();
    ASSERT_TRUE(processEventsUntil([&] { return model->store().calls().size() == 3; }));
    recovered.clear();

    model->writeNotes("2026-01-01-0900-zoom-aaaaaa");
    model->writeNotes("2026-01-01-1000-zoom-bbbbbb");
    model->writeNotes("2026-01-01-1100-zoom-cccccc");
    EXPECT_EQ(recovered, QStringList{"2026-01-01-0900-zoom-aaaaaa"});
    EXPECT_EQ(processed,
              (QStringList{"2026-01-01-1000-zoom-bbbbbb resume", "2026-01-01-1100-zoom-cccccc resume"}))
        << "a failed call without a transcript resumes";
}

TEST_F(AppModelStartup, CopySummaryCopiesOnlyAReadableSummary) {
    writeFile(home() + "/calls/call-1/summary.md", "# Planning\n");
    QStringList copied;
    withServices = [&](AppModel::Services& services) {
        services.copy = [&](const QString& text, const QString& description) {
            copied << description + ": " + text;
        };
    };
    startModel();
    surfaces.handlers.onCopySummary("call-1");
    surfaces.handlers.onCopySummary("call-2");
    EXPECT_EQ(copied, QStringList{"the summary: # Planning\n"});
}

TEST_F(AppModelStartup, PublishedStateIsReadableAsPropertiesThatAnnounceTheirChanges) {
    startValidated();
    const QMetaObject& meta = AppModel::staticMetaObject;
    ASSERT_GT(meta.propertyCount(), meta.propertyOffset());
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        SCOPED_TRACE(meta.property(i).name());
        EXPECT_TRUE(meta.property(i).hasNotifySignal());
        EXPECT_TRUE(model->property(meta.property(i).name()).isValid());
    }
    int changes = 0;
    QObject::connect(model.get(), &AppModel::recordingChanged, [&] { ++changes; });
    model->startRecording(std::nullopt, "Manual", "the menu");
    EXPECT_GE(changes, 1);
    const auto recording = model->property("recording").value<std::optional<RecordingState>>();
    ASSERT_TRUE(recording);
    EXPECT_EQ(recording->sourceName, "Manual");
    waitForLiveRecording();
    model->stopRecording("stop");
    waitForSavedOrIdle();
}
