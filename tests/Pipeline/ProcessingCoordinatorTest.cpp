#include "FakeCorvane.h"
#include "TestSupport.h"

#include "Pipeline/ProcessingCoordinator.h"
#include "Platform/Simulated/SimDesktopOpener.h"
#include "Support/Desktop/ExternalOpener.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/ManualClock.h"

#include <QDir>
#include <QJsonArray>

#include <gtest/gtest.h>

using namespace corvane;
using Lane = PipelineRunner::Lane;
using Window = ProcessingCoordinator::Window;

namespace {

// One run handed to the lanes; the test feeds its lines and ends it.
struct FakeRun {
    QStringList arguments;
    Lane lane;
    PipelineRunner::LineHandler onLine;
    PipelineRunner::Completion completion;

    void lines(const QStringList& lines) const {
        for (const auto& line : lines)
            onLine(line);
    }
    void end(const PipelineOutcome& outcome) const { completion(outcome); }
};

struct Posted {
    NoticeEvent notice;
    std::optional<QString> callID;
    std::optional<QString> eventID;
    std::optional<ProcessingNoticeButton> button;
};

CallRecord call(const QString& id, CallStatus status, std::optional<QString> run = std::nullopt,
                std::optional<QString> error = std::nullopt) {
    CallRecord record;
    record.meta.id = id;
    record.meta.source.name = QStringLiteral("Slack");
    record.meta.status = status;
    record.meta.processingRun = std::move(run);
    record.meta.error = std::move(error);
    record.folderName = id;
    return record;
}

void writeCallFile(const QString& id, const QString& file, const QByteArray& bytes) {
    QDir().mkpath(test::home() + "/calls/" + id);
    test::writeFile(test::home() + "/calls/" + id + "/" + file, bytes);
}

QString appLog() {
    Log::waitUntilWritten();
    return QString::fromUtf8(test::readFile(test::home() + "/logs/app.log"));
}

class Processing : public ::testing::Test {
protected:
    Processing() {
        ExternalOpener::setBackend(&opener);
        ExternalOpener::overrideQAMode(false);
    }
    ~Processing() override {
        ExternalOpener::setBackend(nullptr);
        ExternalOpener::overrideQAMode(std::nullopt);
    }

    ProcessingCoordinator::Host host() {
        ProcessingCoordinator::Host h;
        h.run = [this](const QStringList& arguments, Lane lane, PipelineRunner::LineHandler onLine,
                       PipelineRunner::Completion completion) {
            runs.append({arguments, lane, std::move(onLine), std::move(completion)});
        };
        h.calls = [this] { return calls; };
        h.reloadStore = [this] { ++reloads; };
        h.post = [this](const NoticeEvent& notice, std::optional<QString> callID,
                        std::optional<QString> eventID, std::optional<ProcessingNoticeButton> button) {
            posted.append({notice, callID, eventID, button});
        };
        h.noteWaitingForSetup = [this](const QString& id) { waitingForSetup << id; };
        h.writeNotes = [this](const QString& id) { wroteNotes << id; };
        h.showCall = [this](const QString& id) { shown << id; };
        h.select = [this](const std::optional<QString>& id) { selected.append(id); };
        h.open = [this](Window window) { opened << window; };
        h.isShowingInPlace = [this](const QString& id) { return id == inPlace; };
        h.microphoneDenied = [this] { return microphoneDenied; };
        h.setupIncomplete = [this] { return setupIncomplete; };
        h.configUnreadable = [] { return false; };
        h.skipsRecovery = [this] { return skipsRecovery; };
        h.clock = &clock;
        h.timers = &clock;
        return h;
    }

    QList<QStringList> arguments() const {
        QList<QStringList> result;
        for (const auto& run : runs)
            result << run.arguments;
        return result;
    }
    QList<NoticeEvent> notices() const {
        QList<NoticeEvent> result;
        for (const auto& p : posted)
            result << p.notice;
        return result;
    }

