#include "Support/Notices/NoticeEvent.h"
#include "Store/CallRecord.h"
#include "Support/Foundation/L10n.h"
#include "Support/Notices/NoticeDeduplicator.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {
const QString separator = QStringLiteral("\u00A0\u00B7 ");

Failure failure(QString title) {
    Failure f;
    f.title = std::move(title);
    return f;
}
} // namespace

TEST(NoticeEvent, EveryCaseHasItsTitleBodyAndCategory) {
    struct Case {
        NoticeEvent event;
        const char* title;
        QString body;
        NoticeCategory category;
    };
    const Case cases[] = {
        {NoticeEvent::notesReady("Budget", 0, std::nullopt), "Call Notes Ready", "Budget",
         NoticeCategory::ready},
        {NoticeEvent::notesFailed(failure("Transcription Failed")), "Call Notes Failed",
         "Transcription Failed", NoticeCategory::failure},
        {NoticeEvent::recordingFailed("The microphone is busy."), "Recording Failed",
         "The microphone is busy.", NoticeCategory::failure},
        {NoticeEvent::recordingStoppedAfterSilence(15), "Recording Stopped",
         "No audio for 15 minutes. Notes are being written.", NoticeCategory::status},
        {NoticeEvent::recordingStoppedAtLimit(4), "Recording Stopped",
         "Recording stopped after 4 hours. Notes are being written.", NoticeCategory::status},
        {NoticeEvent::recordingRecovered("Saved 2 recordings."), "Recording Recovered", "Saved 2 recordings.",
         NoticeCategory::status},
        {NoticeEvent::recordingNotFinalized("disk full"), "Recording Not Finalized",
         "Your audio is safe. Corvane could not finish saving the recording, so the notes are pending: disk "
         "full",
         NoticeCategory::failure},
        {NoticeEvent::processingCouldNotStart("No tool."), "Processing Could Not Start",
         "Your audio is safe. No tool.", NoticeCategory::status},
        {NoticeEvent::processingCouldNotStart(std::nullopt), "Processing Could Not Start",
         "Your audio is safe. Open the pipeline log for details.", NoticeCategory::status},
        {NoticeEvent::processingCouldNotStart(QString()), "Processing Could Not Start",
         "Your audio is safe. ", NoticeCategory::status},
        {NoticeEvent::importFailed("Not audio."), "Import Failed", "Not audio.", NoticeCategory::failure},
        {NoticeEvent::importFailed(std::nullopt), "Import Failed", "Open the pipeline log for details.",
         NoticeCategory::failure},
        {NoticeEvent::importFailed(QString()), "Import Failed", "", NoticeCategory::failure},
        {NoticeEvent::notEnoughSpace(), "Not Enough Space to Record", "Less than 500 MB is free.",
         NoticeCategory::status},
        {NoticeEvent::audioSaved(), "Audio Saved",
         "Finish setup to transcribe this call and write its notes.", NoticeCategory::status},
        {NoticeEvent::processingPaused(), "Processing Paused",
         "Your audio is safe. Resume processing from this call.", NoticeCategory::status},
        {NoticeEvent::finishingAudioCheck(), "Finishing the Audio Check",
         "Corvane will start recording once the check stops, if this call is still in progress.",
         NoticeCategory::status},
        {NoticeEvent::audioCheckStopping(), "Audio Check Stopping",
         "Start recording again when the audio check has finished.", NoticeCategory::status},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.event.titleKey(), c.title);
        EXPECT_EQ(c.event.body(), c.body) << c.title;
        EXPECT_EQ(c.event.category(), c.category) << c.title;
    }
}

TEST(NoticeEvent, OnlyFixedTextsGoThroughTheTable) {
    const auto marked = [](const QString& text) { return "«" + text + "»"; };
    EXPECT_EQ(NoticeEvent::recordingFailed("<b>x</b>").body(marked, {}), "<b>x</b>");
    EXPECT_EQ(NoticeEvent::importFailed("Not audio.").body(marked, {}), "Not audio.");
    EXPECT_EQ(NoticeEvent::recordingRecovered("Saved.").body(marked, {}), "Saved.");
    EXPECT_EQ(NoticeEvent::processingCouldNotStart("why").body(marked, {}), "«Your audio is safe. why»");
    EXPECT_EQ(NoticeEvent::notesFailed(failure("Failed")).body(marked, {}), "«Failed»");
    // The call title stays as it is; the counted text is looked up.
    EXPECT_EQ(NoticeEvent::notesReady("%@ call", 3, std::nullopt).body(marked, {}),
              "%@ call" + separator + "«3 action items»");
}

TEST(NoticeEvent, NotesReadyJoinsTitleItemsAndDuration) {
    EXPECT_EQ(NoticeEvent::notesReady("Budget", 0, std::nullopt).body(), "Budget");
    EXPECT_EQ(NoticeEvent::notesReady("Budget", 1, 45.0).body(),
              "Budget" + separator + "1 action item" + separator + "45 sec");
    EXPECT_EQ(NoticeEvent::notesReady("Budget", 3, 0.0).body(), "Budget" + separator + "3 action items");
    EXPECT_EQ(NoticeEvent::notesReady("Budget", -2, -5.0).body(), "Budget");
    EXPECT_EQ(NoticeEvent::notesReady("", 0, 3720.0).body(), separator + "1 hr, 2 min");
}

