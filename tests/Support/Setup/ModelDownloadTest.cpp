#include "GateTestLog.h"
#include "SettingsFixtures.h"
#include "TestSupport.h"

#include "Support/Desktop/OwnedChildren.h"
#include "Support/Foundation/ManualClock.h"
#include "Support/QA/QALaunchHooks.h"
#include "Support/Setup/ModelDownloadProgress.h"
#include "Support/Setup/Prerequisites.h"
#include "Support/Setup/SetupService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace corvane;
using test::printing;

namespace {
QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(text).object();
}

const QString missingModel = R"({"event":"check","name":"ggml-base.bin","ok":false,"downloadable":true})";

// The tool's double with one step for "setup" runs and a missing model for "doctor" runs.
class ModelDownload : public testing::Test {
protected:
    void script(const QJsonObject& setup, const QString& doctorLine = missingModel) {
        const QJsonObject scenario{{"setup", setup}, {"doctor", printing({doctorLine})}};
        tool.setScenario(QJsonDocument(scenario).toJson(QJsonDocument::Compact));
    }
    // Starts the download with this much free space and waits for its end and the check after it.
    void downloadToTheEnd(qint64 free = 10'000'000'000) {
        service.setFreeBytes([free] { return std::optional(free); });
        service.download();
        ASSERT_TRUE(test::processEventsUntil([&] { return !service.downloading() && !service.checking(); }));
    }

    test::FakeSetupTool tool;
    SetupService service;
    int becameReady = 0;

    void SetUp() override {
        service.onPrerequisitesChanged = [this] { ++becameReady; };
    }
};
} // namespace

