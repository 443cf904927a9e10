// The gallery of shared views as a screen reader reads it: corvane-devtool views on xcb under
// Xvfb, in a private session bus with the accessibility bus on, read over AT-SPI from python.
#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;

TEST(SharedViewsEndToEnd, AScreenReaderFindsTheViewsAndPressesFix) {
    for (const char* tool : {"dbus-run-session", "Xvfb"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    }
    // The system python, which has the GObject bindings.
    const QString python = QStringLiteral("/usr/bin/python3");
    QProcess probe;
    probe.start(python,
                {"-c", "import gi; gi.require_version('Atspi', '2.0'); from gi.repository import Atspi"});
    if (!probe.waitForFinished(20'000) || probe.exitCode() != 0)
        GTEST_SKIP() << "python3-gi and gir1.2-atspi-2.0 are not installed";

    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    environment.remove("QT_QPA_PLATFORM");
    QProcess reader;
    reader.setProcessEnvironment(environment);
    reader.setProcessChannelMode(QProcess::MergedChannels);
    reader.start("dbus-run-session", {"--", python, CORVANE_SOURCE_DIR "/tests/EndToEnd/read_views.py",
                                      CORVANE_TOOLS_DIR "/corvane-devtool"});
    ASSERT_TRUE(reader.waitForFinished(180'000));
    const QString output = QString::fromUtf8(reader.readAll());
    EXPECT_EQ(reader.exitCode(), 0) << output.toStdString();
    for (const char* line :
         {"element Status described Failed", "element Your microphone level described No audio yet",
          "element Slack level described Unavailable",
          "element Transcribing described In progress · Transcribing the call", "push button Write Notes",
          "push button Show Log", "push button Fix…", "push button Check Setup…",
          "pressing Fix… printed: open microphone settings"})
        EXPECT_TRUE(output.contains(QString::fromUtf8(line))) << line << "\n" << output.toStdString();
}