TEST(NoticeEvent, CountedTextsTakeTheirPluralFormFromTheTable) {
    const std::pair<NoticeEvent, QString> cases[] = {
        {NoticeEvent::recordingStoppedAfterSilence(1), "No audio for 1 minute. Notes are being written."},
        {NoticeEvent::recordingStoppedAfterSilence(2), "No audio for 2 minutes. Notes are being written."},
        {NoticeEvent::recordingStoppedAtLimit(1), "Recording stopped after 1 hour. Notes are being written."},
        {NoticeEvent::notesReady("Budget", 2, std::nullopt), "Budget" + separator + "2 action items"},
    };
    for (const auto& [event, body] : cases)
        EXPECT_EQ(event.body(), body);
    // The plural form is what the table gives, not the key.
    L10n::setTestTransform([](const QString& text) { return "«" + text + "»"; });
    EXPECT_EQ(NoticeEvent::recordingStoppedAtLimit(1).body(),
              "«Recording stopped after 1 hour. Notes are being written.»");
    L10n::setTestTransform({});
}

TEST(NoticeEvent, SpokenDurationUsesSecondsOrHoursAndMinutes) {
    const std::pair<double, const char*> cases[] = {
        {59.9, "59 sec"},      {60, "1 min"},           {65, "1 min"},  {3600, "1 hr"},
        {3720, "1 hr, 2 min"}, {3725.9, "1 hr, 2 min"}, {45, "45 sec"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(NoticeEvent::spokenDuration(seconds), text) << seconds;
}

TEST(NoticeEvent, NotesReadyForACallUsesItsShownTitle) {
    CallRecord record;
    record.meta.source.name = "Zoom";
    record.meta.durationSeconds = 45;
    EXPECT_EQ(NoticeEvent::notesReady(record), NoticeEvent::notesReady("Zoom call", 0, 45.0));
    record.meta.status = CallStatus::recording;
    record.recordingOwnership = RecordingOwnership::ownedHere;
    EXPECT_EQ(NoticeEvent::notesReady(record).as<NoticeEvent::NotesReady>()->title, "Recording Zoom");
    record.meta.title = QString();
    EXPECT_EQ(NoticeEvent::notesReady(record).as<NoticeEvent::NotesReady>()->title, "");
}

TEST(NoticeEvent, CategoriesReadOnlyTheirOwnRawValues) {
    for (NoticeCategory category : {NoticeCategory::ready, NoticeCategory::failure, NoticeCategory::status,
                                    NoticeCategory::callDetected})
        EXPECT_EQ(fromRaw<NoticeCategory>(rawValue(category)), category);
    EXPECT_EQ(rawValue(NoticeCategory::ready), "corvane.notes.ready");
    EXPECT_EQ(rawValue(NoticeCategory::callDetected), "corvane.call.detected");
    for (const char* other : {"", "corvane.Status", "status", "corvane.status "})
        EXPECT_FALSE(fromRaw<NoticeCategory>(other)) << other;
}

TEST(NoticeDeduplicator, SwallowsRepeatsForFiveSecondsAndStableEventsForGood) {
    constexpr std::int64_t second = 1'000'000'000;
    NoticeDeduplicator repeats;
    EXPECT_TRUE(repeats.accept("a", false, 10 * second));
    EXPECT_FALSE(repeats.accept("a", false, 14 * second));
    EXPECT_TRUE(repeats.accept("b", false, 14 * second));
    // Measured from the last accepted one, not the rejected one.
    EXPECT_TRUE(repeats.accept("a", false, 15 * second));
    EXPECT_FALSE(repeats.accept("a", false, 15 * second + 1));

    NoticeDeduplicator stable;
    EXPECT_TRUE(stable.accept("e", true, 0));
    EXPECT_FALSE(stable.accept("e", true, 3600 * second));
    EXPECT_FALSE(stable.accept("e", false, 3600 * second));
}

TEST(NoticeDeduplicator, TheEntryAfterTheLastEvictsTheOldest) {
    NoticeDeduplicator deduplicator;
    EXPECT_TRUE(deduplicator.accept("oldest", true, 0));
    for (int i = 1; i < 256; ++i)
        EXPECT_TRUE(deduplicator.accept(QString::number(i), false, i));
    EXPECT_EQ(deduplicator.size(), 256u);
    EXPECT_FALSE(deduplicator.accept("oldest", true, 1000));
    EXPECT_TRUE(deduplicator.accept("257th", false, 1000));
    EXPECT_EQ(deduplicator.size(), 256u);
    // The evicted stable event may show again; the next oldest is now gone in turn.
    EXPECT_TRUE(deduplicator.accept("oldest", true, 2000));
    EXPECT_TRUE(deduplicator.accept("1", false, 2000));
}
