// `corvane process` against local servers: the OpenAI-compatible and Anthropic summary services and
// an OpenAI-compatible transcription server.
#include "HttpTestServer.h"
#include "ProcessFixtures.h"

#include "Store/CallModels.h"
#include "Store/CallSummary.h"
#include "Store/CallTranscript.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

const QByteArray notes =
    R"({"title":"Budget","overview":"They agreed.","participants":["Me"],"notes":[{"topic":"Money","points":["less"]}],)"
    R"("decisions":["cut"],"actionItems":[{"owner":"Me","task":"Send it"}],"openQuestions":["when?"]})";
const QByteArray key = "sk-test-4f1c2b";

enum class Service { openAICompatible, anthropic, transcriptionServer };

QByteArray answerOf(Service service, const QByteArray& text) {
    switch (service) {
    case Service::openAICompatible:
        return QJsonDocument(
                   QJsonObject{{"choices", QJsonArray{QJsonObject{
                                               {"message", QJsonObject{{"role", "assistant"},
                                                                       {"content", QString(text)}}}}}}})
            .toJson();
    case Service::anthropic:
        return QJsonDocument(QJsonObject{{"content", QJsonArray{QJsonObject{{"type", "text"},
                                                                            {"text", QString(text)}}}}})
            .toJson();
    case Service::transcriptionServer:
        return text;
    }
    return {};
}

const QByteArray heard =
    R"({"language":"en","text":"Hi there","segments":[{"start":0.5,"end":1.5,"text":" Hi there"}]})";

// Configures the service against the server and puts its key in the environment.
QProcessEnvironment configure(Service service, const QString& base, double timeout = 30) {
    QProcessEnvironment env = processEnvironment();
    switch (service) {
    case Service::openAICompatible:
        writeConfig({{"summary", QJsonObject{{"backend", "openai-compatible"},
                                             {"baseUrl", base + "/v1"},
                                             {"model", "local-model"},
                                             {"timeoutSeconds", timeout}}}});
        env.insert("SUMMARY_API_KEY", key);
        break;
    case Service::anthropic:
        writeConfig({{"summary", QJsonObject{{"backend", "anthropic-api"},
                                             {"model", "claude-test"},
                                             {"timeoutSeconds", timeout}}}});
        env.insert("ANTHROPIC_API_KEY", key);
        env.insert("ANTHROPIC_BASE_URL", base);
        break;
    case Service::transcriptionServer:
        writeConfig({{"transcription", QJsonObject{{"backend", "server"},
                                                   {"server", QJsonObject{{"url", base},
                                                                          {"apiKeyEnv", "TRANSCRIBE_KEY"},
                                                                          {"timeoutSeconds", timeout}}}}}});
        env.insert("TRANSCRIBE_KEY", key);
        break;
    }
    return env;
}

const char* nameOf(Service service) {
    switch (service) {
    case Service::openAICompatible:
        return "openai-compatible";
    case Service::anthropic:
        return "anthropic";
    case Service::transcriptionServer:
        return "transcription server";
    }
    return "";
}

std::string explain(const ToolRun& run) {
    return (run.out + run.err).join('\n').toStdString();
}

void expectKeyInTheHeaderOnly(const HttpTestRequest& request, Service service) {
    if (service == Service::anthropic) {
        EXPECT_EQ(request.headers.value("x-api-key"), key);
        EXPECT_EQ(request.headers.value("anthropic-version"), "2023-06-01");
    } else {
        EXPECT_EQ(request.headers.value("authorization"), "Bearer " + key);
    }
    EXPECT_FALSE(request.body.contains(key));
    EXPECT_FALSE(request.target.contains(key));
}

} // namespace

