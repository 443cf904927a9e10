// `corvane setup --json` against a local server: progress, resuming after SIGTERM, starting over
// when the server ignores the range, and the error kinds.
#include "HttpTestServer.h"
#include "ProcessFixtures.h"

#include "Support/Setup/SetupFailure.h"
#include "Support/Setup/SetupService.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <signal.h>

using namespace corvane;
using namespace corvane::test;

namespace {

const QString model = "ggml-large-v3-turbo-q5_0.bin";

QByteArray modelBytes(int size) {
    QByteArray bytes("lmgg");
    bytes.reserve(size);
    QRandomGenerator random(7);
    while (bytes.size() < size)
        bytes.append(char(random.bounded(256)));
    return bytes;
}

// Serves the file with ranges, unless told to ignore them; slowly when `piece` is set.
struct ModelServer {
    QByteArray file;
    bool honourRange = true;
    int piece = 0;
    HttpTestServer server{[this](const HttpTestRequest& request) { return answer(request); }};

    HttpTestResponse answer(const HttpTestRequest& request) {
        if (request.target != "/models/" + model.toUtf8())
            return HttpTestResponse::json(404, "{}");
        HttpTestResponse response;
        response.piece = piece;
        response.intervalMs = piece ? 10 : 0;
        static const QRegularExpression range("^bytes=(\\d+)-$");
        const auto match = range.match(QString(request.headers.value("range")));
        if (honourRange && match.hasMatch()) {
            const qint64 from = match.captured(1).toLongLong();
            response.status = 206;
            response.headers = {
                {"Content-Range",
                 QString("bytes %1-%2/%3").arg(from).arg(file.size() - 1).arg(file.size()).toUtf8()}};
            response.body = file.mid(from);
        } else {
            response.body = file;
        }
        return response;
    }
};

QProcessEnvironment setupEnvironment(const QString& base, const QJsonObject& local = {}) {
    QJsonObject settings = local;
    settings.insert("downloadUrl", base + "/models");
    writeConfig({{"transcription", QJsonObject{{"local", settings}}}});
    return processEnvironment(false);
}

QList<QJsonObject> eventsOf(const ToolRun& run, const QString& kind) {
    QList<QJsonObject> result;
    for (const QJsonObject& event : run.events())
        if (event["event"].toString() == kind)
            result << event;
    return result;
}

std::string explain(const ToolRun& run) {
    return (run.out + run.err).join('\n').toStdString();
}

QString modelPath() {
    return home() + "/models/" + model;
}

} // namespace

TEST(ToolSetup, DownloadsTheModelReportingProgressACheckAndReady) {
    ModelServer server{modelBytes(300000)};
    const ToolRun run = runTool({"setup", "--json"}, setupEnvironment(server.server.base()));
    ASSERT_EQ(run.exitCode, 0) << explain(run);

    const auto progress = eventsOf(run, "download");
    ASSERT_FALSE(progress.isEmpty());
    double last = 0;
    for (const QJsonObject& event : progress) {
        EXPECT_EQ(event["file"].toString(), model);
        EXPECT_EQ(event["total"].toDouble(), 300000);
        EXPECT_GE(event["received"].toDouble(), last);
        EXPECT_FALSE(event.contains("restarted"));
        last = event["received"].toDouble();
    }
    const auto done = eventsOf(run, "downloaded");
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0]["received"].toDouble(), 300000);
    EXPECT_EQ(readFile(modelPath()), server.file);
    EXPECT_FALSE(QFileInfo::exists(modelPath() + ".part"));

    // The check line is one the setup service reads, and it says the model is there.
    std::optional<PrerequisiteCheck> check;
    for (const QString& line : run.out)
        if (auto parsed = SetupService::parseCheck(line); parsed && parsed->name == model)
            check = parsed;
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->ok);
    ASSERT_FALSE(run.events().isEmpty());
    EXPECT_EQ(run.events().last(), (QJsonObject{{"event", "ready"}, {"ok", true}}));

    // A model that is there is not fetched again.
    const qsizetype requests = server.server.requests().size();
    const ToolRun again = runTool({"setup", "--json"}, setupEnvironment(server.server.base()));
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(server.server.requests().size(), requests);
    EXPECT_EQ(again.events().last()["ok"].toBool(), true);
}

TEST(ToolSetup, ASigtermPausesAndTheNextRunContinuesFromThePartialFile) {
    ModelServer server{modelBytes(400000), true, 4096};
    const QString partial = modelPath() + ".part";
    const ToolRun paused =
        runTool({"setup", "--json"}, setupEnvironment(server.server.base()), [&](QProcess& process) {
            ASSERT_TRUE(processEventsUntil([&] { return QFileInfo(partial).size() > 40000; }, 30000));
            ::kill(pid_t(process.processId()), SIGTERM);
        });
    EXPECT_EQ(paused.exitCode, 143) << explain(paused);
    ASSERT_FALSE(paused.events().isEmpty());
    const QJsonObject pause = paused.events().last();
    EXPECT_EQ(pause["event"].toString(), "paused");
    EXPECT_EQ(pause["file"].toString(), model);
    const qint64 kept = QFileInfo(partial).size();
    EXPECT_EQ(qint64(pause["received"].toDouble()), kept);
    ASSERT_GT(kept, 40000);
    ASSERT_LT(kept, 400000);
    EXPECT_FALSE(QFileInfo::exists(modelPath()));

    server.piece = 0;
    const ToolRun resumed = runTool({"setup", "--json"}, setupEnvironment(server.server.base()));
    ASSERT_EQ(resumed.exitCode, 0) << explain(resumed);
    EXPECT_EQ(server.server.requests().last().headers.value("range"),
              "bytes=" + QByteArray::number(kept) + "-");
    const auto progress = eventsOf(resumed, "download");
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_GE(progress.first()["received"].toDouble(), double(kept)) << "the count never goes back";
    EXPECT_FALSE(progress.first().contains("restarted"));
    EXPECT_EQ(readFile(modelPath()), server.file);
}

