#include "FakeCorvane.h"
#include "TestSupport.h"

#include "Support/Config/ConfigWriteStatus.h"
#include "Support/Config/ConfigWriter.h"
#include "Support/Foundation/Log.h"

#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::CorvaneConfig;

namespace {

QString configPath() {
    return test::home() + "/config.json";
}

QJsonObject json(const QByteArray& text) {
    return QJsonDocument::fromJson(text).object();
}

QJsonObject stored() {
    return json(test::readFile(configPath()));
}

// Counts validations and accepts every candidate.
struct CountingValidator {
    int calls = 0;
    QByteArray lastCandidate;
    std::function<void(int call)> during;
    Validator validator() {
        return [this](const QByteArray& candidate) -> Result {
            ++calls;
            lastCandidate = candidate;
            if (during)
                during(calls);
            return {};
        };
    }
};

Change setting(const QJsonValue& value, const QStringList& path) {
    return [=](QJsonObject& document) -> Result {
        set(value, path, document);
        return {};
    };
}

// Runs a write job through the queue and the main thread, as the application does.
Result submit(const std::function<void(WriteCompletion)>& write) {
    std::optional<Result> result;
    write([&](const Result& r) { result = r; });
    EXPECT_TRUE(test::processEventsUntil([&] { return result.has_value(); }, 15000));
    return result.value_or(std::unexpected(SystemError{SystemError::Kind::file, "no completion"}));
}

const QList<WatchedApp> validatedApps{WatchedApp{"Slack", "com.tinyspeck.slackmacgap"},
                                      WatchedApp{"Zoom", "us.zoom.xos", false, false}};

} // namespace

TEST(ConfigUpdate, UnchangedValueWritesNothingAndRunsNoTool) {
    test::FakeCorvane fake;
    const QByteArray original = R"({ "summary" : { "backend" : "none" }, "z": [1, 2] })";
    test::writeFile(configPath(), original);
    ConfigWriteStatus::shared().record(std::unexpected(WriteError::changedTooOften()));
    ASSERT_TRUE(ConfigWriteStatus::shared().error());

    const Result result = submit([](WriteCompletion done) {
        setSummaryBackend("none", configPath(), validateWithEmbeddedCLI, std::move(done));
    });
    EXPECT_TRUE(result);
    EXPECT_EQ(fake.invocations().size(), 0);
    EXPECT_EQ(test::readFile(configPath()), original);
    EXPECT_EQ(ConfigWriteStatus::shared().error(), std::nullopt);
}

TEST(ConfigUpdate, NoFileIsCreatedWithItsFolderAfterTheToolAccepted) {
    test::FakeCorvane fake;
    const QString path = test::home() + "/nested/folder/config.json";
    const Result result = submit([&](WriteCompletion done) {
        setBinary("whisperCli", "/opt/whisper/bin/whisper-cli", path, validateWithEmbeddedCLI,
                  std::move(done));
    });
    EXPECT_TRUE(result) << describe(result.error()).toStdString();
    EXPECT_EQ(fake.invocations().size(), 1);
    EXPECT_EQ(json(test::readFile(path)),
              json(R"({"binaries": {"whisperCli": "/opt/whisper/bin/whisper-cli"}})"));
}

TEST(ConfigUpdate, UnreadableDocumentsAreNeverReplaced) {
    const auto notAnObject = [](const Error& e) { return e == Error(WriteError::notAnObject()); };
    const auto jsonError = [](const Error& e) {
        const auto* system = std::get_if<SystemError>(&e);
        return system && system->kind == SystemError::Kind::json;
    };
    // A bare top-level value is not accepted as JSON at all.
    const std::vector<std::pair<QByteArray, std::function<bool(const Error&)>>> cases{
        {"[1, 2]", notAnObject},
        {"3", jsonError},
        {R"("text")", jsonError},
        {"", jsonError},
        {R"({"ownerName": "A",)", jsonError},
    };
    for (const auto& [bytes, expected] : cases) {
        SCOPED_TRACE(bytes.toStdString());
        test::writeFile(configPath(), bytes);
        CountingValidator validator;
        const Result result = applyUpdate(configPath(), validator.validator(), setting("B", {"ownerName"}));
        ASSERT_FALSE(result);
        EXPECT_TRUE(expected(result.error())) << describe(result.error()).toStdString();
        EXPECT_EQ(validator.calls, 0);
        EXPECT_EQ(test::readFile(configPath()), bytes);
    }
    EXPECT_EQ(describe(WriteError::notAnObject()), "config.json must contain a JSON object.");
}

TEST(ConfigUpdate, FileRewrittenDuringEveryValidationKeptChanging) {
    test::FakeCorvane fake;
    fake.scenario(
        R"({"config validate": {"echoConfig": true, "files": {"config.json": "{\"other\": {n}}"}}})");
    test::writeFile(configPath(), R"({"other": 0})");
    const Result result = submit([](WriteCompletion done) {
        setSummaryBackend("none", configPath(), validateWithEmbeddedCLI, std::move(done));
    });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), Error(WriteError::changedTooOften()));
    EXPECT_EQ(fake.invocations().size(), 4);
    EXPECT_EQ(test::readFile(configPath()), R"({"other": 4})") << "the other writer's content stays";
    EXPECT_EQ(ConfigWriteStatus::shared().error(),
              "config.json kept changing while Corvane was saving. Try again.");
}

