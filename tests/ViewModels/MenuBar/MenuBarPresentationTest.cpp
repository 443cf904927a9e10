// The tray item's state over made-up model readings on a manual clock: glyphs, sentences, the
// tooltip, what is published and what is announced.
#include "TestSupport.h"

#include "AppModel/Surfaces.h"
#include "Support/Foundation/ManualClock.h"
#include "UI/ViewModels/MenuBar/MenuBarPresentation.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace corvane;
using Glyph = MenuBarGlyph;
using Inputs = MenuBarPresentation::Inputs;

namespace {

const WatchedApp zoom{"Zoom", "us.zoom.xos", true, false};
const WatchedApp slack{"Slack", "com.tinyspeck.slackmacgap", true, false};

struct Spoken : Announcer {
    QStringList texts;
    void post(const Announcement& announcement) override {
        EXPECT_EQ(announcement.priority, Announcement::Priority::low);
        texts << announcement.text;
    }
};

RecordingState recordingOf(const QString& source, Date startedAt, bool captureStarted) {
    RecordingState state;
    state.sourceName = source;
    state.startedAt = startedAt;
    if (captureStarted)
        state.callID = QStringLiteral("20260101-100000-zoom");
    return state;
}

class MenuBarPresentationTest : public testing::Test {
protected:
    void SetUp() override { inputs.watchedApps = {slack}; }
    void make() {
        presentation =
            std::make_unique<MenuBarPresentation>([this] { return inputs; }, clock, clock, &spoken);
        QObject::connect(presentation.get(), &MenuBarPresentation::snapshotChanged, [this] { ++published; });
    }
    // The model changed: the refresh comes on a later turn.
    void change() {
        presentation->sourceChanged();
        QCoreApplication::processEvents();
    }
    const MenuBarPresentation::Snapshot& snapshot() const { return presentation->snapshot(); }

    ManualClock clock;
    Inputs inputs;
    Spoken spoken;
    std::unique_ptr<MenuBarPresentation> presentation;
    int published = 0;
};

} // namespace

