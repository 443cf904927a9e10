#include "Store/CallAudioSource.h"
#include "Platform/Simulated/SimAudioEngine.h"
#include "Store/CallAudioReader.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

QJsonObject meta(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object();
}

class CallAudioSourceTest : public testing::Test {
protected:
    QString folder = test::home() + "/call";
    void SetUp() override { QDir().mkpath(folder); }
    void touch(const QString& name) { ASSERT_TRUE(test::writeFile(folder + "/" + name, "x")); }
};

} // namespace

TEST_F(CallAudioSourceTest, RawTracksWinAtTheirOffsetsAndOnlyPlainNamesInsideTheFolderCount) {
    touch("mic.caf");
    touch("other.caf");
    touch("audio.ogg");
    const auto source = CallAudioSource::locate(folder, meta(R"({
        "startedAt": "2026-03-01T10:00:00Z",
        "tracks": {"mic": {"file": "../mic.caf", "startedAt": "2026-03-01T10:00:00.5Z"},
                   "system": {"file": "other.caf", "startedAt": "2026-03-01T09:59:00Z"}}})"));
    ASSERT_EQ(source.tracks().size(), 2);
    // A name outside the folder falls back to the track's own name; a track that starts before the
    // call counts from its start.
    EXPECT_EQ(source.tracks()[0], (CallAudioTrack{"mic", folder + "/mic.caf", -1, 0.5}));
    EXPECT_EQ(source.tracks()[1], (CallAudioTrack{"system", folder + "/other.caf", -1, 0}));
    EXPECT_EQ(source.singleFile(), std::nullopt);
}

TEST_F(CallAudioSourceTest, WithoutTracksTheArchiveGivesBothChannelsAndALinkIsLeftAlone) {
    touch("audio.ogg");
    const auto archive = CallAudioSource::locate(folder, meta(R"({"audioFile": "audio.ogg"})"));
    ASSERT_EQ(archive.tracks().size(), 2);
    EXPECT_EQ(archive.singleFile(), folder + "/audio.ogg");

    ASSERT_TRUE(QFile::link(folder + "/audio.ogg", folder + "/mic.caf"));
    QList<CallAudioProblem> skipped;
    const auto linked = CallAudioSource::locate(folder, meta("{}"), &skipped);
    EXPECT_EQ(linked.singleFile(), folder + "/audio.ogg");
    ASSERT_EQ(skipped.size(), 1);
    EXPECT_EQ(skipped[0].track, "mic");

    QFile::remove(folder + "/mic.caf");
    QFile::remove(folder + "/audio.ogg");
    EXPECT_TRUE(CallAudioSource::locate(folder, meta("{}")).isEmpty());
}

namespace {

struct Reader {
    SimAudioEngine engine;
    std::expected<std::unique_ptr<AudioFile>, QString> open(const CallAudioSource& source) {
        return CallAudioReader::open(source, [this](const QString& path) { return engine.openFile(path); });
    }
};

std::vector<float> ramp(int frames, int channels, float start) {
    std::vector<float> samples;
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            samples.push_back(start + float(f) + float(c) * 0.5F);
    return samples;
}

} // namespace

TEST_F(CallAudioSourceTest, TwoTracksReadSideBySideAtTheirOffsetsWithSilenceAround) {
    Reader reader;
    // A 4-frame microphone from the start and a stereo call track mixed down, starting at frame 2.
    reader.engine.addFile(folder + "/mic.caf", AudioFormat{10, 1}, ramp(4, 1, 1));
    reader.engine.addFile(folder + "/system.caf", AudioFormat{10, 2}, ramp(4, 2, 10));
    touch("mic.caf");
    touch("system.caf");
    const auto source = CallAudioSource::locate(folder, meta(R"({
        "startedAt": "2026-03-01T10:00:00Z",
        "tracks": {"system": {"file": "system.caf", "startedAt": "2026-03-01T10:00:00.2Z"}}})"));
    auto file = reader.open(source);
    ASSERT_TRUE(file) << file.error().toStdString();
    EXPECT_EQ((*file)->channels(), 2);
    EXPECT_EQ((*file)->frames(), 6);
    const auto all = (*file)->read(100);
    ASSERT_TRUE(all);
    const std::vector<float> expected{1, 0, 2, 0, 3, 10.25F, 4, 11.25F, 0, 12.25F, 0, 13.25F};
    EXPECT_EQ(*all, expected);

    ASSERT_TRUE((*file)->seek(3));
    const auto tail = (*file)->read(2);
    ASSERT_TRUE(tail);
    EXPECT_EQ(*tail, (std::vector<float>{4, 11.25F, 0, 12.25F}));
    EXPECT_FALSE((*file)->seek(7));
}

