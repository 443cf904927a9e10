#include "FakeCorvane.h"
#include "TestSupport.h"

#include "Support/Config/ConfigValidation.h"
#include "Support/Desktop/OwnedChildren.h"
#include "Support/Foundation/Log.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>
#include <signal.h>

using namespace corvane;
using namespace corvane::CorvaneConfig;

namespace {

using Outcome = std::expected<ValidatedConfig, Error>;

// A temporary folder of the test's own, so that leftover candidate files are this test's.
class ConfigValidation : public testing::Test {
protected:
    void SetUp() override {
        temporary = test::home() + "/tmp";
        QDir().mkpath(temporary);
        qputenv("TMPDIR", QFile::encodeName(temporary));
    }
    void TearDown() override { qunsetenv("TMPDIR"); }

    QStringList candidates() const {
        return QDir(temporary).entryList({"corvane-config-*"}, QDir::Files | QDir::Hidden);
    }
    QString setupLog() const { return QString::fromUtf8(test::readFile(test::home() + "/logs/setup.log")); }

    QString temporary;
};

ValidatedConfig fallbackConfig() {
    return ValidatedConfig{DetectionConfig::fallback(), ReadingConfig{}};
}

ValidationOptions quickWatchdogs() {
    ValidationOptions options;
    options.terminateAfterSeconds = 0.3;
    options.killAfterSeconds = 0.6;
    return options;
}

std::string show(const Outcome& outcome) {
    if (outcome)
        return "a configuration";
    return describe(outcome.error()).toStdString();
}

bool isSystemError(const Outcome& outcome, SystemError::Kind kind) {
    if (outcome)
        return false;
    const auto* error = std::get_if<SystemError>(&outcome.error());
    return error && error->kind == kind;
}

bool isRefusal(const Outcome& outcome, const QString& reason) {
    return !outcome && outcome.error() == Error(InvalidConfiguration{reason});
}

const QString fallbackReason = "The settings could not be validated. Open the setup log for details.";

} // namespace

TEST_F(ConfigValidation, RepliesOfTheTool) {
    test::FakeCorvane fake;
    struct Case {
        const char* preset;
        std::function<bool(const Outcome&)> expected;
        const char* setupLogLine; // after the time, or null for none
    };
    const std::vector<Case> cases{
        {"ok-empty-detection", [](const Outcome& o) { return o == Outcome(fallbackConfig()); }, nullptr},
        {"valid-false", [](const Outcome& o) { return isSystemError(o, SystemError::Kind::corruptFile); },
         nullptr},
        {"no-config", [](const Outcome& o) { return isSystemError(o, SystemError::Kind::decoding); },
         nullptr},
        {"no-detection", [](const Outcome& o) { return isSystemError(o, SystemError::Kind::decoding); },
         nullptr},
        {"garbage", [](const Outcome& o) { return isSystemError(o, SystemError::Kind::decoding); }, nullptr},
        {"exit1-message", [](const Outcome& o) { return isRefusal(o, "ownerName must be a string"); },
         " corvane config validate: warning: checked 1 file\n"},
        {"exit1-empty-message", [](const Outcome& o) { return isRefusal(o, fallbackReason); },
         " corvane config validate: warning: checked 1 file\n"},
        {"exit1-stderr", [](const Outcome& o) { return isRefusal(o, "stderr reason"); },
         " corvane config validate: stderr reason\n"},
        {"exit1-silent", [](const Outcome& o) { return isRefusal(o, fallbackReason); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        QFile::remove(test::home() + "/logs/setup.log");
        fake.validate(c.preset);
        const Outcome outcome = validate(R"({"ownerName": "A"})", test::FakeCorvane::path());
        EXPECT_TRUE(c.expected(outcome)) << show(outcome);
        EXPECT_EQ(candidates(), QStringList{});
        if (c.setupLogLine) {
            static const QRegularExpression line(R"(^\d{4}-\d\d-\d\dT[\d:.]+Z )");
            EXPECT_TRUE(line.match(setupLog()).hasMatch()) << setupLog().toStdString();
            EXPECT_TRUE(setupLog().endsWith(c.setupLogLine)) << setupLog().toStdString();
        } else {
            EXPECT_EQ(setupLog(), "");
        }
    }

    const auto invocations = fake.invocations();
    ASSERT_EQ(invocations.size(), qsizetype(cases.size()));
    const QJsonArray arguments = invocations[0].value("args").toArray();
    ASSERT_EQ(arguments.size(), 4);
    EXPECT_EQ(arguments[0], "config");
    EXPECT_EQ(arguments[1], "validate");
    static const QRegularExpression candidate(
        "/corvane-config-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.json$");
    EXPECT_TRUE(arguments[2].toString().startsWith(temporary + "/"));
    EXPECT_TRUE(candidate.match(arguments[2].toString()).hasMatch()) << arguments[2].toString().toStdString();
    EXPECT_EQ(arguments[3], "--json");
    EXPECT_EQ(invocations[0].value("env").toObject().value("CORVANE_HOME").toString(), test::home());
}

TEST_F(ConfigValidation, ReplyConfigurationIsDecodedStrictly) {
    test::FakeCorvane fake;
    const std::vector<std::pair<QByteArray, std::optional<ValidatedConfig>>> cases{
        // The candidate comes back as the tool's effective configuration.
        {R"({"ownerName": "", "summary": {}, "detection": {"watchedApps": [
            {"name": "Zoom", "bundlePrefix": "us.zoom", "autoRecord": true}], "endGraceSeconds": 4}})",
         ValidatedConfig{DetectionConfig{{WatchedApp{"Zoom", "us.zoom", true, true}}, 2, 4, 30},
                         ReadingConfig{"", "claude-cli"}}},
        {R"({"summary": {"backend": "none"}, "unknown": [1], "detection": {"watchedApps": []}})",
         ValidatedConfig{DetectionConfig{{}, 2, 10, 30}, ReadingConfig{"Me", "none"}}},
        {R"({"ownerName": 3})", std::nullopt},
        {R"({"summary": "claude-cli"})", std::nullopt},
        {R"({"detection": {"watchedApps": [{"name": "Slack"}]}})", std::nullopt},
        {R"({"detection": {"startDebounceSeconds": "2"}})", std::nullopt},
    };
    for (const auto& [candidate, expected] : cases) {
        SCOPED_TRACE(candidate.toStdString());
        const Outcome outcome = validate(candidate, test::FakeCorvane::path());
        if (expected)
            EXPECT_EQ(outcome, Outcome(*expected)) << show(outcome);
        else
            EXPECT_TRUE(isSystemError(outcome, SystemError::Kind::decoding)) << show(outcome);
    }
}

