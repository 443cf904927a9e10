// The Calls window's state and operations over a real application model, without pixels: the
// search's tab override, the focused actions, the row menu, the Trash with its neighbour and its
// undo, and the drain of the model's window requests.
#include "UI/ViewModels/Calls/CallsWindowController.h"
#include "CallsHomeHarness.h"

#include "Pipeline/ProcessingCoordinator.h"
#include "Platform/Simulated/SimUndoStack.h"
#include "Store/CallStore.h"
#include "UI/ViewModels/Calls/CallsWindowNotifications.h"

#include <QDir>

using namespace corvane;
using namespace corvane::test;

namespace {

class CallsWindowControllerTest : public CallsHomeHarness {
protected:
    void TearDown() override {
        window.reset();
        CallsHomeHarness::TearDown();
    }
    void write(const QString& id, const QString& status, const QString& startedAt) {
        writeCall(id, status, startedAt, "Call " + id);
    }
    // a, b, c newest first; b has a transcript that says "quokka" and a summary.
    void start(const QString& statusOfB = "done") {
        write("a", "done", "2026-03-14T09:00:00Z");
        write("b", statusOfB, "2026-03-13T09:00:00Z");
        write("c", "done", "2026-03-12T09:00:00Z");
        ASSERT_TRUE(writeFile(
            home() + "/calls/b/transcript.json",
            R"({"segments":[{"start":0,"end":2,"speaker":"Dana","track":"system","text":"A quokka."}]})"));
        startModel();
        reload();
        window = std::make_unique<CallsWindowController>(*model, clock, &undo);
    }
    void search(const QString& query) {
        window->setQuery(query);
        waitForSearch(query);
    }
    QStringList visibleIDs() {
        QStringList ids;
        for (const CallRecord& record : model->store().visibleCalls())
            ids << record.id();
        return ids;
    }

    SimUndoStack undo;
    std::unique_ptr<CallsWindowController> window;
};

TEST_F(CallsWindowControllerTest, TheSearchOverridesTheTabUntilTheUserChoosesOne) {
    start();
    EXPECT_EQ(window->empty(), CallsWindowController::Empty::none);
    window->select("b");
    EXPECT_EQ(window->detail(), CallsWindowController::Detail::call);
    EXPECT_EQ(window->tab(), DetailTab::summary);

    search("quokka");
    EXPECT_EQ(visibleIDs(), QStringList{"b"});
    EXPECT_EQ(window->tab(), DetailTab::transcript) << "a transcript-only match";
    window->setTab(DetailTab::summary);
    EXPECT_EQ(window->tab(), DetailTab::summary);
    EXPECT_EQ(preferences.value("callDetailTab"), QVariant("Summary"));
    window->setTab(DetailTab::transcript);
    search("");
    EXPECT_EQ(window->tab(), DetailTab::transcript) << "the remembered tab";
    window->setTab(DetailTab::summary);
    search("quokka");
    EXPECT_EQ(window->tab(), DetailTab::transcript);
    search("");
    EXPECT_EQ(window->tab(), DetailTab::summary);

    search("zebra");
    EXPECT_EQ(window->empty(), CallsWindowController::Empty::noMatches);
    EXPECT_EQ(window->emptyTitle(), "No Matches");
    EXPECT_EQ(window->emptyDescription(), QString::fromUtf8("Nothing mentions “zebra”."));
}

TEST_F(CallsWindowControllerTest, FocusedActionsAndRowMenuFollowTheSelectionAndActivity) {
    start("transcribing");
    EXPECT_EQ(window->state(), (CallWindowState{false, false}));
    window->select("a");
    EXPECT_EQ(window->state(), (CallWindowState{true, true}));
    model->noteTextEntryFocus(true);
    ASSERT_TRUE(processEventsUntil([&] { return model->textEntryHasFocus(); }));
    EXPECT_EQ(window->state(), (CallWindowState{true, false})) << "typing never trashes a call";
    model->noteTextEntryFocus(false);
    ASSERT_TRUE(processEventsUntil([&] { return !model->textEntryHasFocus(); }));
    window->select("b");
    EXPECT_FALSE(window->state().canMoveToTrash) << "not settled";

    // Process Again: for settled, waiting and unfinished calls, never while the status says recording.
    EXPECT_TRUE(window->canProcessAgain(*model->store().record("a")));
    EXPECT_TRUE(window->canProcessAgain(*model->store().record("b"))) << "transcribing, but nothing runs it";
    CallRecord recording = *model->store().record("a");
    recording.meta.status = CallStatus::recording;
    EXPECT_FALSE(window->canProcessAgain(recording));
    model->processing().process("b", ProcessingIntent::again, false);
    EXPECT_FALSE(window->canProcessAgain(*model->store().record("b"))) << "queued here";
    EXPECT_FALSE(window->canCopySummary(*model->store().record("a")));

    int imports = 0;
    QObject::connect(window.get(), &CallsWindowController::importRequested, [&] { ++imports; });
    CallWindowActions actions = window->actions();
    actions.importAudio();
    actions.showTab(DetailTab::transcript);
    EXPECT_EQ(imports, 1);
    EXPECT_EQ(window->tab(), DetailTab::transcript);
}

TEST_F(CallsWindowControllerTest, TrashSelectsTheNeighbourAndUndoRestoresExactlyThatMove) {
    start();
    QList<TransientNoticeMessage> notices;
    QObject::connect(window.get(), &CallsWindowController::noticeShown,
                     [&](const TransientNoticeMessage& notice) { notices << notice; });
    window->select("a");
    window->moveToTrash("a");
    EXPECT_EQ(model->selectedCallID(), "b") << "the first gives way to the second";
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].text, "Moved to Trash");
    EXPECT_EQ(notices[0].actionTitle, "Undo");
    EXPECT_FALSE(QDir(home() + "/calls/a").exists());

    // A newer, unrelated step does not stand in the way of the notice's Undo.
    bool otherUndone = false;
    undo.record({"Tick", [&] { return otherUndone = true; }, [] { return true; }});
    notices[0].action();
    EXPECT_FALSE(otherUndone);
    EXPECT_TRUE(QDir(home() + "/calls/a").exists());
    EXPECT_EQ(model->selectedCallID(), "a") << "the restored call is selected again";

    // Trashing a call that is not selected keeps the selection.
    reload();
    window->select("b");
    window->moveToTrash("c");
    EXPECT_EQ(model->selectedCallID(), "b");
}