TEST(ConfigUpdate, AnotherWriterBetweenAttemptsIsBuiltUpon) {
    // Changed once: the next attempt applies the change to the other writer's content.
    test::writeFile(configPath(), R"({"a": 1})");
    CountingValidator validator;
    validator.during = [](int call) {
        if (call == 1)
            test::writeFile(configPath(), R"({"a": 2, "b": true})");
    };
    EXPECT_TRUE(applyUpdate(configPath(), validator.validator(), setting("x", {"ownerName"})));
    EXPECT_EQ(validator.calls, 2);
    EXPECT_EQ(stored(), json(R"({"a": 2, "b": true, "ownerName": "x"})"));

    // Deleted during the first validation: the next attempt starts from nothing.
    CountingValidator deleting;
    deleting.during = [](int call) {
        if (call == 1)
            QFile::remove(configPath());
    };
    EXPECT_TRUE(applyUpdate(configPath(), deleting.validator(), setting("y", {"language"})));
    EXPECT_EQ(deleting.calls, 2);
    EXPECT_EQ(stored(), json(R"({"language": "y"})"));
}

TEST(ConfigUpdate, RefusedChangeIsPublishedAndLogged) {
    test::FakeCorvane fake;
    fake.validate("exit1-message");
    const QByteArray original = R"({"ownerName": "A"})";
    test::writeFile(configPath(), original);
    const Result result = submit([](WriteCompletion done) {
        setSummaryBackend("none", configPath(), validateWithEmbeddedCLI, std::move(done));
    });
    ASSERT_FALSE(result);
    const QString description = "This change was not saved: ownerName must be a string";
    EXPECT_EQ(describe(result.error()), description);
    EXPECT_EQ(ConfigWriteStatus::shared().error(), description);
    EXPECT_EQ(test::readFile(configPath()), original);

    Log::waitUntilWritten();
    const QString appLog = QString::fromUtf8(test::readFile(test::home() + "/logs/app.log"));
    EXPECT_TRUE(appLog.contains(" ERROR config.json was not changed: " + description + "\n"));
    const QStringList setupLines =
        QString::fromUtf8(test::readFile(test::home() + "/logs/setup.log")).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(setupLines.size(), 2);
    EXPECT_TRUE(setupLines[0].endsWith(" corvane config validate: warning: checked 1 file"));
    EXPECT_TRUE(setupLines[1].endsWith(" config.json was not changed: " + description));
}

TEST(ConfigUpdate, WritesRunInOrderAndTheStatusShowsTheLast) {
    test::writeFile(configPath(), R"({"ownerName": "A"})");
    int calls = 0;
    const Validator refuseFirst = [&calls](const QByteArray&) -> Result {
        if (++calls == 1)
            return std::unexpected(WriteError::rejected("no"));
        return {};
    };
    std::vector<Result> results;
    update(configPath(), refuseFirst, setting("B", {"ownerName"}),
           [&](const Result& r) { results.push_back(r); });
    update(configPath(), refuseFirst, setting("de", {"language"}),
           [&](const Result& r) { results.push_back(r); });
    ASSERT_TRUE(test::processEventsUntil([&] { return results.size() == 2; }));
    EXPECT_FALSE(results[0]);
    EXPECT_TRUE(results[1]);
    EXPECT_EQ(stored(), json(R"({"ownerName": "A", "language": "de"})"));
    EXPECT_EQ(ConfigWriteStatus::shared().error(), std::nullopt);
}

TEST(ConfigUpdate, OutputIsPrettySortedUnescapedAndKeepsUnknownKeys) {
    test::writeFile(
        configPath(),
        R"({"zeta": {"deep": [1, {"k": null}]}, "binaries": "text", "alpha": "http:\/\/x\/y", "n": 30})");
    CountingValidator validator;
    const Result result = applyUpdate(configPath(), validator.validator(),
                                      setting("/opt/bin/whisper-cli", {"binaries", "whisperCli"}));
    ASSERT_TRUE(result);
    const QByteArray expected = R"({
    "alpha": "http://x/y",
    "binaries": {
        "whisperCli": "/opt/bin/whisper-cli"
    },
    "n": 30,
    "zeta": {
        "deep": [
            1,
            {
                "k": null
            }
        ]
    }
}
)";
    EXPECT_EQ(test::readFile(configPath()), expected);
    EXPECT_EQ(validator.lastCandidate, expected) << "the tool judges exactly what is written";
}

