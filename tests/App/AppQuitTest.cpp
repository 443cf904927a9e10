// The real application, quit from outside.
#include "TestSupport.h"

#include <QFile>
#include <QProcess>

#include <csignal>

#include <gtest/gtest.h>

using namespace corvane;

TEST(AppQuit, SigtermAndSigintTakeTheQuitPath) {
    for (const int number : {SIGTERM, SIGINT}) {
        const QString log = test::home() + "/logs/app.log";
        QFile::remove(log);
        QProcess app;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("CORVANE_HOME", test::home());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        app.setProcessEnvironment(environment);
        app.start(CORVANE_BIN_DIR "/corvane-app", {"-setupCompletedVersion", "1"});
        ASSERT_TRUE(app.waitForStarted());
        ASSERT_TRUE(test::processEventsUntil([&] { return test::readFile(log).contains("Corvane started"); },
                                             20'000));
        ::kill(app.processId(), number);
        ASSERT_TRUE(app.waitForFinished(20'000));
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << number;
        EXPECT_EQ(app.exitCode(), 0);
        EXPECT_TRUE(test::readFile(log).contains("INFO quitting on signal " + QByteArray::number(number)));
    }
}
