// The call detail in the real corvane-app on a private desktop with its own sound server, opened by a
// link and read over AT-SPI: a done call with audio and its playback, and a call whose summaries
// are off.
#include "AppSession.h"
#include "PulseServer.h"
#include "TestSupport.h"
#include "ToneWave.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

QStringList shownNames(const AppSession& desktop, qint64 pid) {
    return desktop.shownNames(pid, "Calls");
}

bool waitForName(const AppSession& desktop, qint64 pid, const QString& name, int timeoutMs = 15'000) {
    return processEventsUntil([&] { return shownNames(desktop, pid).contains(name); }, timeoutMs);
}

bool write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void writeCall(const QString& home, const QString& id, bool withNotes) {
    const QString folder = home + "/calls/" + id;
    ASSERT_TRUE(
        write(folder + "/meta.json",
              QStringLiteral(R"({"id":"%1","source":{"name":"Zoom"},"title":"Budget review",)"
                             R"("startedAt":"2026-03-14T09:00:00Z","durationSeconds":1,"status":"done",)"
                             R"("tracks":{}%2})")
                  .arg(id, withNotes ? R"(,"audioFile":"audio.wav")" : "")
                  .toUtf8()));
    if (!withNotes)
        return;
    ASSERT_TRUE(write(folder + "/audio.wav", toneWave()));
    ASSERT_TRUE(
        write(folder + "/transcript.json",
              R"({"backend":"local","segments":[{"start":0,"end":1,"speaker":"Dana","track":"system",)"
              R"("text":"Morning!"}]})"));
    ASSERT_TRUE(write(folder + "/summary.json",
                      R"({"title":"Budget review","overview":"We went over the budget.","participants":[],)"
                      R"("notes":[],"decisions":[],"actionItems":[],"openQuestions":[]})"));
    ASSERT_TRUE(write(folder + "/summary.md", "# Budget review\n"));
}

} // namespace

