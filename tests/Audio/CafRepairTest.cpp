#include "Audio/CafRepair.h"
#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <csignal>

using namespace corvane;

namespace {

// Frames that libsndfile reads from the file, or -1 when it cannot open it.
sf_count_t readableFrames(const QString& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return -1;
    std::vector<short> samples(std::size_t(info.frames));
    const sf_count_t read = sf_read_short(file, samples.data(), info.frames);
    sf_close(file);
    return read;
}

// A closed, well-formed track of the given length, as a recorder leaves it.
QString writeTrack(const QString& name, int frames) {
    const QString path = test::home() + "/" + name;
    SF_INFO info{};
    info.samplerate = 16000;
    info.channels = 1;
    info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    std::vector<short> samples(std::size_t(frames), 1000);
    sf_write_short(file, samples.data(), frames);
    sf_close(file);
    return path;
}

// Where the data chunk's size field sits in a file that libsndfile wrote.
qint64 dataSizeOffset(const QByteArray& bytes) {
    return bytes.indexOf("data") + 4;
}

void overwrite(const QString& path, qint64 offset, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(offset);
    file.write(bytes);
}

TEST(CafRepair, DamagedDataSizesAreRewrittenFromTheFileLength) {
    struct Case {
        const char* name;
        QByteArray size;   // written over the data chunk's size
        qint64 extraBytes; // bytes appended after the well-formed audio
        std::int64_t frames;
    };
    const Case cases[] = {
        {"never updated (empty chunk)", QByteArray::fromHex("0000000000000004"), 0, 3000},
        {"unknown size", QByteArray::fromHex("ffffffffffffffff"), 0, 3000},
        {"claims more than there is", QByteArray::fromHex("0000000001000000"), 0, 3000},
        {"claims the largest size there is", QByteArray::fromHex("7fffffffffffffff"), 0, 3000},
        {"stale by a second, half a frame written", QByteArray::fromHex("0000000000000fa4"), 1, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeTrack("track.caf", 3000);
        const QByteArray original = test::readFile(path);
        overwrite(path, dataSizeOffset(original), c.size);
        if (c.extraBytes)
            overwrite(path, original.size(), QByteArray(int(c.extraBytes), '\x7f'));

        auto result = CafRepair::repair(path);
        ASSERT_TRUE(result) << result.error().toStdString();
        EXPECT_EQ(*result, (CafRepair::Result{c.frames, true}));
        EXPECT_EQ(readableFrames(path), c.frames);
        EXPECT_EQ(test::readFile(path), original);
    }
}

TEST(CafRepair, AWellFormedTrackIsLeftAlone) {
    const QString path = writeTrack("track.caf", 1234);
    const QByteArray before = test::readFile(path);
    EXPECT_EQ(CafRepair::repair(path), (CafRepair::Result{1234, false}));
    EXPECT_EQ(test::readFile(path), before);
}

TEST(CafRepair, WhatIsNotACafTrackIsRefusedUntouched) {
    const QString wave = test::home() + "/track.wav";
    test::writeFile(wave, QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16));
    const QString truncated = writeTrack("cut.caf", 10);
    QFile::resize(truncated, 40); // inside the description chunk
    const QString missing = test::home() + "/missing.caf";
    for (const QString& path : {wave, truncated, missing}) {
        const QByteArray before = test::readFile(path);
        auto result = CafRepair::repair(path);
        ASSERT_FALSE(result) << path.toStdString();
        EXPECT_FALSE(result.error().isEmpty());
        EXPECT_EQ(test::readFile(path), before);
    }
}

// A recording process killed with SIGKILL leaves a track that can be read at once, short of at
// most the last second, and that the repair completes.
TEST(CafRepair, ARecordingKilledMidwayKeepsItsAudio) {
    const QString path = test::home() + "/mic.caf";
    QProcess child;
    child.start(QStringLiteral(CORVANE_TOOLS_DIR "/corvane-devtool"),
                {"sim-record-device", "--rate", "48000", "--channels", "2", "--seconds", "60", "--buffer-ms",
                 "100", "--realtime", "--out", path});
    ASSERT_TRUE(child.waitForStarted());
    static const QRegularExpression progress(R"(recorded (\d+)s frames=(\d+))");
    QByteArray output;
    std::int64_t framesBeforeKill = 0;
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            output += child.readAllStandardOutput();
            QRegularExpressionMatchIterator matches = progress.globalMatch(QString::fromUtf8(output));
            while (matches.hasNext()) {
                const auto match = matches.next();
                if (match.captured(1).toInt() >= 3)
                    framesBeforeKill = match.captured(2).toLongLong();
            }
            return framesBeforeKill > 0;
        },
        30000))
        << output.toStdString();
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished());

    const sf_count_t readable = readableFrames(path);
    EXPECT_GE(readable, framesBeforeKill - 16000);

    auto repaired = CafRepair::repair(path);
    ASSERT_TRUE(repaired) << repaired.error().toStdString();
    EXPECT_GE(repaired->frames, framesBeforeKill);
    EXPECT_EQ(readableFrames(path), repaired->frames);
}

} // namespace
