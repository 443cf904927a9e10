// "Open Corvane at login" over a login item on a simulated autostart entry.
#include "UI/ViewModels/Setup/LoginItemRowModel.h"

#include "Platform/Simulated/SimAutostartEntry.h"
#include "Support/Desktop/LoginItem.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(LoginItemRowModel, TheToggleFollowsTheEntryAndShowsAFailedChange) {
    SimAutostartEntry entry;
    LoginItem item(entry, false);
    int approvals = 0;
    LoginItemRowModel row(item, [&] {
        ++approvals;
        return true;
    });
    int changes = 0;
    QObject::connect(&row, &LoginItemRowModel::changed, [&] { ++changes; });
    EXPECT_FALSE(row.isOn());
    EXPECT_FALSE(row.waitsForApproval());

    row.setOn(true);
    EXPECT_TRUE(entry.enabled);
    EXPECT_TRUE(row.isOn());
    EXPECT_GT(changes, 0);

    entry.failure = QStringLiteral("~/.config/autostart is not writable");
    row.setOn(false);
    EXPECT_TRUE(row.isOn()) << "the toggle follows the entry, which stayed";
    EXPECT_EQ(row.failure(), "~/.config/autostart is not writable");
    entry.failure.clear();
    row.setOn(false);
    EXPECT_FALSE(row.isOn());
    EXPECT_FALSE(row.failure());

    row.approve();
    EXPECT_EQ(approvals, 1);
}

TEST(LoginItemRowModel, ReReadsOnActivationOnly) {
    SimAutostartEntry entry;
    LoginItem item(entry, false);
    LoginItemRowModel row(item, [] { return true; });
    // Changed behind the application's back (the desktop's startup settings).
    entry.enabled = true;
    EXPECT_FALSE(row.isOn()) << "no read of its own when made";
    row.activated();
    EXPECT_TRUE(row.isOn());
}

TEST(LoginItemRowModel, AQAInstanceOnlyPretends) {
    SimAutostartEntry entry;
    LoginItem item(entry, true);
    LoginItemRowModel row(item, [] { return true; });
    row.setOn(true);
    EXPECT_TRUE(row.isOn());
    EXPECT_EQ(entry.writes, 0);
}