TEST_F(ConfigValidation, ToolThatNeverExitsIsTerminatedThenKilled) {
    test::FakeCorvane fake;
    for (const char* preset : {"hang-term", "hang"}) {
        SCOPED_TRACE(preset);
        fake.validate(preset);
        const Outcome outcome = validate("{}", test::FakeCorvane::path(), quickWatchdogs());
        EXPECT_TRUE(isRefusal(outcome, fallbackReason)) << show(outcome);
        const auto pid = pid_t(fake.invocations().last().value("pid").toInteger());
        EXPECT_TRUE(::kill(pid, 0) != 0 && errno == ESRCH) << "the tool is still there";
        EXPECT_EQ(candidates(), QStringList{});
    }
}

TEST_F(ConfigValidation, NothingLaunchedWhenItCannotBe) {
    test::FakeCorvane fake;
    OwnedChildren closed;
    closed.terminateAll(0);
    ValidationOptions options;
    options.children = &closed;
    const Outcome refused = validate("{}", test::FakeCorvane::path(), options);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), Error(ChildLaunchRefusedError{}));
    EXPECT_EQ(describe(refused.error()), "Corvane is quitting, so no new background work was started");
    EXPECT_EQ(candidates(), QStringList{});

    EXPECT_TRUE(isSystemError(validate("{}", "/nonexistent"), SystemError::Kind::launch));
    EXPECT_EQ(candidates(), QStringList{});

    qputenv("TMPDIR", "/proc");
    EXPECT_TRUE(isSystemError(validate("{}", test::FakeCorvane::path()), SystemError::Kind::file));
    EXPECT_EQ(fake.invocations().size(), 0);
}

TEST_F(ConfigValidation, EmbeddedToolMapsTheRefusal) {
    {
        test::FakeCorvane fake;
        fake.validate("exit1-message");
        const auto rejected = validateWithEmbeddedCLI("{}");
        ASSERT_FALSE(rejected);
        EXPECT_EQ(rejected.error(), Error(WriteError::rejected("ownerName must be a string")));
        EXPECT_EQ(describe(rejected.error()), "This change was not saved: ownerName must be a string");
        fake.validate("ok-echo");
        EXPECT_TRUE(validateWithEmbeddedCLI("{}"));
        fake.validate("valid-false");
        const auto notValid = validateWithEmbeddedCLI("{}");
        ASSERT_FALSE(notValid);
        EXPECT_EQ(notValid.error(), Error(SystemError::corruptFile())) << "passed through unchanged";
    }
    qunsetenv("CORVANE_CLI");
    const auto missing = validateWithEmbeddedCLI("{}");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), Error(WriteError::missingCommandLineTool()));
    EXPECT_EQ(candidates(), QStringList{});
}
