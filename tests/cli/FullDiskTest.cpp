// A full disk on a real, small file system: a tmpfs of 2 MB, where the sandbox lets us mount one.
#include "ToolRunner.h"

#include "Store/CallModels.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

class SmallDisk {
public:
    SmallDisk() : path_(home() + "/small") {
        QDir().mkpath(path_);
        QProcess mount;
        mount.setProcessChannelMode(QProcess::MergedChannels);
        mount.start("mount", {"-t", "tmpfs", "-o", "size=2m", "tmpfs", path_});
        if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit ||
            mount.exitCode() != 0) {
            refusal_ = QString::fromLocal8Bit(mount.readAll()).trimmed();
            if (refusal_.isEmpty())
                refusal_ = mount.errorString();
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_)
            QProcess::execute("umount", {"-l", path_});
    }

    bool mounted() const { return mounted_; }
    const QString& refusal() const { return refusal_; }
    const QString& path() const { return path_; }

    // Fills the disk, then frees `leave` bytes of it again.
    void fill(qint64 leave) const {
        QFile filler(path_ + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        filler.close();
        ASSERT_TRUE(QFile::resize(filler.fileName(), std::max<qint64>(0, QFileInfo(filler).size() - leave)));
    }
    void empty() const { QFile::remove(path_ + "/filler"); }

private:
    QString path_;
    QString refusal_;
    bool mounted_ = false;
};

QProcessEnvironment homeIn(const QString& folder) {
    QProcessEnvironment env = toolEnvironment();
    env.insert("CORVANE_HOME", folder);
    // The tool that validates a changed setting.
    env.insert("CORVANE_CLI", corvaneTool());
    return env;
}

struct DevtoolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

DevtoolRun devtoolRun(const QStringList& args, const QProcessEnvironment& env) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(devtool(), args);
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

TEST(FullDisk, ARecordingThatFillsTheDiskKeepsItsMetaJsonSaysWhyAndIsRecoveredLater) {
    const SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << "a tmpfs cannot be mounted here: " << disk.refusal().toStdString();
    const QString smallHome = disk.path() + "/home";
    ASSERT_TRUE(QDir().mkpath(smallHome + "/calls"));
    disk.fill(96 * 1024);

    const DevtoolRun recording =
        devtoolRun({"sim-record", "--source", "Slack", "--seconds", "3"}, homeIn(smallHome));
    EXPECT_NE(recording.exitCode, 0) << recording.out.toStdString();
    EXPECT_FALSE(recording.out.contains("recorded ")) << recording.out.toStdString();
    EXPECT_TRUE(recording.err.contains("No space left on device")) << recording.err.toStdString();

    const QStringList calls = QDir(smallHome + "/calls").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(calls.size(), 1);
    const QString id = calls.first();
    // Never an empty meta.json: the last one that was written, so the call is listed and recoverable.
    const auto meta = CallMeta::decode(readFile(smallHome + "/calls/" + id + "/meta.json"));
    ASSERT_TRUE(meta) << meta.error().toStdString();
    EXPECT_EQ(meta->status, CallStatus::recording);

    disk.empty();
    const ToolRun recover = runTool({"recover", "--finalize-only", "--json"}, homeIn(smallHome));
    EXPECT_EQ(recover.exitCode, 0);
    const auto recovered = CallMeta::decode(readFile(smallHome + "/calls/" + id + "/meta.json"));
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->status, CallStatus::recorded);
}

TEST(FullDisk, ASettingWrittenToAFullDiskIsReportedAndEverySettingStays) {
    const SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << "a tmpfs cannot be mounted here: " << disk.refusal().toStdString();
    const QString smallHome = disk.path() + "/home";
    ASSERT_TRUE(QDir().mkpath(smallHome));
    const QByteArray original = "{\n    \"language\": \"de\",\n    \"ownerName\": \"Dana\"\n}\n";
    ASSERT_TRUE(writeFile(smallHome + "/config.json", original));
    disk.fill(0);

    const DevtoolRun set = devtoolRun({"config-set", "ownerName", "\"Bo\""}, homeIn(smallHome));
    EXPECT_NE(set.exitCode, 0);
    EXPECT_FALSE(set.out.contains("saved")) << set.out.toStdString();
    EXPECT_TRUE(set.out.contains("No space left on device")) << set.out.toStdString();
    EXPECT_EQ(readFile(smallHome + "/config.json"), original);
}