TEST(CallDetailEndToEnd, ALinkOpensADoneCallWhosePlayButtonPlaysAndACallWithoutNotesSaysWhy) {
    auto server = PulseServer::start(SoundServerKind::pulseAudio);
    if (!server)
        GTEST_SKIP() << server.error().toStdString();
    QString whyNot;
    auto desktop = AppSession::start({}, &whyNot);
    ASSERT_TRUE(desktop) << whyNot.toStdString();
    writeCall(desktop->home(), "2026-03-14-done", true);
    writeCall(desktop->home(), "2026-03-13-bare", false);
    ASSERT_TRUE(write(desktop->home() + "/config.json", R"({"summary":{"backend":"none"}})"));
    const std::map<QString, QString> sound{{"PULSE_SERVER", (*server)->address()}};

    {
        std::map<QString, QString> extra = sound;
        extra["CORVANE_TEST_URL"] = "corvane://call/2026-03-14-done";
        QProcess& app = desktop->launch({"-setupCompletedVersion", "1"}, extra);
        ASSERT_TRUE(desktop->waitForWindow(app.processId(), "Calls"));
        ASSERT_TRUE(waitForName(*desktop, app.processId(), "Play"))
            << shownNames(*desktop, app.processId()).join(" | ").toStdString();
        const QStringList shown = shownNames(*desktop, app.processId());
        for (const char* name : {"Summary", "Transcript", "Call actions", "Play", "Playback position"})
            EXPECT_TRUE(shown.contains(name)) << name;
        ASSERT_TRUE(desktop->press(app.processId(), "Play"));
        EXPECT_TRUE(waitForName(*desktop, app.processId(), "Pause"))
            << shownNames(*desktop, app.processId()).join(" | ").toStdString() << "\n"
            << desktop->logLines().join("\n").toStdString() << "\n"
            << QJsonDocument(desktop->windows(app.processId(), 40))
                   .toJson(QJsonDocument::Compact)
                   .toStdString();
        app.terminate();
        app.waitForFinished(10'000);
    }
    {
        std::map<QString, QString> extra = sound;
        extra["CORVANE_TEST_URL"] = "corvane://call/2026-03-13-bare";
        QProcess& app = desktop->launch({"-setupCompletedVersion", "1"}, extra);
        ASSERT_TRUE(desktop->waitForWindow(app.processId(), "Calls"));
        EXPECT_TRUE(waitForName(*desktop, app.processId(), "Summaries are off in Settings."))
            << shownNames(*desktop, app.processId()).join(" | ").toStdString();
        EXPECT_FALSE(shownNames(*desktop, app.processId()).contains("Play"));
    }
}

TEST(CallDetailEndToEnd, ACallWhoseMicrophoneTrackIsDamagedPlaysItsCallAudio) {
    auto server = PulseServer::start(SoundServerKind::pulseAudio);
    if (!server)
        GTEST_SKIP() << server.error().toStdString();
    QString whyNot;
    auto desktop = AppSession::start({}, &whyNot);
    ASSERT_TRUE(desktop) << whyNot.toStdString();
    // The raw tracks as a recording leaves them: random bytes for the microphone, a tone for the call.
    const QString folder = desktop->home() + "/calls/2026-03-14-damaged";
    ASSERT_TRUE(
        write(folder + "/meta.json",
              R"({"id":"2026-03-14-damaged","source":{"name":"Zoom"},"title":"Budget review",)"
              R"("startedAt":"2026-03-14T09:00:00Z","durationSeconds":30,"status":"done","tracks":{}})"));
    QByteArray noise(64 * 1024, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    ASSERT_TRUE(write(folder + "/mic.caf", noise));
    ASSERT_TRUE(write(folder + "/system.caf", toneWave()));
    ASSERT_TRUE(
        write(folder + "/transcript.json",
              R"({"backend":"local","segments":[{"start":0,"end":1,"speaker":"Dana","track":"system",)"
              R"("text":"Morning!"}]})"));
    ASSERT_TRUE(write(desktop->home() + "/config.json", R"({"summary":{"backend":"none"}})"));

    QProcess& app = desktop->launch(
        {"-setupCompletedVersion", "1"},
        {{"PULSE_SERVER", (*server)->address()}, {"CORVANE_TEST_URL", "corvane://call/2026-03-14-damaged"}});
    ASSERT_TRUE(desktop->waitForWindow(app.processId(), "Calls"));
    ASSERT_TRUE(waitForName(*desktop, app.processId(), "Play"))
        << shownNames(*desktop, app.processId()).join(" | ").toStdString();
    // The detail says which side could not be read.
    EXPECT_TRUE(processEventsUntil([&] {
        for (const QString& name : shownNames(*desktop, app.processId()))
            if (name.startsWith("Audio could not be opened: your microphone (mic.caf)"))
                return true;
        return false;
    })) << shownNames(*desktop, app.processId()).join(" | ").toStdString();

    ASSERT_TRUE(desktop->press(app.processId(), "Play"));
    ASSERT_TRUE(waitForName(*desktop, app.processId(), "Pause"))
        << desktop->logLines().join("\n").toStdString();
    const QString heard = desktop->home() + "/heard.wav";
    auto recording = (*server)->recordSink(heard);
    // A second of what the speakers play (48 kHz, two 16-bit channels), then the file is closed.
    EXPECT_TRUE(processEventsUntil([&] { return QFileInfo(heard).size() > 48000 * 4; }, 15'000))
        << recording->errors().toStdString();
    recording->finish();
    const FileSummary summary = summarizeAudioFile(heard);
    ASSERT_TRUE(summary.readable);
    EXPECT_GT(summary.peak, 0.01) << "the call's tone is heard above -40 dBFS";
    app.terminate();
    app.waitForFinished(10'000);
}

TEST(CallDetailEndToEnd, ACallTitledWithThousandsOfNestedTablesOpensOverALinkAndReadsLiterally) {
    QString whyNot;
    auto desktop = AppSession::start({}, &whyNot);
    ASSERT_TRUE(desktop) << whyNot.toStdString();
    // A summary service's title that laid out as markup overflows Qt's stack.
    const QString title = "<b>" + QString("<table><tr><td>").repeated(3000);
    const QString folder = desktop->home() + "/calls/2026-03-14-tables";
    ASSERT_TRUE(
        write(folder + "/meta.json",
              R"({"id":"2026-03-14-tables","source":{"name":"<img src=/etc/hosts> & co"},)"
              R"("startedAt":"2026-03-14T09:00:00Z","durationSeconds":30,"status":"done","tracks":{}})"));
    const QJsonObject summary{{"title", title},
                              {"overview", title},
                              {"participants", QJsonArray{}},
                              {"notes", QJsonArray{}},
                              {"decisions", QJsonArray{}},
                              {"actionItems", QJsonArray{}},
                              {"openQuestions", QJsonArray{}}};
    ASSERT_TRUE(write(folder + "/summary.json", QJsonDocument(summary).toJson()));
    ASSERT_TRUE(write(folder + "/summary.md", "# tables\n"));
    ASSERT_TRUE(write(desktop->home() + "/config.json", R"({"summary":{"backend":"none"}})"));

    QProcess& app = desktop->launch({"-setupCompletedVersion", "1"},
                                    {{"CORVANE_TEST_URL", "corvane://call/2026-03-14-tables"}});
    ASSERT_TRUE(desktop->waitForWindow(app.processId(), "Calls"));
    EXPECT_TRUE(waitForName(*desktop, app.processId(), title)) << "the title reads as the literal string";
    EXPECT_TRUE(processEventsUntil([&] {
        for (const QString& name : shownNames(*desktop, app.processId()))
            if (name.contains("<img src=/etc/hosts> & co"))
                return true;
        return false;
    })) << "and so does the source name";
    EXPECT_EQ(app.state(), QProcess::Running) << "the application stays up";
    app.terminate();
    app.waitForFinished(10'000);
}