    ManualClock clock;
    SimDesktopOpener opener;
    QList<FakeRun> runs;
    QList<CallRecord> calls;
    QList<Posted> posted;
    QStringList waitingForSetup, wroteNotes, shown;
    QList<std::optional<QString>> selected;
    QList<Window> opened;
    QString inPlace;
    bool microphoneDenied = false;
    bool setupIncomplete = false;
    bool skipsRecovery = false;
    int reloads = 0;
};

using ProcessingOrchestration = Processing;
using CompletionTracker = Processing;
using Attention = Processing;
using RecoverySweepRuns = Processing;
using ImportAudio = Processing;

} // namespace

TEST_F(ProcessingOrchestration, AskingTwiceStartsOneRunAndTheStageKeepsItsStart) {
    ProcessingCoordinator coordinator(host());
    coordinator.process("C", ProcessingIntent::resume, true);
    coordinator.process("C", ProcessingIntent::again, true);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].arguments, (QStringList{"process", "C", "--resume"}));
    EXPECT_EQ(runs[0].lane, Lane::processing);
    EXPECT_EQ(coordinator.locallyQueued(), (QSet<QString>{"C"}));
    EXPECT_EQ(coordinator.processingCount(), 1);

    runs[0].lines({"Transcribing mic track 1/3"});
    const Date began = coordinator.processingStages().value("C").since;
    clock.advance(5);
    runs[0].lines({"Transcribing mic track 2/3", "not a stage at all"});
    ASSERT_TRUE(coordinator.processingStages().contains("C"));
    EXPECT_EQ(coordinator.processingStages().value("C").since, began);

    runs[0].end(PipelineOutcome::succeeded());
    EXPECT_TRUE(coordinator.locallyQueued().isEmpty());
    EXPECT_TRUE(coordinator.processingStages().isEmpty());
    EXPECT_EQ(coordinator.processingCount(), 0);
    EXPECT_TRUE(posted.isEmpty());
    // Once ended, the call may be queued again.
    coordinator.process("C", ProcessingIntent::again, true);
    EXPECT_EQ(runs.last().arguments, (QStringList{"process", "C"}));
}

TEST_F(ProcessingOrchestration, ProcessAgainClearsTheUnopenedFailureFirst) {
    auto h = host();
    ProcessingCoordinator* self = nullptr;
    std::optional<std::set<AttentionReason>> reasonsAtStart;
    h.run = [&](const QStringList&, Lane, PipelineRunner::LineHandler, PipelineRunner::Completion) {
        reasonsAtStart = self->attentionReasons();
    };
    ProcessingCoordinator coordinator(std::move(h));
    self = &coordinator;
    coordinator.callsPublished({call("C", CallStatus::summarizing)});
    coordinator.callsPublished({call("C", CallStatus::failed, "R1", "whisper-cli finished without writing")});
    EXPECT_EQ(coordinator.attentionReasons(), (std::set{AttentionReason::failedCall("C")}));
    coordinator.process("C", ProcessingIntent::again, true);
    ASSERT_TRUE(reasonsAtStart);
    EXPECT_TRUE(reasonsAtStart->empty());
    EXPECT_TRUE(coordinator.unopenedFailures().isEmpty());
}

TEST_F(ProcessingOrchestration, OutcomesAndWhatTheUserIsTold) {
    ProcessingCoordinator coordinator(host());
    // Waiting, announced and not.
    coordinator.process("A", ProcessingIntent::resume, true);
    coordinator.process("B", ProcessingIntent::resume, false);
    runs[0].end(PipelineOutcome::waiting());
    runs[1].end(PipelineOutcome::waiting());
    EXPECT_EQ(waitingForSetup, (QStringList{"A", "B"}));
    ASSERT_EQ(notices(), (QList{NoticeEvent::audioSaved()}));
    EXPECT_EQ(posted[0].callID, "A");
    EXPECT_EQ(posted[0].eventID, std::nullopt);
    EXPECT_FALSE(posted[0].button);

    // Interrupted: paused, but not once quitting began.
    coordinator.process("P", ProcessingIntent::resume, true);
    coordinator.process("Q", ProcessingIntent::resume, true);
    runs[2].end(PipelineOutcome::interrupted());
    coordinator.setTerminating();
    runs[3].end(PipelineOutcome::interrupted());
    EXPECT_EQ(notices(), (QList{NoticeEvent::audioSaved(), NoticeEvent::processingPaused()}));
    EXPECT_EQ(posted[1].callID, "P");
    // Quitting makes new requests no-ops.
    coordinator.process("R", ProcessingIntent::resume, true);
    EXPECT_EQ(runs.size(), 4);
}

