#include "TestSupport.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace corvane;

// A QA instance asked to show every tip empties its own tip store in its home at launch.
TEST(TipsEndToEnd, AQAInstanceEmptiesItsOwnTipStoreAndSaysSo) {
    const QString home = test::home();
    test::writeFile(home + "/config.json", "{}");
    test::writeFile(home + "/tips/tips.json", R"({"TranscriptClickTip": 1})");
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("CORVANE_HOME", home);
    environment.insert("CORVANE_CLI", CORVANE_FIXTURES_DIR "/fake-corvane");
    environment.insert("CORVANE_TEST_AUDIO", "simulated");
    environment.insert("CORVANE_TEST_TIPS", "1");
    environment.insert("CORVANE_TEST_QUIT_AFTER", "0.5");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess app;
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(CORVANE_BIN_DIR "/corvane-app", {"-setupCompletedVersion", "1"});
    ASSERT_TRUE(app.waitForFinished(30000));
    EXPECT_EQ(app.exitCode(), 0);

    const QString log = QString::fromUtf8(test::readFile(home + "/logs/app.log"));
    EXPECT_TRUE(
        log.contains("INFO qa mode: tips are remembered in " + home + "/tips, not in the owner's tip store"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("INFO qa hooks: the QA tip store was emptied and every tip shows regardless of "
                             "what was shown before"));
    EXPECT_TRUE(QFileInfo(home + "/tips").isDir());
    EXPECT_FALSE(QFileInfo::exists(home + "/tips/tips.json")) << "the earlier history is gone";
}
