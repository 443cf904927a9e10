#include "Audio/CaptureController.h"

#include "Platform/Simulated/SimAudioSystem.h"
#include "Support/Foundation/ManualClock.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <condition_variable>

using namespace corvane;

namespace {

// A gate that a test closes to make "recorded" writes fail or hang.
struct WriteGate {
    std::mutex mutex;
    std::condition_variable opened;
    bool failRecorded = false;
    bool holdRecorded = false;
};

class CaptureControllerTest : public testing::Test {
protected:
    void SetUp() override {
        const auto microphone = audio.addDevice("USB Headset", {16000, 1});
        audio.setDefaultInputDevice(microphone);
        app = audio.addProcess(5000, {"com.tinyspeck.slackmacgap"});
        environment.audio = &audio;
        environment.clock = &clock;
        environment.callsDirectory = calls();
        environment.write = [gate = gate](const QByteArray& bytes,
                                          const QString& path) -> std::expected<void, PlatformError> {
            if (bytes.contains("\"status\": \"recorded\"")) {
                std::unique_lock lock(gate->mutex);
                gate->opened.wait(lock, [&] { return !gate->holdRecorded; });
                if (gate->failRecorded)
                    return std::unexpected(PlatformError{"Disk full", {}});
            }
            return RecordingJournal::atomicWrite(bytes, path);
        };
        controller = std::make_unique<CaptureController>(environment);
    }
    void TearDown() override {
        release();
        controller.reset();
    }

    void release() { open(*gate); }

    // Keeps the capture queue busy until the returned gate is opened, so that calls made meanwhile
    // queue up behind it.
    std::shared_ptr<WriteGate> holdQueue() {
        auto held = std::make_shared<WriteGate>();
        held->holdRecorded = true;
        controller->queue().async([held] {
            std::unique_lock lock(held->mutex);
            held->opened.wait(lock, [&] { return !held->holdRecorded; });
        });
        return held;
    }
    static void open(WriteGate& held) {
        {
            std::lock_guard lock(held.mutex);
            held.holdRecorded = false;
        }
        held.opened.notify_all();
    }

    static QString calls() { return test::home() + "/calls"; }
    static QStringList folders() { return QDir(calls()).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }
    static QJsonObject meta(const QString& id) {
        return QJsonDocument::fromJson(test::readFile(calls() + "/" + id + "/meta.json")).object();
    }
    CallSource slack() const { return {"Slack", QString("com.tinyspeck.slackmacgap"), {app}, std::nullopt}; }

    CaptureController::StartResult startAndWait() {
        std::optional<CaptureController::StartResult> result;
        controller->start(slack(), [&](auto r) { result = std::move(r); });
        EXPECT_TRUE(test::processEventsUntil([&] { return result.has_value(); }));
        return std::move(*result);
    }
    std::optional<RecordingStop> stopAndWait(const QString& reason) {
        std::optional<std::optional<RecordingStop>> result;
        controller->stop(reason, [&](auto r) { result = std::move(r); });
        EXPECT_TRUE(test::processEventsUntil([&] { return result.has_value(); }));
        return *result;
    }

    ManualClock clock;
    SimAudioSystem audio;
    AudioProcessId app = 0;
    std::shared_ptr<WriteGate> gate = std::make_shared<WriteGate>();
    CaptureEnvironment environment;
    std::unique_ptr<CaptureController> controller;
};

} // namespace

TEST_F(CaptureControllerTest, RecordsAndStops) {
    EXPECT_FALSE(controller->sample());
    const auto started = startAndWait();
    ASSERT_TRUE(started);
    ASSERT_TRUE(controller->sample());
    EXPECT_EQ(controller->sample()->callID, (*started)->callID());

    const auto stop = stopAndWait("call");
    ASSERT_TRUE(stop);
    EXPECT_EQ(*stop, (RecordingStop{(*started)->callID(), std::nullopt}));
    EXPECT_FALSE(controller->sample());
    EXPECT_EQ(meta(stop->callID)["endedBy"].toString(), "call");
    EXPECT_FALSE(stopAndWait("stop")) << "nothing left to stop";
}

TEST_F(CaptureControllerTest, RefusesASecondStart) {
    std::vector<CaptureController::StartResult> results;
    const auto held = holdQueue();
    controller->start(slack(), [&](auto r) { results.push_back(std::move(r)); });
    controller->start(slack(), [&](auto r) { results.push_back(std::move(r)); });
    open(*held);
    ASSERT_TRUE(test::processEventsUntil([&] { return results.size() == 2; }));
    // The refusal is immediate, so it arrives first.
    ASSERT_FALSE(results[0]);
    EXPECT_EQ(description(results[0].error()), "The previous recording is still starting or stopping");
    ASSERT_TRUE(results[1]);

    const auto again = startAndWait();
    ASSERT_FALSE(again);
    EXPECT_EQ(description(again.error()), "A recording is already active");
    EXPECT_EQ(folders().size(), 1);
}

TEST_F(CaptureControllerTest, AStopRightAfterTheStartCancelsItBeforeAnyFolderExists) {
    std::optional<CaptureController::StartResult> started;
    std::optional<std::optional<RecordingStop>> stopped;
    const auto held = holdQueue();
    controller->start(slack(), [&](auto r) { started = std::move(r); });
    controller->stop("stop", [&](auto r) { stopped = std::move(r); });
    open(*held);
    ASSERT_TRUE(test::processEventsUntil([&] { return started && stopped; }));
    ASSERT_FALSE(*started);
    EXPECT_TRUE(isCancellation(started->error()));
    EXPECT_EQ(description(started->error()), "Recording was cancelled before capture started");
    EXPECT_FALSE(*stopped);
    EXPECT_TRUE(folders().isEmpty());
}

