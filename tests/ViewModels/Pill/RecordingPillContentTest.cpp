// What the recording pill says: its spoken summary for every row and lane, the extra row's
// texts, the saved texts and the meter's tooltip.
#include "UI/ViewModels/Pill/RecordingPillContent.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::RecordingPillContent;

namespace {

const Date start = dateFromSecondsSince1970(1'800'000'000);

Inputs live(bool captureStarted = true) {
    Inputs in;
    RecordingState recording;
    recording.sourceName = "Zoom";
    recording.appID = "us.zoom.xos";
    recording.startedAt = start;
    if (captureStarted)
        recording.callID = "20270115-080000-zoom";
    in.recording = recording;
    return in;
}

LaneState lane(bool heard, std::optional<double> silentFor = std::nullopt, bool muted = false) {
    LaneState state;
    state.heardAnything = heard;
    state.silentFor = silentFor;
    state.muted = muted;
    return state;
}

SavedMoment moment(SavedMoment::Outcome outcome) {
    SavedMoment m;
    m.callID = "20270115-080000-zoom";
    m.sourceName = "Zoom";
    m.duration = 125;
    m.outcome = outcome;
    return m;
}

} // namespace

TEST(RecordingPillContent, TheSpokenSummaryNamesTheRowTheTimeAndTheLanes) {
    const auto with = [](Inputs in, auto change) {
        change(in);
        return in;
    };
    const Date now = addingSeconds(start, 65);
    struct Case {
        const char* what;
        Inputs inputs;
        const char* expected;
    };
    const Case cases[] = {
        {"nothing", Inputs{}, "Corvane"},
        {"both lanes live", with(live(), [](Inputs& in) { in.you = lane(true, 1.0), in.call = lane(true); }),
         "Recording Zoom, 1 min, 5 sec, both tracks receiving audio"},
        {"capture not started: no time yet", live(false), "Recording Zoom, 0 sec, no call audio yet"},
        {"microphone quiet for 3 s",
         with(live(), [](Inputs& in) { in.you = lane(true, 3.0), in.call = lane(true); }),
         "Recording Zoom, 1 min, 5 sec, call audio silent"},
        {"only the call heard", with(live(), [](Inputs& in) { in.call = lane(true); }),
         "Recording Zoom, 1 min, 5 sec, call audio silent"},
        {"muted in the app", with(live(), [](Inputs& in) { in.you = lane(true, std::nullopt, true); }),
         "Recording Zoom, 1 min, 5 sec, microphone muted in Zoom"},
        {"microphone denied",
         with(live(),
              [](Inputs& in) {
                  in.pillRow = PillRow::attentionRow(Lane::you, LaneState::Attention::microphoneDenied());
                  in.you = lane(true, std::nullopt, true);
              }),
         "Recording Zoom, 1 min, 5 sec, Microphone access is off"},
        {"a capture error",
         with(live(),
              [](Inputs& in) {
                  in.pillRow =
                      PillRow::attentionRow(Lane::call, LaneState::Attention::captureError("Tap lost"));
              }),
         "Recording Zoom, 1 min, 5 sec, Tap lost"},
        {"unverified", with(live(), [](Inputs& in) { in.pillRow = PillRow::verification(); }),
         "Recording Zoom, 1 min, 5 sec, call audio has not been verified"},
        {"countdown reads the lanes", with(live(), [](Inputs& in) { in.pillRow = PillRow::countdown(30); }),
         "Recording Zoom, 1 min, 5 sec, no call audio yet"},
        {"finalizing",
         with(Inputs{}, [](Inputs& in) { in.savedMoment = moment(SavedMoment::Outcome::finalizing); }),
         "Recording Zoom, 2 min, 5 sec"},
        {"saved",
         with(Inputs{}, [](Inputs& in) { in.savedMoment = moment(SavedMoment::Outcome::writingNotes); }),
         "Saved 2 min, 5 sec, Writing notes…"},
        {"saved before setup",
         with(Inputs{}, [](Inputs& in) { in.savedMoment = moment(SavedMoment::Outcome::waitingForSetup); }),
         "Saved 2 min, 5 sec, Waiting for setup"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(accessibilityLabel(c.inputs, now), QString::fromUtf8(c.expected)) << c.what;
}

TEST(RecordingPillContent, ExtraRowSavedTextsAndTheMeterTooltip) {
    EXPECT_EQ(countdownText(30), "Stopping in 00:30");
    EXPECT_DOUBLE_EQ(drainFraction(30), 0.5);
    EXPECT_DOUBLE_EQ(drainFraction(90), 1.0);
    EXPECT_EQ(consentText(ConsentRow::offered), "Let them know");
    EXPECT_EQ(consentText(ConsentRow::copied), "Copied");

    EXPECT_EQ(savedTitle(moment(SavedMoment::Outcome::writingNotes)), "Saved 2 min, 5 sec");
    EXPECT_EQ(secondLine(moment(SavedMoment::Outcome::finalizing)), QString::fromUtf8("Writing notes…"));

    Inputs in = live();
    EXPECT_EQ(meterTooltip(in), QString::fromUtf8("You · Microphone\nZoom · call audio"));
    in.recording->inputDevice = "Desk Microphone";
    EXPECT_EQ(meterTooltip(in), QString::fromUtf8("You · Desk Microphone\nZoom · call audio"));
    in.recording->appID.reset();
    in.recording->inputDevice.reset();
    EXPECT_EQ(meterTooltip(in), QString::fromUtf8("You · Microphone\nComputer · call audio")) << "manual";
    Inputs after;
    after.savedMoment = moment(SavedMoment::Outcome::finalizing);
    after.savedMoment->isManual = true;
    EXPECT_EQ(callLabel(after), "Computer");
    EXPECT_EQ(row(after), Row::finalizing);
    EXPECT_DOUBLE_EQ(clockSeconds(after, start), 125) << "the clock freezes at the duration";
}