TEST(MenuBarState, PrecedenceIsRecordingThenAttentionThenACallThenListening) {
    const Date start = dateFromSecondsSince1970(1'800'000'000);
    struct Case {
        const char* what;
        std::optional<RecordingState> recording;
        bool attention;
        QList<WatchedApp> calls;
        bool fault;
        Glyph expected;
    };
    const Case cases[] = {
        {"nothing", std::nullopt, false, {}, false, Glyph::listening},
        {"a call", std::nullopt, false, {slack}, false, Glyph::callInProgress},
        {"attention over a call", std::nullopt, true, {slack}, false, Glyph::attention},
        {"recording before capture", recordingOf("Zoom", start, false), true, {slack}, true, Glyph::starting},
        {"recording over attention",
         recordingOf("Zoom", start, true),
         true,
         {slack},
         false,
         Glyph::recording},
        {"a capture fault", recordingOf("Zoom", start, true), false, {}, true, Glyph::recordingWithFault},
    };
    for (const Case& c : cases) {
        Inputs in;
        in.recording = c.recording;
        in.needsAttention = c.attention;
        in.callsInProgress = c.calls;
        in.hasFault = c.fault;
        EXPECT_EQ(rawValue(MenuBarPresentation::glyph(in)), rawValue(c.expected)) << c.what;
    }
}

TEST(MenuBarState, SentencesAndTooltipsNameTheStateAndTheTime) {
    const Date start = dateFromSecondsSince1970(1'800'000'000);
    Inputs in;
    in.watchedApps = {zoom, slack};
    EXPECT_EQ(MenuBarPresentation::resolve(in, 0).accessibilityValue, "Listening for Zoom and Slack");
    in.watchedApps = {};
    EXPECT_EQ(MenuBarPresentation::resolve(in, 0).accessibilityValue, "Listening for calls");
    EXPECT_EQ(MenuBarPresentation::stateSentence(Glyph::callInProgress, in, 0),
              "Call is in a call, not taking notes")
        << "a stale state with no app in a call";
    in.callsInProgress = {slack, zoom};
    EXPECT_EQ(MenuBarPresentation::resolve(in, 0).accessibilityValue, "Slack is in a call, not taking notes");
    in.needsAttention = true;
    EXPECT_EQ(MenuBarPresentation::resolve(in, 0).accessibilityValue, "Needs attention");

    in.recording = recordingOf("Zoom", start, false);
    auto snapshot = MenuBarPresentation::resolve(in, 3);
    EXPECT_EQ(snapshot.accessibilityValue, "Recording Zoom, 3 sec");
    EXPECT_EQ(snapshot.clock, "00:03");
    EXPECT_EQ(MenuBarPresentation::tooltip(snapshot), "00:03 · Recording Zoom, 3 sec");
    in.recording = recordingOf("Zoom", start, true);
    in.hasFault = true;
    snapshot = MenuBarPresentation::resolve(in, 65);
    EXPECT_EQ(snapshot.accessibilityValue, "Recording Zoom, capture needs attention");
    EXPECT_EQ(MenuBarPresentation::tooltip(snapshot), "01:05 · Recording Zoom, capture needs attention");
    in.showRecordingTime = false;
    snapshot = MenuBarPresentation::resolve(in, 65);
    EXPECT_FALSE(snapshot.clock);
    EXPECT_EQ(MenuBarPresentation::tooltip(snapshot), "Recording Zoom, capture needs attention");
    EXPECT_EQ(MenuBarPresentation::stateSentence(Glyph::recording, Inputs{}, 4), "")
        << "a recording glyph without a recording says nothing";
}

TEST_F(MenuBarPresentationTest, AnnouncesAChangeOfStateOnceButNotTheFirstRefreshNorAmongRecordingGlyphs) {
    inputs.callsInProgress = {slack};
    make();
    EXPECT_EQ(rawValue(snapshot().glyph), "callInProgress");
    EXPECT_TRUE(spoken.texts.isEmpty()) << "the first refresh is silent";

    inputs.recording = recordingOf("Zoom", clock.now(), false);
    change();
    EXPECT_EQ(rawValue(snapshot().glyph), "starting");
    EXPECT_EQ(spoken.texts, QStringList{"Recording Zoom"});
    inputs.recording = recordingOf("Zoom", inputs.recording->startedAt, true);
    change();
    inputs.hasFault = true;
    change();
    inputs.hasFault = false;
    change();
    EXPECT_EQ(rawValue(snapshot().glyph), "recording");
    EXPECT_EQ(spoken.texts.size(), 1) << "starting, recording and a fault are not announced";

    inputs.recording.reset();
    inputs.callsInProgress = {};
    change();
    change();
    clock.advance(1.0);
    EXPECT_EQ(spoken.texts, (QStringList{"Recording Zoom", "Listening for Slack"}));
}

TEST_F(MenuBarPresentationTest, PublishesOnlyWhatChangedAndTheClockWithinASecond) {
    inputs.showRecordingTime = false;
    inputs.recording = recordingOf("Zoom", clock.now(), true);
    make();
    EXPECT_FALSE(snapshot().clock);

    // Two changes before the refresh that end where they started publish nothing.
    inputs.callsInProgress = {slack};
    presentation->sourceChanged();
    inputs.callsInProgress = {};
    presentation->sourceChanged();
    QCoreApplication::processEvents();
    EXPECT_EQ(published, 0);

    inputs.showRecordingTime = true;
    clock.advance(1.0);
    EXPECT_EQ(snapshot().clock, "00:01") << "the tick shows the clock within a second";
    EXPECT_EQ(published, 1);
    clock.advance(1.0);
    EXPECT_EQ(snapshot().clock, "00:02");
    EXPECT_EQ(published, 2);

    inputs.readyCount = 1;
    change();
    EXPECT_EQ(snapshot().readyCount, 1);
    EXPECT_EQ(published, 3);
    change();
    EXPECT_EQ(published, 3) << "an unchanged refresh publishes nothing";
}