TEST_F(ProcessingOrchestration, AFailedRunIsAnnouncedOnlyWhenTheToolDidNotMarkTheCall) {
    ProcessingCoordinator coordinator(host());
    writeCallFile(
        "F", "meta.json",
        R"({"id":"F","source":{"name":"Slack"},"startedAt":"2026-01-01T10:00:00Z","status":"failed"})");
    writeCallFile("G", "meta.json", "{ damaged");
    coordinator.process("F", ProcessingIntent::resume, true);
    coordinator.process("G", ProcessingIntent::resume, true);
    coordinator.process("H", ProcessingIntent::resume, true);
    runs[0].end(PipelineOutcome::failed("whisper crashed"));
    runs[1].end(PipelineOutcome::failed("whisper crashed"));
    runs[2].end(PipelineOutcome::failed());
    ASSERT_EQ(notices(), (QList{NoticeEvent::processingCouldNotStart("whisper crashed"),
                                NoticeEvent::processingCouldNotStart(std::nullopt)}));
    EXPECT_EQ(posted[0].callID, "G");
    const QString log = appLog();
    EXPECT_TRUE(log.contains("ERROR processing G could not start: whisper crashed"));
    EXPECT_TRUE(log.contains("ERROR processing H could not start: no details"));
    EXPECT_FALSE(log.contains("processing F could not start"));
}

