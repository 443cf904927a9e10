// The settings window in the real corvane-app on a private desktop, read over AT-SPI.
#include "AppSession.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {
// Every name under the node with the role, depth first.
void collect(const QJsonObject& node, const QString& role, QStringList& names) {
    if (node.value("role").toString() == role)
        names << node.value("name").toString();
    for (const auto& child : node.value("children").toArray())
        collect(child.toObject(), role, names);
}
} // namespace

TEST(SettingsEndToEnd, OpensFromTheCallsWindowWithItsFiveTabsAndLeavesConfigUntouched) {
    QString whyNot;
    auto desktop = AppSession::start({}, &whyNot);
    ASSERT_TRUE(desktop) << whyNot.toStdString();
    const QByteArray config = R"({"ownerName": "Ana"})";
    writeFile(desktop->home() + "/config.json", config);
    QProcess& app = desktop->launch({"-setupCompletedVersion", "1", "corvane://open"});
    ASSERT_TRUE(desktop->waitForWindow(app.processId(), "Calls"))
        << desktop->logLines().join('\n').toStdString();
    // The main menu's shortcut of "Settings…", typed into the Calls window.
    QProcess key;
    key.setProcessEnvironment(desktop->environment());
    key.start("xdotool", {"search", "--name", "^Calls$", "windowfocus", "--sync", "key", "ctrl+comma"});
    ASSERT_TRUE(key.waitForFinished(10'000));
    ASSERT_TRUE(desktop->waitForWindow(app.processId(), "Corvane Settings"))
        << desktop->logLines().join('\n').toStdString();
    EXPECT_TRUE(desktop->waitForLog("window opened: Corvane Settings"));

    QStringList tabs, fields;
    for (const auto& window : desktop->windows(app.processId())) {
        if (window.toObject().value("name").toString() != "Corvane Settings")
            continue;
        collect(window.toObject(), "page tab", tabs);
        collect(window.toObject(), "text", fields);
    }
    EXPECT_EQ(tabs, (QStringList{"General", "Calls", "Transcription", "Summary", "Storage"}));
    EXPECT_TRUE(fields.contains("Your name")) << fields.join(", ").toStdString();

    ASSERT_TRUE(desktop->closeWindow("Corvane Settings"));
    ASSERT_TRUE(desktop->waitForLog("window closed: Corvane Settings"));
    EXPECT_EQ(readFile(desktop->home() + "/config.json"), config) << "closing untouched writes nothing";
}