TEST(ToolProcessHttp, EachServiceGetsItsRequestWithTheKeyInTheHeaderOnly) {
    for (const Service service :
         {Service::openAICompatible, Service::anthropic, Service::transcriptionServer}) {
        SCOPED_TRACE(nameOf(service));
        installModel();
        QFile::remove(claudeJournal());
        HttpTestServer server([&](const HttpTestRequest&) {
            return HttpTestResponse::json(
                200, answerOf(service, service == Service::transcriptionServer ? heard : notes));
        });
        const QString id = makeRecordedCall({.id = QString("call-%1").arg(int(service))});

        const ToolRun run = runTool({"process", id, "--resume"}, configure(service, server.base()));
        ASSERT_EQ(run.exitCode, 0) << explain(run);
        EXPECT_EQ(metaOf(id).status, CallStatus::done);
        ASSERT_FALSE(server.requests().isEmpty());
        for (const HttpTestRequest& request : server.requests())
            expectKeyInTheHeaderOnly(request, service);
        EXPECT_FALSE(run.out.join('\n').contains(key));
        EXPECT_FALSE(run.err.join('\n').contains(key));

        const HttpTestRequest& request = server.requests().first();
        EXPECT_EQ(request.method, "POST");
        switch (service) {
        case Service::openAICompatible: {
            EXPECT_EQ(request.target, "/v1/chat/completions");
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            EXPECT_EQ(body["model"].toString(), "local-model");
            EXPECT_TRUE(
                body["messages"].toArray()[0].toObject()["content"].toString().contains("Transcript:"));
            EXPECT_EQ(CallSummary::decode(readFile(callPath(id, "summary.json")))->title, "Budget");
            break;
        }
        case Service::anthropic: {
            EXPECT_EQ(request.target, "/v1/messages");
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            EXPECT_EQ(body["model"].toString(), "claude-test");
            EXPECT_GT(body["max_tokens"].toInt(), 0);
            EXPECT_EQ(CallSummary::decode(readFile(callPath(id, "summary.json")))->decisions,
                      QStringList{"cut"});
            break;
        }
        case Service::transcriptionServer: {
            ASSERT_EQ(server.requests().size(), 2) << "one request per track";
            EXPECT_EQ(request.target, "/v1/audio/transcriptions");
            EXPECT_TRUE(request.headers.value("content-type").startsWith("multipart/form-data"));
            EXPECT_TRUE(request.body.contains("name=\"file\"; filename=\"mic.wav\""));
            EXPECT_TRUE(request.body.contains("whisper-1"));
            const auto transcript = CallTranscript::decode(readFile(callPath(id, "transcript.json")));
            ASSERT_TRUE(transcript);
            ASSERT_EQ(transcript->segments.size(), 2);
            EXPECT_EQ(transcript->segments[0].text, "Hi there");
            EXPECT_EQ(transcript->segments[0].start, 1.0) << "the microphone starts half a second in";
            EXPECT_EQ(transcript->backend, "server");
            break;
        }
        }
    }
}

TEST(ToolProcessHttp, RefusalsErrorsTimeOutsAndBadAnswersEndInOneClearFailure) {
    struct Case {
        const char* name;
        HttpTestResponse response;
        // What the error says after the service's own words.
        const char* says;
    };
    const QList<Case> cases{
        // A server that echoes the key back.
        {"401", HttpTestResponse::json(401, R"({"error": {"message": "invalid x-api-key sk-test-4f1c2b"}})"),
         "HTTP 401"},
        {"500", HttpTestResponse::json(500, R"({"error": "overloaded"})"), "HTTP 500: overloaded"},
        {"time-out", HttpTestResponse::silence(), "within 1 seconds"},
        {"bad-answer", HttpTestResponse::json(200, "<html>Bad gateway</html>"), "could not be read"},
    };
    for (const Service service :
         {Service::openAICompatible, Service::anthropic, Service::transcriptionServer}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(nameOf(service)) + " " + c.name);
            installModel();
            HttpTestServer server([&](const HttpTestRequest&) { return c.response; });
            const QString id = makeRecordedCall({.id = QString("call-%1-%2").arg(int(service)).arg(c.name)});

            const ToolRun run = runTool({"process", id, "--resume"}, configure(service, server.base(), 1));
            EXPECT_EQ(run.exitCode, 1) << explain(run);
            EXPECT_FALSE(run.crashed);
            EXPECT_TRUE(run.lastErrorLine().contains(c.says)) << explain(run);
            const CallMeta meta = metaOf(id);
            EXPECT_EQ(meta.status, CallStatus::failed);
            EXPECT_EQ(meta.error, run.lastErrorLine());
            EXPECT_FALSE(meta.error.value_or("").contains(key));
            // A bad summary answer is asked for twice; nothing else is repeated.
            const bool asksAgain = service != Service::transcriptionServer && QString(c.name) == "bad-answer";
            EXPECT_EQ(server.requests().size(), asksAgain ? 2 : 1);
        }
    }
}