TEST_F(ProcessingOrchestration, AnotherProcessesCallIsRecheckedThreeSecondsLater) {
    ProcessingCoordinator coordinator(host());
    calls = {call("U", CallStatus::transcribing), call("S", CallStatus::done)};
    coordinator.process("U", ProcessingIntent::resume, true);
    coordinator.process("S", ProcessingIntent::resume, true);
    coordinator.process("Gone", ProcessingIntent::resume, true);
    for (const auto& run : QList(runs))
        run.end(PipelineOutcome::handledByAnotherProcess());
    clock.advance(2.9);
    EXPECT_EQ(runs.size(), 3);
    clock.advance(0.1);
    ASSERT_EQ(runs.size(), 4);
    EXPECT_EQ(runs[3].arguments, (QStringList{"recover", "U", "--finalize-only", "--json"}));
    EXPECT_EQ(runs[3].lane, Lane::housekeeping);
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(ProcessingOrchestration, ExitSeventyFiveThroughTheRealRunnerRechecksAnUnsettledCall) {
    test::FakeCorvane fake;
    fake.scenario(R"({"process": {"exit": 75}, "recover": {"lines": []}})");
    PipelineRunner runner;
    auto h = host();
    h.run = [&runner](const QStringList& arguments, Lane lane, PipelineRunner::LineHandler onLine,
                      PipelineRunner::Completion completion) {
        runner.run(arguments, lane, std::move(onLine), std::move(completion));
    };
    calls = {call("U", CallStatus::recording), call("D", CallStatus::done)};
    ProcessingCoordinator coordinator(std::move(h));
    coordinator.process("U", ProcessingIntent::resume, true);
    coordinator.process("D", ProcessingIntent::resume, true);
    ASSERT_TRUE(test::processEventsUntil([&] { return coordinator.locallyQueued().isEmpty(); }, 15000));
    clock.advance(3);
    ASSERT_TRUE(test::processEventsUntil([&] { return !coordinator.recoveryIsRunning(); }, 15000));
    ASSERT_TRUE(test::processEventsUntil([&] { return fake.invocations().size() == 3; }, 15000));
    QList<QStringList> journal;
    for (const auto& entry : fake.invocations())
        journal << entry.value("args").toVariant().toStringList();
    EXPECT_EQ(journal.mid(0, 2).contains(QStringList{"process", "U", "--resume"}), true);
    EXPECT_EQ(journal.last(), (QStringList{"recover", "U", "--finalize-only", "--json"}));
}

TEST_F(ProcessingOrchestration, RetryIntentAndResolvingEachAction) {
    ProcessingCoordinator coordinator(host());
    calls = {call("S", CallStatus::summarizing), call("T", CallStatus::failed)};
    writeCallFile("S", "transcript.json", "{}");
    writeCallFile("T", "transcript.json", "{}");
    EXPECT_EQ(coordinator.retryIntent("S", std::nullopt), ProcessingIntent::summarizeOnly);
    EXPECT_EQ(coordinator.retryIntent("T", Failure::Kind::claudeError), ProcessingIntent::summarizeOnly);
    EXPECT_EQ(coordinator.retryIntent("T", Failure::Kind::processing), ProcessingIntent::resume);
    EXPECT_EQ(coordinator.retryIntent("Unlisted", Failure::Kind::claudeError), ProcessingIntent::resume);

    using K = Failure::Action::Kind;
    const auto act = [&](K kind, const QString& id = "T") {
        coordinator.resolve(Failure::Action::of(kind), id);
    };
    act(K::tryAgain, "Unlisted");
    EXPECT_EQ(runs.last().arguments, (QStringList{"process", "Unlisted", "--resume"}));
    act(K::openSetup);
    act(K::downloadModel);
    act(K::useAPIKey);
    act(K::skipSummaries);
    EXPECT_EQ(opened, (QList{Window::setup, Window::setup, Window::settings, Window::settings}));
    act(K::writeNotes);
    EXPECT_EQ(wroteNotes, (QStringList{"T"}));
    act(K::playAudio);
    act(K::moveToTrash);
    coordinator.resolve(Failure::Action::copyInstallCommand("sudo apt install ffmpeg"), "T");
    EXPECT_EQ(shown, (QStringList{"T", "T", "T"}));
    act(K::showLog);
    act(K::openConfig);
    act(K::openStorage);
    EXPECT_EQ(opener.opened,
              (QList{QUrl::fromLocalFile(test::home() + "/logs/pipeline.log"),
                     QUrl::fromLocalFile(test::home() + "/config.json"), QUrl::fromLocalFile(test::home())}));
    act(K::revealInFinder);
    EXPECT_EQ(opener.revealed, (QStringList{test::home() + "/calls/T"}));
    act(K::openSystemAudioSettings);
    microphoneDenied = true;
    act(K::openSystemAudioSettings);
    act(K::openMicrophoneSettings);
    EXPECT_EQ(opener.panes,
              (QList{SettingsPane::audioCapture, SettingsPane::microphone, SettingsPane::microphone}));
    // A hostile id never reaches a path or the tool.
    act(K::revealInFinder, "../../etc");
    act(K::tryAgain, "--help");
    EXPECT_EQ(opener.revealed.size(), 1);
    EXPECT_NE(runs.last().arguments.value(1), "--help");
}

TEST_F(CompletionTracker, ValueRecordTurnsPublicationsIntoCompletions) {
    using Obs = CallCompletionTracker::Observation;
    CallCompletionTracker tracker;
    EXPECT_TRUE(tracker.observe({{"A", Obs{CallStatus::done, "R0"}}, {"C", Obs{CallStatus::recording, {}}}})
                    .isEmpty());
    const auto done =
        tracker.observe({{"A", Obs{CallStatus::done, "R0"}}, {"C", Obs{CallStatus::done, "R1"}}});
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0].eventID(), "completion|C|done|R1");
    EXPECT_TRUE(tracker.observe({{"C", Obs{CallStatus::done, "R1"}}}).isEmpty());
    EXPECT_EQ(tracker.observe({{"C", Obs{CallStatus::done, "R2"}}}).size(), 1);
    EXPECT_TRUE(tracker.observe({{"C", Obs{CallStatus::failed, std::nullopt}}}).isEmpty());
    EXPECT_TRUE(tracker.observe({{"C", Obs{CallStatus::transcribing, std::nullopt}}}).isEmpty());
    const auto failed =
        tracker.observe({{"C", Obs{CallStatus::failed, std::nullopt}}, {"B", Obs{CallStatus::done, {}}}});
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0].eventID(), "completion|C|failed|unidentified run");
    // Several at once come in id order.
    tracker.observe({{"b", Obs{CallStatus::recorded, {}}}, {"a", Obs{CallStatus::recorded, {}}}});
    const auto both = tracker.observe({{"b", Obs{CallStatus::done, {}}}, {"a", Obs{CallStatus::failed, {}}}});
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[0].callID, "a");
}