TEST(ConfigUpdate, KeyPaths) {
    struct Case {
        const char* document;
        std::function<void(QJsonObject&)> change;
        const char* expected;
    };
    const std::vector<Case> cases{
        {R"({"a": 1})", [](QJsonObject& d) { set(2, {}, d); }, R"({"a": 1})"},
        {R"({"a": {"b": 1}})", [](QJsonObject& d) { set("x", {"a"}, d); }, R"({"a": "x"})"},
        {R"({"a": 5})",
         [](QJsonObject& d) {
             set(true, {"a", "b", "c"}, d);
         },
         R"({"a": {"b": {"c": true}}})"},
        {R"({"a": {"k": 1}})",
         [](QJsonObject& d) {
             set(2, {"a", "j"}, d);
         },
         R"({"a": {"j": 2, "k": 1}})"},
        {R"({"a": 1})", [](QJsonObject& d) { remove({}, d); }, R"({"a": 1})"},
        {R"({"a": 1})", [](QJsonObject& d) { remove({"b"}, d); }, R"({"a": 1})"},
        {R"({"summary": {"model": "m"}})",
         [](QJsonObject& d) {
             remove({"summary", "model"}, d);
         },
         R"({"summary": {}})"},
        {R"({"a": "text"})",
         [](QJsonObject& d) {
             remove({"a", "b"}, d);
         },
         R"({"a": "text"})"},
        {R"({"a": {}})",
         [](QJsonObject& d) {
             remove({"a", "b", "c"}, d);
         },
         R"({"a": {}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        QJsonObject document = json(c.document);
        c.change(document);
        EXPECT_EQ(document, json(c.expected));
    }
}

TEST(ConfigUpdate, WatchedAppChanges) {
    auto autoRecordZoom = [](QJsonObject& d) {
        return changeWatchedApp("us.zoom.xos", d, validatedApps,
                                [](QJsonObject& app) { app.insert("autoRecord", true); });
    };
    const QByteArray zoomOn =
        R"({"name": "Zoom", "bundlePrefix": "us.zoom.xos", "enabled": false, "autoRecord": true})";
    const QByteArray slack =
        R"({"name": "Slack", "bundlePrefix": "com.tinyspeck.slackmacgap", "enabled": true, "autoRecord": false})";
    struct Case {
        const char* name;
        QByteArray document;
        std::function<Result(QJsonObject&)> change;
        std::optional<QByteArray> expected; // none: unknownApp and the document unchanged
    };
    const std::vector<Case> cases{
        {"listed entry",
         R"({"detection": {"watchedApps": [{"bundlePrefix": "us.zoom.xos", "x": 1}]}, "k": 1})",
         autoRecordZoom,
         R"({"detection": {"watchedApps": [{"bundlePrefix": "us.zoom.xos", "x": 1, "autoRecord": true}]}, "k": 1})"},
        {"no list: the validated apps", R"({"detection": {"endGraceSeconds": 4}})", autoRecordZoom,
         R"({"detection": {"endGraceSeconds": 4, "watchedApps": [)" + slack + "," + zoomOn + "]}}"},
        {"an element that is not an object", R"({"detection": {"watchedApps": [3]}})", autoRecordZoom,
         R"({"detection": {"watchedApps": [)" + slack + "," + zoomOn + "]}}"},
        {"detection not an object", R"({"detection": "x"})", autoRecordZoom,
         R"({"detection": {"watchedApps": [)" + slack + "," + zoomOn + "]}}"},
        {"unknown prefix", R"({"detection": {"watchedApps": []}})",
         [](QJsonObject& d) { return changeWatchedApp("com.other", d, validatedApps, [](QJsonObject&) {}); },
         std::nullopt},
        {"prefix compared exactly", R"({"detection": {}})",
         [](QJsonObject& d) { return changeWatchedApp("us.zoom", d, validatedApps, [](QJsonObject&) {}); },
         std::nullopt},
        {"remove every entry of a prefix",
         R"({"detection": {"watchedApps": [{"bundlePrefix": "a"}, {"bundlePrefix": "b"}, {"bundlePrefix": "a"}]}})",
         [](QJsonObject& d) {
             return changeWatchedApps(d, {}, [](QJsonArray& entries) -> Result {
                 for (qsizetype i = entries.size() - 1; i >= 0; --i)
                     if (entries[i].toObject().value("bundlePrefix") == "a")
                         entries.removeAt(i);
                 return {};
             });
         },
         R"({"detection": {"watchedApps": [{"bundlePrefix": "b"}]}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject document = json(c.document);
        const Result result = c.change(document);
        if (c.expected) {
            EXPECT_TRUE(result);
            EXPECT_EQ(document, json(*c.expected));
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().index(), Error(WriteError::unknownApp("")).index());
            EXPECT_EQ(document, json(c.document));
        }
    }
    EXPECT_EQ(describe(WriteError::unknownApp("com.other")), "com.other is not in the watched apps list.");
}

TEST(ConfigUpdate, SetAutoRecordForAnUnknownAppWritesNothing) {
    const QByteArray original = R"({"detection": {"watchedApps": []}})";
    test::writeFile(configPath(), original);
    const Result result = submit([](WriteCompletion done) {
        setAutoRecord(
            true, "us.zoom.xos", {}, configPath(), [](const QByteArray&) -> Result { return {}; },
            std::move(done));
    });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), Error(WriteError::unknownApp("us.zoom.xos")));
    EXPECT_EQ(test::readFile(configPath()), original);
}
