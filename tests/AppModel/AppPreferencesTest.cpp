#include "Support/App/AppPreferences.h"

#include "TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace corvane;

TEST(AppPreferences, EmptyStoreReadsTheDefaults) {
    AppPreferences preferences(PreferenceStore::memory());
    EXPECT_TRUE(preferences.showRecordingTime());
    EXPECT_TRUE(preferences.showRecordingIndicator());
    EXPECT_TRUE(preferences.showLevelMeters());
    EXPECT_TRUE(preferences.showMenuBar());
    EXPECT_EQ(preferences.noticeTimeout(), 8.0);
    EXPECT_EQ(preferences.textScale(), 1.0);
    EXPECT_EQ(preferences.setupCompletedVersion(), 0);
    EXPECT_EQ(preferences.manualSilenceMinutes(), 15.0);
    EXPECT_EQ(preferences.shortcut(), "optionCommandA");
    EXPECT_FALSE(preferences.systemNotificationsOnly());
    EXPECT_EQ(preferences.playbackRate(), 1.0);
}

TEST(AppPreferences, StoredValuesOfTheWrongShapeReadAsTheDefault) {
    struct Case {
        QString key;
        QVariant stored;
    };
    const Case cases[] = {
        {AppPreferences::shortcutKey, "bogus"},
        {AppPreferences::noticeTimeoutKey, "soon"},
        {AppPreferences::showMenuBarKey, "maybe"},
        {AppPreferences::setupCompletedVersionKey, "done"},
    };
    for (const auto& c : cases) {
        AppPreferences preferences(PreferenceStore::memory());
        preferences.setValue(c.key, c.stored);
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(preferences.shortcut(), "optionCommandA");
        EXPECT_EQ(preferences.noticeTimeout(), 8.0);
        EXPECT_TRUE(preferences.showMenuBar());
        EXPECT_EQ(preferences.setupCompletedVersion(), 0);
    }
    AppPreferences preferences(PreferenceStore::memory());
    preferences.setShortcut("optionCommandR");
    preferences.setNoticeTimeout(0);
    EXPECT_EQ(preferences.shortcut(), "optionCommandR");
    EXPECT_EQ(preferences.noticeTimeout(), 0.0);
}

TEST(AppPreferences, ChangesAreSignalledOnALaterTurnNeverInsideTheWrite) {
    AppPreferences preferences(PreferenceStore::memory());
    int changed = 0;
    QObject::connect(&preferences, &AppPreferences::changed, [&] { ++changed; });

    preferences.setNoticeTimeout(20);
    EXPECT_EQ(changed, 0) << "not inside the write";
    EXPECT_EQ(preferences.noticeTimeout(), 20.0) << "reads see the write at once";
    ASSERT_TRUE(test::processEventsUntil([&] { return changed == 1; }));

    preferences.setValue("somebodyElse.position", QByteArray("12,40"));
    ASSERT_TRUE(test::processEventsUntil([&] { return changed == 2; })) << "any key of the store counts";

    preferences.setNoticeTimeout(20);
    QCoreApplication::processEvents();
    EXPECT_EQ(changed, 2) << "writing the value already held changes nothing";
}

TEST(AppPreferences, LaunchArgumentsOverrideForTheProcessOnly) {
    const auto overrides =
        AppPreferences::launchOverrides({"corvane-app", "-setupCompletedVersion", "1", "--simulated-audio",
                                         "-manualSilenceMinutes", "5", "-dangling"});
    EXPECT_EQ(overrides.value("setupCompletedVersion"), "1");
    EXPECT_EQ(overrides.value("manualSilenceMinutes"), "5");
    EXPECT_FALSE(overrides.contains("-simulated-audio"));
    EXPECT_FALSE(overrides.contains("dangling")) << "a key without a value is no override";

    auto store = PreferenceStore::memory();
    auto* raw = store.get();
    AppPreferences preferences(std::move(store), overrides);
    EXPECT_EQ(preferences.setupCompletedVersion(), 1);
    EXPECT_EQ(preferences.manualSilenceMinutes(), 5.0);

    preferences.setManualSilenceMinutes(30);
    EXPECT_EQ(preferences.manualSilenceMinutes(), 5.0) << "the argument stays above what is stored";
    EXPECT_EQ(raw->value(AppPreferences::manualSilenceMinutesKey), QVariant(30.0));
    EXPECT_FALSE(raw->value(AppPreferences::setupCompletedVersionKey)) << "an override is never written";
}

TEST(AppPreferences, AQAInstanceReadsThroughMemoryAndNeverWritesBeneath) {
    auto beneath = PreferenceStore::memory();
    beneath->setValue(AppPreferences::noticeTimeoutKey, 60.0);
    beneath->setValue(AppPreferences::shortcutKey, QString("optionCommandR"));
    auto* disk = beneath.get();
    AppPreferences preferences(PreferenceStore::memoryOver(std::move(beneath)));
    EXPECT_EQ(preferences.noticeTimeout(), 60.0) << "the owner's value shows through";

    preferences.setNoticeTimeout(20);
    preferences.setValue(AppPreferences::shortcutKey, std::nullopt);
    EXPECT_EQ(preferences.noticeTimeout(), 20.0);
    EXPECT_EQ(preferences.shortcut(), "optionCommandR")
        << "a removal forgets only what memory holds: the stored value reads through";
    preferences.setValue(AppPreferences::noticeTimeoutKey, std::nullopt);
    EXPECT_EQ(preferences.noticeTimeout(), 60.0)
        << "the value written in memory is gone, the stored one back";
    EXPECT_EQ(disk->value(AppPreferences::noticeTimeoutKey), QVariant(60.0));
    EXPECT_EQ(disk->value(AppPreferences::shortcutKey), QVariant(QString("optionCommandR")));
}