TEST_F(CompletionTracker, NoticesForNewRunsOnly) {
    ProcessingCoordinator coordinator(host());
    coordinator.callsPublished({call("Old", CallStatus::done, "R0"), call("C", CallStatus::recording)});
    EXPECT_TRUE(posted.isEmpty());
    coordinator.callsPublished({call("Old", CallStatus::done, "R0"), call("C", CallStatus::done, "R1")});
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].eventID, "completion|C|done|R1");
    EXPECT_EQ(posted[0].callID, "C");
    EXPECT_EQ(posted[0].notice, NoticeEvent::notesReady("Slack call", 0, std::nullopt));
    coordinator.callsPublished({call("C", CallStatus::done, "R1")});
    coordinator.callsPublished({call("C", CallStatus::done, "R2")});
    coordinator.callsPublished({call("C", CallStatus::failed)});
    EXPECT_EQ(posted.size(), 2);
    EXPECT_EQ(posted[1].eventID, "completion|C|done|R2");
    EXPECT_EQ(coordinator.readyCount(), 2);
}

TEST_F(CompletionTracker, AFailedCallPostsItsFailureWithTheFirstAction) {
    ProcessingCoordinator coordinator(host());
    coordinator.callsPublished({call("C", CallStatus::summarizing)});
    coordinator.callsPublished({call("C", CallStatus::failed, "R1", "claude was not found.")});
    ASSERT_EQ(posted.size(), 1);
    ASSERT_TRUE(posted[0].notice.as<NoticeEvent::NotesFailed>());
    EXPECT_EQ(posted[0].notice.as<NoticeEvent::NotesFailed>()->failure.kind, Failure::Kind::claudeMissing);
    ASSERT_TRUE(posted[0].button);
    EXPECT_EQ(posted[0].button->label, "Install Claude Code…");
    posted[0].button->run();
    EXPECT_EQ(opened, (QList{Window::settings}));
}

TEST_F(Attention, ReasonsFollowFailuresAndTheHost) {
    ProcessingCoordinator coordinator(host());
    int changes = 0;
    QObject::connect(&coordinator, &ProcessingCoordinator::attentionReasonsChanged, [&] { ++changes; });
    inPlace = "Seen";
    coordinator.callsPublished({call("C", CallStatus::transcribing), call("Seen", CallStatus::transcribing)});
    coordinator.callsPublished({call("C", CallStatus::failed, "R"), call("Seen", CallStatus::failed, "R")});
    EXPECT_EQ(coordinator.attentionReasons(), (std::set{AttentionReason::failedCall("C")}));
    // Deleting the call ends its reason at the next publication.
    coordinator.callsPublished({call("Seen", CallStatus::failed, "R")});
    EXPECT_TRUE(coordinator.attentionReasons().empty());
    microphoneDenied = true;
    setupIncomplete = true;
    coordinator.refreshAttention();
    coordinator.refreshAttention();
    EXPECT_EQ(coordinator.attentionReasons(),
              (std::set{AttentionReason::of(AttentionReason::Kind::microphoneDenied),
                        AttentionReason::of(AttentionReason::Kind::setupIncomplete)}));
    EXPECT_EQ(changes, 3);
    // Selecting a failed call ends its reason too.
    coordinator.callsPublished({call("D", CallStatus::transcribing)});
    coordinator.callsPublished({call("D", CallStatus::failed, "R")});
    EXPECT_TRUE(coordinator.attentionReasons().contains(AttentionReason::failedCall("D")));
    coordinator.callWasOpened("D");
    EXPECT_FALSE(coordinator.attentionReasons().contains(AttentionReason::failedCall("D")));
}

