#include "TestSupport.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>
#include <sndfile.h>

namespace {

struct ToolRun {
    int status = -1;
    QString out;
};

ToolRun devtool(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(CORVANE_TOOLS_DIR "/corvane-devtool"), args);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
}

TEST(AudioTool, SimRecordDeviceWritesA16kHzMonoTrackOfTheAskedLength) {
    const QString path = corvane::test::home() + "/x.caf";
    const ToolRun run =
        devtool({"sim-record-device", "--rate", "48000", "--channels", "2", "--seconds", "2", "--out", path});
    ASSERT_EQ(run.status, 0) << run.out.toStdString();
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    ASSERT_TRUE(file);
    sf_close(file);
    EXPECT_EQ(info.samplerate, 16000);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.format, SF_FORMAT_CAF | SF_FORMAT_PCM_16);
    EXPECT_EQ(info.frames, 32000);

    EXPECT_EQ(devtool({"caf-repair", path}).out, "frames=32000 rewrote=false\n");
}

TEST(AudioTool, BadArgumentsAndBadFilesAreRefused) {
    EXPECT_EQ(devtool({"sim-record-device", "--rate", "fast", "--out", "x.caf"}).status, 64);
    EXPECT_EQ(devtool({"sim-record-device", "--seconds", "1"}).status, 64);
    const QString junk = corvane::test::home() + "/junk.caf";
    corvane::test::writeFile(junk, "not audio");
    const ToolRun repair = devtool({"caf-repair", junk});
    EXPECT_EQ(repair.status, 1);
    EXPECT_FALSE(repair.out.trimmed().isEmpty());
    EXPECT_EQ(corvane::test::readFile(junk), "not audio");
}

} // namespace
