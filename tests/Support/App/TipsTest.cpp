#include "GateTestLog.h"
#include "TestSupport.h"

#include "Support/App/AppVersion.h"
#include "Support/App/CorvaneTips.h"
#include "Support/App/Tip.h"
#include "Support/Desktop/Updater.h"
#include "Support/Foundation/L10n.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace corvane;

TEST(Tips, EachShowsOnceAcrossStoresOfTheSameFolder) {
    const QString folder = test::home() + "/tips";
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        TipStore store(folder);
        FirstRecordingTip recording(&store);
        TranscriptClickTip transcript(&store);
        EXPECT_TRUE(recording.shouldShow());
        EXPECT_TRUE(transcript.shouldShow());
        recording.markShown();
        transcript.dismiss();
        EXPECT_FALSE(recording.shouldShow());
        EXPECT_FALSE(transcript.shouldShow());
    }
    TipStore later(folder);
    EXPECT_FALSE(FirstRecordingTip(&later).shouldShow());
    EXPECT_FALSE(TranscriptClickTip(&later).shouldShow());
    EXPECT_FALSE(FirstRecordingTip(nullptr).shouldShow()) << "no store, no tips";

    test::writeFile(folder + "/tips.json", "{\"FirstRecordingTip\": \"many\"");
    TipStore damaged(folder);
    EXPECT_TRUE(FirstRecordingTip(&damaged).shouldShow());
    EXPECT_EQ(
        test::appLogLines(),
        QStringList{"INFO tips: " + folder + "/tips.json is not a tip store, every tip counts as not shown"});
}

TEST(Tips, TextsUseTheDesktopsWords) {
    TipStore store(test::home());
    const FirstRecordingTip recording(&store);
    EXPECT_EQ(recording.title(), "Your desktop's sound settings show which apps are using audio capture.");
    EXPECT_EQ(recording.message(), "The two meters show what Corvane receives.");
    const TranscriptClickTip transcript(&store);
    EXPECT_EQ(transcript.title(), "Click any line to hear it.");
    EXPECT_EQ(transcript.message(), std::nullopt);
}

TEST(CorvaneTips, AQAInstanceKeepsItsTipsInItsHome) {
    const auto store = CorvaneTips::configure(true);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->folder(), test::home() + "/tips");
    FirstRecordingTip(store.get()).markShown();
    EXPECT_FALSE(FirstRecordingTip(CorvaneTips::configure(true).get()).shouldShow())
        << "without CORVANE_TEST_TIPS the QA store keeps its history";
    EXPECT_EQ(test::appLogLines().filter("tips").join('\n'),
              "INFO qa mode: tips are remembered in " + test::home() +
                  "/tips, not in the owner's tip store\n"
                  "INFO qa mode: tips are remembered in " +
                  test::home() + "/tips, not in the owner's tip store");
}

TEST(CorvaneTips, TheQAVariableEmptiesTheStoreFirst) {
    qputenv("CORVANE_TEST_TIPS", "1");
    test::writeFile(test::home() + "/tips/tips.json", R"({"FirstRecordingTip": 1, "TranscriptClickTip": 1})");
    const auto store = CorvaneTips::configure(true);
    ASSERT_TRUE(store);
    EXPECT_TRUE(FirstRecordingTip(store.get()).shouldShow());
    EXPECT_TRUE(TranscriptClickTip(store.get()).shouldShow());
    EXPECT_EQ(test::appLogLines().last(), "INFO qa hooks: the QA tip store was emptied and every tip shows "
                                          "regardless of what was shown before");
    qunsetenv("CORVANE_TEST_TIPS");
}

TEST(CorvaneTips, AHomeThatCannotHoldTheFolderShowsNoTips) {
    test::writeFile(test::home() + "/tips", "a file where the folder goes");
    EXPECT_EQ(CorvaneTips::configure(true), nullptr);
    const auto errors = test::appLogLines().filter("ERROR");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("ERROR tips could not be configured: "));
}

TEST(CorvaneTips, TheOwnersStoreIsTheApplicationsDataFolder) {
    qputenv("XDG_DATA_HOME", (test::home() + "/data").toUtf8());
    const auto store = CorvaneTips::configure(false);
    qunsetenv("XDG_DATA_HOME");
    ASSERT_TRUE(store);
    EXPECT_EQ(store->folder(), test::home() + "/data/Tavlo/Corvane");
    EXPECT_FALSE(QFileInfo::exists(test::home() + "/tips"));
    EXPECT_TRUE(test::appLogLines().filter("tips").isEmpty());
}

TEST(Updates, LinuxHasNoUpdaterAndSaysSo) {
    Updater updater;
    updater.start();
    EXPECT_FALSE(updater.hasController());
    EXPECT_FALSE(updater.canCheckForUpdates());
    EXPECT_TRUE(test::appLogLines().isEmpty()) << "starting says nothing";
    EXPECT_EQ(L10n::text("This copy of Corvane was built on this Mac, so it does not update itself."),
              "This copy of Corvane does not update itself; new versions come through your package manager.");
}

TEST(AppVersion, VersionAndBuildWithQuestionMarksForWhatIsMissing) {
    EXPECT_EQ(AppVersion::display("0.1.0", "42"), "0.1.0 (42)");
    EXPECT_EQ(AppVersion::display("0.1.0", ""), "0.1.0 (?)");
    EXPECT_EQ(AppVersion::display("", ""), "? (?)");
    EXPECT_TRUE(QRegularExpression(R"(^\d+\.\d+\.\d+ \(.+\)$)").match(AppVersion::display()).hasMatch())
        << AppVersion::display().toStdString();
}
