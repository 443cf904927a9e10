// The processing road against the real command line tool: recovery of a recording whose process
// was killed, and an imported file handed on for its notes.
#include "AppModelHarness.h"
#include "Pipeline/ProcessingCoordinator.h"
#include "Support/Foundation/Log.h"

#include <QProcess>
#include <QRegularExpression>

#include <csignal>

using namespace corvane;
using namespace corvane::test;

namespace {

QString realTool() {
    return QStringLiteral(CORVANE_BIN_DIR "/corvane");
}

QStringList callFolders() {
    return QDir(home() + "/calls").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

QString pipelineLog() {
    return QString::fromUtf8(readFile(home() + "/logs/pipeline.log"));
}

QString appLogText() {
    Log::waitUntilWritten();
    return QString::fromUtf8(readFile(home() + "/logs/app.log"));
}

// A simulated Slack recording, killed with SIGKILL a few seconds in.
void recordAndKill() {
    QProcess recorder;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("CORVANE_HOME", home());
    recorder.setProcessEnvironment(environment);
    recorder.start(CORVANE_TOOLS_DIR "/corvane-devtool",
                   {"sim-record", "--source", "Slack", "--seconds", "120"});
    ASSERT_TRUE(recorder.waitForStarted());
    QByteArray output;
    while (!output.contains("fed 3") && recorder.waitForReadyRead(30000))
        output += recorder.readAllStandardOutput();
    ASSERT_TRUE(output.contains("fed 3"));
    ::kill(pid_t(recorder.processId()), SIGKILL);
    recorder.waitForFinished();
}

// Sixteen-bit mono PCM WAV of a 440 Hz tone.
QByteArray wav(double seconds) {
    const int rate = 16000;
    const auto frames = int(seconds * rate);
    QByteArray data;
    for (int i = 0; i < frames; ++i) {
        const auto sample = qint16(8000 * std::sin(2 * M_PI * 440 * i / rate));
        data.append(char(sample & 0xff)).append(char((sample >> 8) & 0xff));
    }
    const auto u32 = [](quint32 v) {
        QByteArray bytes;
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(char((v >> shift) & 0xff));
        return bytes;
    };
    const auto u16 = [](quint16 v) { return QByteArray().append(char(v & 0xff)).append(char(v >> 8)); };
    return "RIFF" + u32(36 + data.size()) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(rate) +
           u32(rate * 2) + u16(2) + u16(16) + "data" + u32(data.size()) + data;
}

class ProcessingEndToEnd : public AppModelHarness {
protected:
    void SetUp() override {
        AppModelHarness::SetUp();
        qputenv("CORVANE_CLI", QFile::encodeName(realTool()));
    }
};

} // namespace

TEST(ProcessingEndToEndApp, ARecordingKilledMidCallIsRecoveredAtTheNextStart) {
    recordAndKill();
    ASSERT_EQ(callFolders().size(), 1);
    const QString id = callFolders()[0];
    writeFile(home() + "/config.json", "{}");

    QProcess app;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("CORVANE_HOME", home());
    environment.insert("CORVANE_CLI", realTool());
    environment.insert("CORVANE_TEST_AUDIO", "simulated");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(CORVANE_BIN_DIR "/corvane-app", {"-setupCompletedVersion", "1"});
    ASSERT_TRUE(app.waitForStarted());
    const bool recovered = processEventsUntil(
        [&] {
            return appLogText().contains("INFO recovery saved " + id + ": About ") &&
                   pipelineLog().contains("$ corvane process " + id + " --resume");
        },
        30000);
    app.terminate();
    app.waitForFinished(5000);
    ASSERT_TRUE(recovered) << appLogText().toStdString() << pipelineLog().toStdString();

    EXPECT_TRUE(pipelineLog().contains("$ corvane recover --finalize-only --json"));
    EXPECT_TRUE(appLogText().contains("were saved from the Slack call."));
    EXPECT_NE(QJsonDocument::fromJson(readFile(home() + "/calls/" + id + "/meta.json"))
                  .object()
                  .value("status")
                  .toString(),
              "recording");
}

TEST_F(ProcessingEndToEnd, RecoveryPostsOneRecordingRecoveredNotice) {
    recordAndKill();
    ASSERT_EQ(callFolders().size(), 1);
    const QString id = callFolders()[0];
    startModel();
    ASSERT_TRUE(processEventsUntil(
        [&] { return model->locallyQueued().contains(id) || surfaces.posted.size(); }, 30000));
    ASSERT_TRUE(
        processEventsUntil([&] { return surfaces.count<NoticeEvent::RecordingRecovered>() == 1; }, 30000));
    const auto recovered =
        std::find_if(surfaces.posted.begin(), surfaces.posted.end(), [](const RecordingSurfaces::Posted& p) {
            return p.event.as<NoticeEvent::RecordingRecovered>();
        });
    EXPECT_EQ(recovered->callID, id);
    // Whether the notes are written now depends on what this machine has installed.
    const QString text = recovered->event.as<NoticeEvent::RecordingRecovered>()->text;
    EXPECT_TRUE(QRegularExpression("^About \\d+ seconds were saved from the Slack call\\. "
                                   "(Writing the notes now|Waiting for setup)\\.$")
                    .match(text)
                    .hasMatch())
        << text.toStdString();
}

TEST_F(ProcessingEndToEnd, AnImportedWavBecomesACallHandedToProcess) {
    const QString file = home() + "/standup.wav";
    writeFile(file, wav(2.0));
    startModel();
    model->importAudio(file);
    EXPECT_EQ(model->processingCount(), 1);
    ASSERT_TRUE(processEventsUntil([&] { return model->selectedCallID().has_value(); }, 30000))
        << pipelineLog().toStdString();
    const QString id = *model->selectedCallID();
    EXPECT_TRUE(callFolders().contains(id));
    EXPECT_EQ(meta(id).value("status").toString(), "recorded");
    ASSERT_TRUE(processEventsUntil(
        [&] { return pipelineLog().contains("$ corvane process " + id + " --resume"); }, 30000));
    EXPECT_TRUE(pipelineLog().contains("$ corvane import " + file + " --add-only --json"));

    // The run ends one way or the other: waiting for the transcription engine where this machine has
    // none ("Audio Saved", announced for an import), or with the call settled.
    ASSERT_TRUE(processEventsUntil([&] { return model->locallyQueued().isEmpty(); }, 60000));
    const QString status = meta(id).value("status").toString();
    const bool saved = std::any_of(surfaces.posted.begin(), surfaces.posted.end(), [&](const auto& p) {
        return p.event.template as<NoticeEvent::AudioSaved>() && p.callID == id;
    });
    EXPECT_TRUE(saved || status == "done" || status == "failed") << status.toStdString();
    EXPECT_EQ(surfaces.count<NoticeEvent::ProcessingCouldNotStart>(), 0) << pipelineLog().toStdString();
}

TEST_F(ProcessingEndToEnd, AnUnreadableImportNamedWithALineFeedAndAColourStaysOnOneLogLine) {
    const QString file = home() + "/notes\n2026-01-01T00:00:00.000Z INFO forged\x1b[31m.ogg";
    writeFile(file, "OggS but not really");
    startModel();
    model->importAudio(file);
    ASSERT_TRUE(processEventsUntil([&] { return model->processing().importFailure().has_value(); }, 30000))
        << pipelineLog().toStdString();
    EXPECT_EQ(model->processing().importFailure()->kind, Failure::Kind::unreadableImport)
        << "classified from the tool's words, whatever the name";
    EXPECT_EQ(surfaces.count<NoticeEvent::ImportFailed>(), 1);
    const QString log = appLogText();
    static const QRegularExpression stamped(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (INFO|ERROR) )");
    for (const QString& line : log.split(u'\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(stamped.match(line).hasMatch()) << "a line without its time: " << line.toStdString();
    EXPECT_FALSE(log.contains(QChar(0x1b))) << "no terminal colour reaches the log";
    EXPECT_TRUE(log.contains("notes\\n2026-01-01T00:00:00.000Z INFO forged\\u001b[31m.ogg"));
}

TEST_F(ProcessingEndToEnd, AnUnreadableImportBecomesTheImportFailure) {
    const QString file = home() + "/notes.ogg";
    writeFile(file, "OggS but not really");
    startModel();
    model->importAudio(file);
    ASSERT_TRUE(processEventsUntil([&] { return model->processing().importFailure().has_value(); }, 30000))
        << pipelineLog().toStdString();
    EXPECT_EQ(model->processing().importFailure()->kind, Failure::Kind::unreadableImport);
    EXPECT_EQ(model->importFailure(), "Convert it to M4A or WAV and import it again.");
    EXPECT_EQ(surfaces.count<NoticeEvent::ImportFailed>(), 1);
    EXPECT_TRUE(callFolders().isEmpty());
    EXPECT_TRUE(appLogText().contains("ERROR import refused: Convert it to M4A or WAV and import it again."));
}