TEST(ToolSetup, SaysRestartedWhenTheServerSendsTheWholeFileAgain) {
    ModelServer server{modelBytes(100000), false};
    writeFile(modelPath() + ".part", QByteArray(5000, 'z'));
    const ToolRun run = runTool({"setup", "--json"}, setupEnvironment(server.server.base()));
    ASSERT_EQ(run.exitCode, 0) << explain(run);
    const auto progress = eventsOf(run, "download");
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.first()["restarted"].toBool(), true);
    EXPECT_EQ(progress.first()["received"].toDouble(), 0);
    for (qsizetype i = 1; i < progress.size(); ++i)
        EXPECT_FALSE(progress[i].contains("restarted"));
    EXPECT_EQ(readFile(modelPath()), server.file);
}

TEST(ToolSetup, EndsWithTheErrorKindsTheApplicationShows) {
    const QByteArray good = modelBytes(200000);
    const QByteArray other = QCryptographicHash::hash("another file", QCryptographicHash::Sha256).toHex();
    struct Case {
        const char* name;
        HttpTestResponse response;
        QJsonObject local;
        const char* freeBytes;
        SetupFailure::Kind kind;
        bool keepsPartial;
    };
    auto serving = [](const QByteArray& body, qint64 dropAfter = -1) {
        HttpTestResponse response;
        response.body = body;
        response.dropAfter = dropAfter;
        return response;
    };
    const QList<Case> cases{
        {"disk full", serving(good), {}, "1000", SetupFailure::Kind::noSpace, false},
        {"cut off", serving(good, 50000), {}, nullptr, SetupFailure::Kind::offline, true},
        {"not a model", serving(QByteArray(200000, 'x')), {}, nullptr, SetupFailure::Kind::corrupted, false},
        {"wrong checksum",
         serving(good),
         {{"sha256", QString(other)}},
         nullptr,
         SetupFailure::Kind::corrupted,
         false},
        {"not found", HttpTestResponse::json(404, "{}"), {}, nullptr, SetupFailure::Kind::other, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(home() + "/models").removeRecursively();
        HttpTestServer server([&](const HttpTestRequest&) { return c.response; });
        QProcessEnvironment env = setupEnvironment(server.base(), c.local);
        if (c.freeBytes)
            env.insert("CORVANE_TEST_FREE_BYTES", c.freeBytes);

        const ToolRun run = runTool({"setup", "--json"}, env);
        EXPECT_EQ(run.exitCode, 1) << explain(run);
        const auto errors = eventsOf(run, "error");
        ASSERT_EQ(errors.size(), 1) << explain(run);
        const SetupFailure failure = SetupFailure::fromEvent(errors[0]);
        EXPECT_EQ(failure.kind, c.kind) << failure.message.toStdString();
        EXPECT_TRUE(failure.message.contains(model)) << failure.message.toStdString();
        EXPECT_EQ(run.events().last(), (QJsonObject{{"event", "ready"}, {"ok", false}}));
        EXPECT_FALSE(QFileInfo::exists(modelPath()));
        EXPECT_EQ(QFileInfo::exists(modelPath() + ".part"), c.keepsPartial);
    }

    QDir(home() + "/models").removeRecursively();
    const ToolRun gone =
        runTool({"setup", "--json"}, setupEnvironment(QString("http://127.0.0.1:%1").arg(closedPort())));
    EXPECT_EQ(gone.exitCode, 1);
    ASSERT_EQ(eventsOf(gone, "error").size(), 1) << explain(gone);
    EXPECT_EQ(SetupFailure::fromEvent(eventsOf(gone, "error")[0]).kind, SetupFailure::Kind::offline);
}

TEST(ToolSetup, NeedsNothingForATranscriptionServer) {
    writeConfig({{"transcription", QJsonObject{{"backend", "server"}}}});
    const ToolRun run = runTool({"setup", "--json"}, processEnvironment(false));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.events(), (QList<QJsonObject>{{{"event", "ready"}, {"ok", true}}}));
}

TEST(ToolSetup, FetchesADamagedModelAgainAndRunsOneDownloadAtATime) {
    ModelServer server{modelBytes(50000)};
    writeFile(modelPath(), "<html>not a model</html>");
    const ToolRun run = runTool({"setup", "--json"}, setupEnvironment(server.server.base()));
    ASSERT_EQ(run.exitCode, 0) << explain(run);
    EXPECT_EQ(readFile(modelPath()), server.file);

    // A download that runs holds the models folder's lock.
    QFile::remove(modelPath());
    QLockFile other(home() + "/models/.download.lock");
    ASSERT_TRUE(other.tryLock(0));
    const ToolRun second = runTool({"setup", "--json"}, setupEnvironment(server.server.base()));
    EXPECT_EQ(second.exitCode, 1);
    ASSERT_EQ(eventsOf(second, "error").size(), 1);
    EXPECT_TRUE(eventsOf(second, "error")[0]["message"].toString().startsWith("Another download"));
    EXPECT_FALSE(QFileInfo::exists(modelPath() + ".part"));
}