TEST_F(Attention, ProcessingCountCountsImportsAndLiveLocksAndKeepsItsStart) {
    ProcessingCoordinator coordinator(host());
    coordinator.importAudio("/tmp/a.wav");
    const auto started = coordinator.processingStartedAt();
    clock.advance(10);
    coordinator.importAudio("/tmp/b.wav");
    EXPECT_EQ(coordinator.processingCount(), 2);
    EXPECT_EQ(coordinator.processingStartedAt(), started);
    runs[0].end(PipelineOutcome::succeeded());
    runs[1].end(PipelineOutcome::succeeded());
    EXPECT_EQ(coordinator.processingCount(), 0);
    EXPECT_FALSE(coordinator.processingStartedAt());
    // Another copy's live processing lock counts too.
    auto elsewhere = call("X", CallStatus::transcribing);
    elsewhere.processingOwner = OwnerState::live;
    coordinator.refreshProcessingCount({elsewhere, call("Y", CallStatus::transcribing)});
    EXPECT_EQ(coordinator.processingCount(), 1);
}

TEST_F(RecoverySweepRuns, SingleFlightWithAtMostOneRerunOverAllCalls) {
    ProcessingCoordinator coordinator(host());
    coordinator.recover("A");
    coordinator.recover("B");
    coordinator.recover("C");
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].arguments, (QStringList{"recover", "A", "--finalize-only", "--json"}));
    runs[0].end(PipelineOutcome::failed("recover crashed"));
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[1].arguments, (QStringList{"recover", "--finalize-only", "--json"}));
    runs[1].end(PipelineOutcome::succeeded());
    EXPECT_EQ(runs.size(), 2);
    EXPECT_EQ(reloads, 2);
    EXPECT_FALSE(coordinator.recoveryIsRunning());

    skipsRecovery = true;
    coordinator.recover();
    EXPECT_EQ(runs.size(), 2);
    EXPECT_TRUE(appLog().contains("INFO qa hooks: recovery sweep skipped, unsettled calls stay as they are"));
}

TEST_F(RecoverySweepRuns, EventsBecomeANoticeQueuedCallsDiagnosticsAndStages) {
    ProcessingCoordinator coordinator(host());
    calls = {call("S", CallStatus::summarizing), call("N", CallStatus::summarizing),
             call("R", CallStatus::recorded)};
    writeCallFile("S", "transcript.json", "{}");
    coordinator.recover();
    runs[0].lines({
        R"({"event":"recovered","id":"S","source":"Slack","durationSeconds":118})",
        R"({"event":"ready","id":"S"})",
        R"({"event":"ready","id":"N"})",
        R"({"event":"progress","id":"R","message":"Transcribing mic track 1/2"})",
        R"({"event":"progress","id":"S","message":"Transcribing mic track 1/2"})",
        R"({"event":"error","id":"E","message":"meta.json is damaged"})",
        R"({"event":"error","id":"E2"})",
        R"({"event":"error","reason":"cannot list calls"})",
        R"({"event":"ownership-unknown","id":"O"})",
        R"({"event":"ready","id":"../../outside"})",
        R"({"event":"recovered","id":"-rf","durationSeconds":5000})",
        R"({"event":"ready","id":"a/b\n2026-01-01 INFO forged"})",
        "Recovering 3 calls",
    });
    EXPECT_TRUE(coordinator.processingStages().contains("R"));
    runs[0].end(PipelineOutcome::succeeded());

    ASSERT_EQ(notices(), (QList{NoticeEvent::recordingRecovered(
                             "About 2 minutes were saved from the Slack call. Writing the notes now.")}));
    EXPECT_EQ(posted[0].callID, "S");
    EXPECT_EQ(posted[0].eventID, "recovered|S");
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[1].arguments, (QStringList{"process", "S", "--only", "summarize"}));
    EXPECT_EQ(runs[2].arguments, (QStringList{"process", "N", "--resume"}));
    // Ready calls go unannounced when they end waiting.
    runs[1].end(PipelineOutcome::waiting());
    EXPECT_EQ(posted.size(), 1);

    EXPECT_EQ(coordinator.recoveryDiagnostics(),
              (QHash<QString, QString>{{"E", "meta.json is damaged"},
                                       {"E2", "Recovery could not read this call."}}));
    // The stage of a call nothing processes now does not outlive the sweep.
    EXPECT_FALSE(coordinator.processingStages().contains("R"));
    const QString log = appLog();
    EXPECT_TRUE(log.contains("ERROR recovery could not handle E: meta.json is damaged"));
    EXPECT_TRUE(log.contains("ERROR recovery could not handle E2: no details"));
    EXPECT_TRUE(log.contains("ERROR recovery could not handle a call: cannot list calls"));
    EXPECT_TRUE(log.contains("INFO recovery left O untouched because its recording ownership is unknown"));
    EXPECT_TRUE(log.contains("ERROR recovery named a call id that is not a folder name, so it was dropped: "
                             "\"../../outside\""));
    EXPECT_TRUE(log.contains("\"-rf\""));
    EXPECT_TRUE(log.contains("\"a/b\\n2026-01-01 INFO forged\""));
    EXPECT_FALSE(log.contains("\n2026-01-01 INFO forged"));
}