TEST(ToolProcessHttp, AServerThatIsNotThereIsAFailureNamingIt) {
    for (const Service service : {Service::openAICompatible, Service::transcriptionServer}) {
        SCOPED_TRACE(nameOf(service));
        installModel();
        const QString id = makeRecordedCall({.id = QString("call-%1").arg(int(service))});
        const QString gone = QString("http://127.0.0.1:%1").arg(closedPort());
        const ToolRun run = runTool({"process", id, "--resume"}, configure(service, gone));
        EXPECT_EQ(run.exitCode, 1) << explain(run);
        EXPECT_TRUE(run.lastErrorLine().contains("could not be reached")) << explain(run);
        EXPECT_EQ(metaOf(id).status, CallStatus::failed);
    }
}

TEST(ToolProcessHttp, ARequestWithAKeyDoesNotFollowARedirect) {
    installModel();
    HttpTestServer elsewhere([](const HttpTestRequest&) {
        return HttpTestResponse::json(200, answerOf(Service::openAICompatible, notes));
    });
    HttpTestServer server([&](const HttpTestRequest&) {
        HttpTestResponse response;
        response.status = 307;
        response.headers = {{"Location", (elsewhere.base() + "/v1/chat/completions").toUtf8()}};
        return response;
    });
    const QString id = makeRecordedCall();
    const ToolRun run =
        runTool({"process", id, "--resume"}, configure(Service::openAICompatible, server.base()));
    EXPECT_EQ(run.exitCode, 1) << explain(run);
    EXPECT_TRUE(run.lastErrorLine().contains("HTTP 307")) << explain(run);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST(ToolProcessHttp, AKeyNeverTravelsOverPlainHttpToAnotherComputer) {
    installModel();
    // A documentation address: nothing may even try to reach it.
    const QString remote = "http://192.0.2.7:8080";
    for (const Service service : {Service::openAICompatible, Service::transcriptionServer}) {
        SCOPED_TRACE(nameOf(service));
        const QString id = makeRecordedCall({.id = QString("call-%1").arg(int(service))});
        const ToolRun run = runTool({"process", id, "--resume"}, configure(service, remote));
        EXPECT_EQ(run.exitCode, 1) << explain(run);
        EXPECT_TRUE(run.lastErrorLine().startsWith("Corvane will not send the")) << explain(run);
        EXPECT_TRUE(run.lastErrorLine().contains("192.0.2.7"));
        EXPECT_EQ(metaOf(id).status, CallStatus::failed);
    }

    // Without a key, a plain-HTTP server elsewhere is fine to ask.
    HttpTestServer server([](const HttpTestRequest&) {
        return HttpTestResponse::json(200, answerOf(Service::openAICompatible, notes));
    });
    QProcessEnvironment env = configure(Service::openAICompatible, server.base());
    env.remove("SUMMARY_API_KEY");
    const QString id = makeRecordedCall({.id = "keyless"});
    ASSERT_EQ(runTool({"process", id, "--resume"}, env).exitCode, 0);
    EXPECT_FALSE(server.requests().first().headers.contains("authorization"));
}
