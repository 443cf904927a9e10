// The settings window's remembered tab, and turning an open window to a tab from elsewhere.
#include "UI/ViewModels/Settings/SettingsTabs.h"

#include "Support/App/AppPreferences.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(SettingsTabs, ReadsTheRememberedTabAndAnythingElseAsGeneral) {
    const struct {
        std::optional<QVariant> stored;
        int current;
    } cases[] = {
        {std::nullopt, SettingsTabs::general},        {QVariant(3), SettingsTabs::summary},
        {QVariant(99), SettingsTabs::storage},        {QVariant(-4), SettingsTabs::general},
        {QVariant("garbage"), SettingsTabs::general},
    };
    for (const auto& c : cases) {
        AppPreferences preferences{PreferenceStore::memory()};
        preferences.setValue(SettingsTabs::key, c.stored);
        EXPECT_EQ(SettingsTabs(preferences).current(), c.current)
            << c.stored.value_or("none").toString().toStdString();
    }
}

TEST(SettingsTabs, SelectingRemembersTheTabAndTellsAnOpenWindow) {
    AppPreferences preferences{PreferenceStore::memory()};
    SettingsTabs tabs(preferences);
    QList<int> selected;
    QObject::connect(&tabs, &SettingsTabs::selected, [&](int tab) { selected << tab; });
    tabs.select(SettingsTabs::summary);
    EXPECT_EQ(preferences.value(SettingsTabs::key), QVariant(int(SettingsTabs::summary)));
    EXPECT_EQ(selected, QList<int>{SettingsTabs::summary});
    // A second tabs object over the same preferences, as the next window's, starts there.
    EXPECT_EQ(SettingsTabs(preferences).current(), SettingsTabs::summary);
}