TEST_F(CallAudioSourceTest, OneTrackIsMonoAndASecondRateIsBroughtToTheFirst) {
    Reader reader;
    reader.engine.addFile(folder + "/mic.caf", AudioFormat{10, 1}, ramp(4, 1, 0));
    touch("mic.caf");
    auto mono = reader.open(CallAudioSource::locate(folder, meta("{}")));
    ASSERT_TRUE(mono);
    EXPECT_EQ((*mono)->channels(), 1);

    // The call at twice the rate: every second frame, interpolated where it falls between.
    reader.engine.addFile(folder + "/system.caf", AudioFormat{20, 1}, ramp(8, 1, 0));
    touch("system.caf");
    auto both = reader.open(CallAudioSource::locate(folder, meta("{}")));
    ASSERT_TRUE(both);
    EXPECT_EQ((*both)->sampleRate(), 10);
    EXPECT_EQ((*both)->frames(), 4);
    const auto read = (*both)->read(4);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (std::vector<float>{0, 0, 1, 2, 2, 4, 3, 6}));
}

TEST_F(CallAudioSourceTest, AnUnreadableTrackIsSilenceInItsChannelAndNamedWhileTheOtherReads) {
    Reader reader;
    // Random bytes for the microphone, which the real file reader refuses; a good call track.
    ASSERT_TRUE(test::writeFile(folder + "/mic.caf", QByteArray("\x13\x37garbage").repeated(200)));
    reader.engine.addFile(folder + "/system.caf", AudioFormat{10, 1}, ramp(3, 1, 1));
    touch("system.caf");
    QList<CallAudioProblem> unreadable;
    auto file = CallAudioReader::open(
        CallAudioSource::locate(folder, meta("{}")),
        [&](const QString& path) { return reader.engine.openFile(path); }, &unreadable);
    ASSERT_TRUE(file) << file.error().toStdString();
    EXPECT_EQ((*file)->channels(), 2);
    EXPECT_EQ((*file)->frames(), 3);
    EXPECT_EQ(*(*file)->read(3), (std::vector<float>{0, 1, 0, 2, 0, 3}));
    ASSERT_EQ(unreadable.size(), 1);
    EXPECT_EQ(unreadable[0].track, "mic");
    EXPECT_EQ(unreadable[0].file, "mic.caf");
    EXPECT_EQ(unreadable[0].reason, "the file is damaged or is not audio");

    // The call track damaged too: nothing reads, and the first failure is the answer.
    ASSERT_TRUE(test::writeFile(folder + "/system.caf", QByteArray("\x13\x37garbage").repeated(200)));
    SimAudioEngine plain;
    const auto none = CallAudioReader::open(CallAudioSource::locate(folder, meta("{}")),
                                            [&](const QString& path) { return plain.openFile(path); });
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "the file is damaged or is not audio");
}

TEST_F(CallAudioSourceTest, AnEmptyOrUnreadableTrackCannotBeOpened) {
    Reader reader;
    reader.engine.addFile(folder + "/mic.caf", AudioFormat{10, 1}, {});
    touch("mic.caf");
    EXPECT_FALSE(reader.open(CallAudioSource::locate(folder, meta("{}"))));
    EXPECT_FALSE(reader.open(CallAudioSource::file(folder + "/missing.ogg")));
    EXPECT_FALSE(reader.open(CallAudioSource{}));
}