TEST_F(CaptureControllerTest, AStopDuringTheStartFinalizesWithTheFirstReason) {
    // The stops arrive while the microphone starts, as sleep and then a quit would.
    audio.after(SimAudioCall::startInput, [&] {
        audio.after(SimAudioCall::startInput, {});
        controller->stop("sleep", {});
        controller->stop("stop", {});
    });
    const auto started = startAndWait();
    ASSERT_FALSE(started);
    EXPECT_TRUE(isCancellation(started.error()));
    ASSERT_EQ(folders().size(), 1);
    EXPECT_EQ(meta(folders()[0])["status"].toString(), "recorded");
    EXPECT_EQ(meta(folders()[0])["endedBy"].toString(), "sleep");
    EXPECT_FALSE(QFile::exists(calls() + "/" + folders()[0] + "/.recording.lock"));
    EXPECT_EQ(audio.installedStreams(), 0);
    EXPECT_EQ(audio.liveTaps(), 0);
}

TEST_F(CaptureControllerTest, ABlockingStopGivesUpAfterItsTimeAndReportsLateExactlyOnce) {
    const auto started = startAndWait();
    ASSERT_TRUE(started);
    const QString id = (*started)->callID();

    EXPECT_EQ(controller->stopSynchronously("stop", 5), SynchronousStop::finished(RecordingStop{id, {}}));
    EXPECT_EQ(controller->stopSynchronously("stop", 5), SynchronousStop::finished(std::nullopt));

    ASSERT_TRUE(startAndWait());
    gate->holdRecorded = true;
    std::vector<std::optional<RecordingStop>> late;
    const auto result =
        controller->stopSynchronously("sleep", 0.05, [&](auto stop) { late.push_back(stop); });
    EXPECT_EQ(result, SynchronousStop::expired());
    EXPECT_TRUE(late.empty());
    release();
    ASSERT_TRUE(test::processEventsUntil([&] { return !late.empty(); }));
    // Whatever else the stop had on its way has arrived once the queue is dry and its posts are run.
    controller->queue().sync([] {});
    QCoreApplication::processEvents();
    ASSERT_EQ(late.size(), 1);
    ASSERT_TRUE(late[0]);
    EXPECT_FALSE(late[0]->finalizationError);
    EXPECT_EQ(meta(late[0]->callID)["endedBy"].toString(), "sleep");
}

TEST_F(CaptureControllerTest, RetriesAFailedFinalizationUntilTheLockIsGone) {
    std::optional<std::vector<RecordingStop>> retried;
    controller->retryFinalization([&](auto stops) { retried = std::move(stops); });
    ASSERT_TRUE(test::processEventsUntil([&] { return retried.has_value(); }));
    EXPECT_TRUE(retried->empty());

    const auto started = startAndWait();
    ASSERT_TRUE(started);
    const QString id = (*started)->callID();
    const QString lock = calls() + "/" + id + "/.recording.lock";
    gate->failRecorded = true;
    const auto stop = stopAndWait("limit");
    ASSERT_TRUE(stop && stop->finalizationError);
    EXPECT_EQ(stop->finalizationError->description(), "Disk full");
    EXPECT_EQ(controller->unfinalizedCount(), 1);
    EXPECT_TRUE(QFile::exists(lock));
    EXPECT_EQ(meta(id)["status"].toString(), "recording");

    // A new recording may start while the old one waits.
    ASSERT_TRUE(startAndWait());
    EXPECT_EQ(stopAndWait("stop")->finalizationError.has_value(), true);
    EXPECT_EQ(controller->unfinalizedCount(), 2);

    for (bool fails : {true, false}) {
        gate->failRecorded = fails;
        retried.reset();
        controller->retryFinalization([&](auto stops) { retried = std::move(stops); });
        ASSERT_TRUE(test::processEventsUntil([&] { return retried.has_value(); }));
        ASSERT_EQ(retried->size(), 2);
        EXPECT_EQ((*retried)[0].callID, id) << "oldest first";
        EXPECT_EQ((*retried)[0].finalizationError.has_value(), fails);
        EXPECT_EQ(controller->unfinalizedCount(), fails ? 2 : 0);
    }
    EXPECT_FALSE(QFile::exists(lock));
    EXPECT_EQ(meta(id)["status"].toString(), "recorded");
    EXPECT_EQ(meta(id)["endedBy"].toString(), "limit");
}

TEST_F(CaptureControllerTest, ACancelledStartWhoseFinalizationFailedIsRetriedToo) {
    audio.after(SimAudioCall::startInput, [&] {
        audio.after(SimAudioCall::startInput, {});
        controller->stop("sleep", {});
    });
    gate->failRecorded = true;
    const auto started = startAndWait();
    ASSERT_FALSE(started);
    EXPECT_TRUE(isCancellation(started.error()));
    ASSERT_EQ(folders().size(), 1);
    const QString id = folders()[0];
    EXPECT_TRUE(QFile::exists(calls() + "/" + id + "/.recording.lock"));
    EXPECT_EQ(controller->unfinalizedCount(), 1);

    gate->failRecorded = false;
    std::optional<std::vector<RecordingStop>> retried;
    controller->retryFinalization([&](auto stops) { retried = std::move(stops); });
    ASSERT_TRUE(test::processEventsUntil([&] { return retried.has_value(); }));
    EXPECT_EQ(*retried, (std::vector<RecordingStop>{{id, std::nullopt}}));
    EXPECT_FALSE(QFile::exists(calls() + "/" + id + "/.recording.lock"));
    EXPECT_EQ(meta(id)["endedBy"].toString(), "sleep");
}