TEST_F(CallsWindowControllerTest, AFailedMoveSelectsTheCallAgainAndAlerts) {
    start("transcribing");
    window->select("b");
    int notices = 0;
    QObject::connect(window.get(), &CallsWindowController::noticeShown, [&] { ++notices; });
    window->moveToTrash("b");
    EXPECT_EQ(model->selectedCallID(), "b");
    EXPECT_TRUE(window->alert());
    EXPECT_EQ(notices, 0);
    window->dismissAlert();
    EXPECT_FALSE(window->alert());
}

TEST_F(CallsWindowControllerTest, RequestsArePerformedOnceEachAndFindWaitsForTheTranscript) {
    start();
    int imports = 0;
    QObject::connect(window.get(), &CallsWindowController::importRequested, [&] { ++imports; });
    model->request(WindowRequest::ImportAudio{});
    model->request(WindowRequest::ImportAudio{});
    // A second drain over the same queue performs nothing twice.
    window->drainRequests();
    ASSERT_TRUE(processEventsUntil([&] { return model->windowRequests().isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(imports, 2);

    model->request(WindowRequest::FindInTranscript{});
    ASSERT_TRUE(processEventsUntil([&] { return model->windowRequests().isEmpty(); }));
    EXPECT_EQ(window->tab(), DetailTab::transcript);
    EXPECT_EQ(window->findRequests(), 0);
    clock.advance(0.39);
    EXPECT_EQ(window->findRequests(), 0);
    clock.advance(0.01);
    EXPECT_EQ(window->findRequests(), 1);

    QStringList shown;
    QObject::connect(window.get(), &CallsWindowController::noticeShown,
                     [&](const TransientNoticeMessage& notice) { shown << notice.text; });
    model->request(WindowRequest::PreviewCopiedNotice{});
    model->request(WindowRequest::SearchCalls{SearchScope::notes, QStringLiteral("plan")});
    ASSERT_TRUE(processEventsUntil([&] { return model->windowRequests().isEmpty(); }));
    EXPECT_EQ(shown, QStringList{"Summary Copied"});
    EXPECT_EQ(window->scope(), SearchScope::notes);
    EXPECT_EQ(window->query(), "plan");
    EXPECT_EQ(window->findBarDismissals(), 1);
}

TEST_F(CallsWindowControllerTest, APostedSearchFillsTheFieldAndLeavesTheFindBar) {
    start();
    CallsWindowNotifications notifications;
    window->listen(notifications);
    int presented = 0;
    QObject::connect(window.get(), &CallsWindowController::searchPresented, [&] { ++presented; });
    notifications.postSearchCalls("quokka");
    EXPECT_EQ(window->query(), "quokka");
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(window->findBarDismissals(), 0);
    EXPECT_EQ(window->scope(), SearchScope::all);
    waitForSearch("quokka");
    EXPECT_EQ(visibleIDs(), QStringList{"b"});

    // Only "Notes" names a scope the posted search selects; "Titles" leaves it.
    notifications.postSearchCalls("quokka", "Titles");
    EXPECT_EQ(window->scope(), SearchScope::all);
    notifications.postSearchCalls("quokka", "Notes");
    EXPECT_EQ(window->scope(), SearchScope::notes);
    EXPECT_EQ(window->query(), "quokka");
    EXPECT_EQ(presented, 3);
}

} // namespace

TEST(CallsWindowImport, OneAudioFilterWithEveryAudioPatternThenAllFiles) {
    const QStringList filters = CallsWindowController::importFilters();
    ASSERT_EQ(filters.size(), 2);
    EXPECT_TRUE(filters[0].startsWith("Audio files (*.")) << filters[0].toStdString();
    EXPECT_EQ(filters[1], "All files (*)");
    const QString audio = filters[0].mid(filters[0].indexOf('(') + 1).chopped(1);
    QStringList patterns = audio.split(' ');
    for (const char* pattern : {"*.mp3", "*.m4a", "*.wav", "*.flac", "*.ogg", "*.opus", "*.aac"})
        EXPECT_TRUE(patterns.contains(pattern)) << pattern;
    for (const char* playlist : {"*.m3u", "*.m3u8", "*.pls", "*.asx"})
        EXPECT_FALSE(patterns.contains(playlist)) << playlist;
    EXPECT_EQ(patterns.removeDuplicates(), 0) << "each pattern once";
}