TEST_F(RecoverySweepRuns, NothingRecoveredStillProcessesTheReadyCalls) {
    ProcessingCoordinator coordinator(host());
    calls = {call("S", CallStatus::summarizing)};
    coordinator.recover();
    runs[0].lines({R"({"event":"ready","id":"S"})", R"({"event":"complete"})"});
    runs[0].end(PipelineOutcome::interrupted());
    EXPECT_TRUE(posted.isEmpty());
    ASSERT_EQ(runs.size(), 2);
    // No transcript: resume rather than summarize.
    EXPECT_EQ(runs[1].arguments, (QStringList{"process", "S", "--resume"}));
}

TEST_F(ImportAudio, TheLastImportedCallIsProcessedAndSelected) {
    ProcessingCoordinator coordinator(host());
    coordinator.importAudio("relative/-x.wav");
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].arguments, (QStringList{"import", QDir::current().absoluteFilePath("relative/-x.wav"),
                                              "--add-only", "--json"}));
    EXPECT_EQ(runs[0].lane, Lane::housekeeping);
    runs[0].lines({R"({"event":"imported","id":"I1"})", R"({"event":"imported","id":"I2"})",
                   R"({"event":"imported","id":42})", R"({"event":"imported","id":"../x"})"});
    runs[0].end(PipelineOutcome::succeeded());
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[1].arguments, (QStringList{"process", "I2", "--resume"}));
    EXPECT_EQ(selected, (QList<std::optional<QString>>{QString("I2")}));
    EXPECT_EQ(coordinator.importsInFlight(), 0);

    // No imported event: only the counts change.
    coordinator.importAudio("/tmp/quiet.wav");
    runs[2].end(PipelineOutcome::succeeded());
    EXPECT_EQ(runs.size(), 3);
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(ImportAudio, UnreadableAndOtherFailures) {
    ProcessingCoordinator coordinator(host());
    coordinator.importAudio("/tmp/x.ogg");
    runs[0].lines({"Corvane cannot read x.ogg"});
    runs[0].end(PipelineOutcome::failed("Corvane cannot read x.ogg"));
    ASSERT_TRUE(coordinator.importFailure());
    EXPECT_EQ(*coordinator.importFailure(), Failure::unreadableImport());
    EXPECT_EQ(selected, (QList<std::optional<QString>>{std::nullopt}));
    ASSERT_EQ(notices(), (QList{NoticeEvent::importFailed("Convert it to M4A or WAV and import it again.")}));
    EXPECT_EQ(posted[0].callID, std::nullopt);
    ASSERT_TRUE(posted[0].button);
    EXPECT_EQ(posted[0].button->label, "Open");
    posted[0].button->run();
    EXPECT_EQ(opened, (QList{Window::calls}));
    EXPECT_TRUE(appLog().contains("ERROR import refused: Convert it to M4A or WAV and import it again."));

    // The next import clears it; a failure of another kind is only a notice.
    coordinator.importAudio("/tmp/y.wav");
    EXPECT_FALSE(coordinator.importFailure());
    runs[1].end(PipelineOutcome::failed("ffmpeg crashed"));
    EXPECT_FALSE(coordinator.importFailure());
    EXPECT_EQ(posted.last().notice, NoticeEvent::importFailed("ffmpeg crashed"));
}