TEST(ModelDownloadProgress, FollowsTheToolsEvents) {
    const ModelDownloadProgress f{"F", 500, 1000};
    const struct {
        const char* event;
        ModelDownloadProgress expected;
    } cases[] = {
        {R"({"event":"download","file":"F","received":400})", {"F", 500, 1000}},
        {R"({"event":"download","file":"F","received":700,"total":2000})", {"F", 700, 2000}},
        {R"({"event":"download","file":"F","received":400,"restarted":true})", {"F", 400, 0}},
        {R"({"event":"download","file":"F","received":400,"restarted":"yes"})", {"F", 500, 1000}},
        {R"({"event":"download","file":"G","received":10,"total":20})", {"G", 10, 20}},
        {R"({"event":"download","received":900})", {"F", 900, 1000}},
        {R"({"event":"download","file":7,"received":"much"})", {"F", 500, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        EXPECT_EQ(f.following(json(c.event)), c.expected);
    }
}

TEST_F(ModelDownload, TooLittleFreeSpaceStartsNoRun) {
    script(printing({R"({"event":"ready","ok":true})"}));
    service.setFreeBytes([] { return std::optional<qint64>(1'499'999'999); });
    service.download();
    EXPECT_FALSE(service.downloading());
    EXPECT_EQ(
        service.failure(),
        (SetupFailure{SetupFailure::Kind::noSpace,
                      "At least 1.5 GB of free space is needed to download the transcription models."}));
    EXPECT_TRUE(tool.runs().isEmpty());

    downloadToTheEnd(1'500'000'000);
    EXPECT_EQ(tool.runs(), (QStringList{"setup --json", "doctor --json"}));
    EXPECT_EQ(service.failure(), std::nullopt);

    // Unknown space does not stop it.
    service.setFreeBytes([] { return std::nullopt; });
    service.download();
    EXPECT_TRUE(service.downloading());
    ASSERT_TRUE(test::processEventsUntil([&] { return !service.downloading(); }));
}

TEST_F(ModelDownload, TwoDownloadsInARowAreOneRun) {
    script(printing({R"({"event":"ready","ok":true})"}));
    service.setFreeBytes([] { return std::nullopt; });
    service.download();
    service.download();
    ASSERT_TRUE(test::processEventsUntil([&] { return !service.downloading() && !service.checking(); }));
    EXPECT_EQ(tool.runs(), (QStringList{"setup --json", "doctor --json"}));
}

TEST_F(ModelDownload, TheRunsEndDecidesSuccessOrTheFailure) {
    const struct {
        const char* name;
        QJsonObject step;
        std::optional<SetupFailure> failure;
        std::optional<bool> reportedReady;
    } cases[] = {
        {"ready although it exits 1", printing({R"({"event":"ready","ok":true})"}, 1), std::nullopt, true},
        {"exit 0 without a verdict", printing({"all done"}, 0), std::nullopt, std::nullopt},
        {"not ready although it exits 0", printing({R"({"event":"ready","ok":false})"}, 0),
         SetupFailure{SetupFailure::Kind::other, "Setup is incomplete. Check the requirements below."},
         false},
        {"exit 1 after a plain line", printing({R"({"event":"download","file":"F"})", "disk went away"}, 1),
         SetupFailure{SetupFailure::Kind::other, "disk went away"}, std::nullopt},
        {"exit 1 after a line of JSON", printing({"disk went away", R"({"event":"ready","ok":"no"})"}, 1),
         SetupFailure{SetupFailure::Kind::other, "Setup is incomplete. Check the requirements below."},
         std::nullopt},
        {"an error event",
         printing({R"({"event":"error","kind":"offline","message":"No network."})", "later words"}, 1),
         SetupFailure{SetupFailure::Kind::offline, "No network."}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script(c.step);
        const int runsBefore = int(tool.runs().size());
        const int readyBefore = becameReady;
        downloadToTheEnd();
        EXPECT_EQ(service.failure(), c.failure);
        EXPECT_EQ(service.setupReportedReady(), c.reportedReady);
        EXPECT_FALSE(service.paused());
        EXPECT_EQ(tool.runs().mid(runsBefore), (QStringList{"setup --json", "doctor --json"}))
            << "every end checks again";
        EXPECT_EQ(becameReady - readyBefore, c.failure ? 0 : 1);
    }
}

TEST_F(ModelDownload, EventLinesMoveProgressPauseAndChecksAsTheyArrive) {
    script(printing({}));
    bool refreshed = false;
    service.refresh(true, [&] { refreshed = true; });
    ASSERT_TRUE(test::processEventsUntil([&] { return refreshed; }));
    ASSERT_EQ(service.checks().size(), 1);

    script(printing({R"({"event":"download","file":"F","received":500,"total":1000})",
                     R"({"event":"check","name":"ffmpeg","ok":true})",
                     R"({"event":"check","name":"ggml-base.bin","ok":true,"downloadable":true})",
                     R"({"event":"paused"})"},
                    1));
    QStringList orderWhenTheModelWasOk;
    QObject::connect(&service, &SetupService::changed, [&] {
        const auto& checks = service.checks();
        if (!orderWhenTheModelWasOk.isEmpty() || checks.isEmpty() || !checks.last().ok ||
            checks.last().name != "ggml-base.bin")
            return;
        for (const auto& check : checks)
            orderWhenTheModelWasOk << check.name;
    });
    downloadToTheEnd();
    EXPECT_EQ(orderWhenTheModelWasOk, (QStringList{"ffmpeg", "ggml-base.bin"}))
        << "the model's check turned ok during the run and moved to the end";
    EXPECT_EQ(service.progress(), (ModelDownloadProgress{"F", 500, 1000}))
        << "a pause without a file keeps it";
    EXPECT_TRUE(service.paused());
    EXPECT_EQ(service.failure(), std::nullopt) << "a paused run is no failure";
}

TEST_F(ModelDownload, PauseEndsTheRunAndDownloadResumesWithTheLastProgress) {
    service.pause();
    EXPECT_FALSE(service.paused()) << "nothing to pause";

    script(
        QJsonObject{{"lines", QJsonArray{R"({"event":"download","file":"F","received":500,"total":1000})"}},
                    {"hang", true}});
    service.setFreeBytes([] { return std::nullopt; });
    service.download();
    ASSERT_TRUE(test::processEventsUntil([&] { return service.progress().received == 500; }));
    service.pause();
    EXPECT_TRUE(service.paused());
    EXPECT_TRUE(service.downloading()) << "pausing until the run has ended";
    ASSERT_TRUE(test::processEventsUntil([&] { return !service.downloading() && !service.checking(); }));
    EXPECT_EQ(service.failure(), std::nullopt);
    EXPECT_TRUE(service.paused());
    const auto rows =
        Prerequisites::rows(service.checks(), service.downloading(), service.paused(), service.failure());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].detail, "Paused");
    EXPECT_EQ(rows[0].action, PrerequisiteRow::Action::of(PrerequisiteRow::Action::Kind::resume));

    script(printing({R"({"event":"download","file":"F","received":300})", R"({"event":"ready","ok":true})"}));
    std::optional<ModelDownloadProgress> whenResumed;
    service.download();
    whenResumed = service.progress();
    EXPECT_FALSE(service.paused());
    ASSERT_TRUE(test::processEventsUntil([&] { return !service.downloading() && !service.checking(); }));
    EXPECT_EQ(whenResumed, (ModelDownloadProgress{"F", 500, 1000}));
    EXPECT_EQ(service.progress(), (ModelDownloadProgress{"F", 500, 1000}));
    EXPECT_EQ(tool.runs(), (QStringList{"setup --json", "doctor --json", "setup --json", "doctor --json"}));
}

TEST_F(ModelDownload, TheChosenModelIsDownloadedOnlyWhenItIsMissing) {
    script(printing({R"({"event":"ready","ok":true})"}),
           R"({"event":"check","name":"ggml-base.bin","ok":true,"downloadable":true})");
    service.setFreeBytes([] { return std::nullopt; });
    service.downloadWhatTheChosenModelNeeds();
    ASSERT_TRUE(test::processEventsUntil([&] { return !service.checking(); }));
    EXPECT_FALSE(service.downloading());
    EXPECT_EQ(tool.runs(), QStringList{"doctor --json"});

    script(printing({R"({"event":"ready","ok":true})"}));
    service.downloadWhatTheChosenModelNeeds();
    ASSERT_TRUE(test::processEventsUntil([&] { return service.downloading(); }));
    ASSERT_TRUE(test::processEventsUntil([&] { return !service.downloading() && !service.checking(); }));
    EXPECT_EQ(tool.runs(), (QStringList{"doctor --json", "doctor --json", "setup --json", "doctor --json"}));
}

TEST_F(ModelDownload, TheQAHookPausesARunningDownload) {
    script(QJsonObject{{"lines", QJsonArray{R"({"event":"download","file":"F","received":1})"}},
                       {"hang", true}});
    service.setFreeBytes([] { return std::nullopt; });
    ManualClock clock;
    QALaunchHooks::Target target;
    target.pauseModelDownload = [this] { service.pause(); };
    QALaunchHooks hooks(target, clock);
    QProcessEnvironment environment;
    environment.insert("CORVANE_TEST_SETUP_PAUSE_AFTER", "1");
    hooks.runIfRequested(environment);
    service.download();
    ASSERT_TRUE(test::processEventsUntil([&] { return service.progress().file == "F"; }));
    clock.advance(1);
    // The double only ends when a signal ends it.
    ASSERT_TRUE(test::processEventsUntil([&] { return !service.downloading(); }));
    EXPECT_TRUE(service.paused());
    EXPECT_EQ(service.failure(), std::nullopt);
    EXPECT_EQ(test::appLogLines(), QStringList{"INFO qa hooks: pausing the model download"});
}

TEST(ModelDownloadRefused, ALaunchRefusedWhileQuittingIsTheFailure) {
    test::FakeSetupTool tool(printing({R"({"event":"ready","ok":true})"}));
    OwnedChildren children;
    EXPECT_EQ(children.terminateAll(0), 0);
    SetupService service(Clock::system(), &children);
    service.setFreeBytes([] { return std::nullopt; });
    service.download();
    ASSERT_TRUE(test::processEventsUntil([&] { return !service.downloading() && !service.checking(); }));
    EXPECT_EQ(service.failure(),
              (SetupFailure{SetupFailure::Kind::other, ChildLaunchRefusedError{}.description()}));
    EXPECT_TRUE(tool.runs().isEmpty());
}

TEST_F(ModelDownload, AServiceThatGoesEndsItsDownload) {
    script(QJsonObject{{"lines", QJsonArray{R"({"event":"download","file":"F","received":1,"total":9})"}},
                       {"hang", true}});
    auto owner = std::make_unique<SetupService>();
    owner->setFreeBytes([] { return std::nullopt; });
    owner->download();
    ASSERT_TRUE(test::processEventsUntil([&] { return owner->progress().received == 1; }));
    const pid_t pid = tool.lastPid();
    ASSERT_GT(pid, 0);
    owner.reset();
    // Gone, or a zombie that only its parent's reaper has still to collect.
    EXPECT_TRUE(test::processEventsUntil([&] {
        const QByteArray stat = test::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
        return stat.isEmpty() || stat.contains(") Z ");
    }));
}
