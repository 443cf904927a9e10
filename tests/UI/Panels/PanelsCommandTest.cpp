// The panels demo offscreen: its placements, its exit once every panel has left, its usage.
#include "TestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {
struct DemoRun {
    int status = -1;
    QStringList lines;
};

DemoRun panels(const QStringList& args, bool reduceMotion = false) {
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    environment.insert("CORVANE_HOME", corvane::test::home());
    if (reduceMotion)
        environment.insert("CORVANE_TEST_REDUCE_MOTION", "1");
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(CORVANE_TOOLS_DIR "/corvane-devtool"), QStringList{"panels"} + args);
    EXPECT_TRUE(process.waitForFinished(30'000));
    return {process.exitCode(),
            QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)};
}
} // namespace

TEST(PanelsCommand, PlacesEachKindLogsItAndExitsOnceEveryPanelHasLeft) {
    for (bool reduceMotion : {false, true}) {
        const DemoRun all = panels({"--seconds", "0.3"}, reduceMotion);
        EXPECT_EQ(all.status, 0);
        ASSERT_EQ(all.lines.size(), 3);
        EXPECT_TRUE(all.lines[0].startsWith("recording pill panel at x=")) << all.lines[0].toStdString();
        EXPECT_TRUE(all.lines[1].startsWith("compact notice panel at x="));
        EXPECT_TRUE(all.lines[2].startsWith("notice panel at x="));
    }
    const DemoRun preview = panels({"--seconds", "0", "--kind", "preview"});
    EXPECT_EQ(preview.status, 0);
    ASSERT_EQ(preview.lines.size(), 1);
    EXPECT_TRUE(preview.lines[0].startsWith("menu bar panel preview panel at x="));
    EXPECT_TRUE(preview.lines[0].endsWith("fullyVisible=true"));
    const QString log = QString::fromUtf8(corvane::test::readFile(corvane::test::home() + "/logs/app.log"));
    EXPECT_TRUE(log.contains("INFO menu bar panel preview panel at x=")) << log.toStdString();

    for (const QStringList& wrong :
         {QStringList{"--seconds"}, QStringList{"--seconds", "-1"}, QStringList{"--seconds", "nan"},
          QStringList{"--kind", "toast"}, QStringList{"--other", "1"}})
        EXPECT_EQ(panels(wrong).status, 64) << wrong.join(' ').toStdString();
}
