#include "Support/Setup/Prerequisites.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <span>

using namespace corvane;
using Action = PrerequisiteRow::Action;
using Kind = PrerequisiteRow::Action::Kind;

namespace {
PrerequisiteCheck check(const char* name, bool ok, const char* reason = nullptr) {
    PrerequisiteCheck c;
    c.name = name;
    c.ok = ok;
    c.detail = ok ? "Ready" : "Not ready";
    if (reason)
        c.reason = QString(reason);
    return c;
}
PrerequisiteCheck model(const char* name, bool ok, std::optional<double> total = {}) {
    PrerequisiteCheck c = check(name, ok);
    c.totalBytes = total;
    return c;
}
QString bytesText(qint64 bytes) {
    return QString::number(bytes) + " B";
}
QList<PrerequisiteRow> rowsOf(const QList<PrerequisiteCheck>& checks, bool downloading = false,
                              bool paused = false, std::optional<SetupFailure> failure = {}) {
    return Prerequisites::rows(checks, downloading, paused, failure, bytesText);
}
const PrerequisiteRow* rowWithId(const QList<PrerequisiteRow>& rows, const QString& id) {
    for (const auto& row : rows) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

// One check in, one row out.
struct Case {
    PrerequisiteCheck check;
    const char* title;
    std::optional<QString> detail;
    std::optional<Action> action;
};
template <class Builder> void expectOneRowEach(std::span<const Case> cases, Builder build) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.check.name.toStdString() + " " + c.detail.value_or("-").toStdString());
        const auto rows = build(c.check);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0], (PrerequisiteRow{c.check.name, c.title, c.detail, c.check.ok, c.action, false}));
    }
}
} // namespace

TEST(PrerequisiteRows, WhatMakesRowsAndInWhichOrder) {
    auto unrequired = check("ffmpeg", false);
    unrequired.required = false;
    EXPECT_TRUE(rowsOf({}).isEmpty());
    EXPECT_TRUE(rowsOf({unrequired, check("mystery", false), check("config", true)}).isEmpty());

    auto nemo = check("nemo-speech", false);
    nemo.downloadable = true;
    auto secondWhisper = check("whisper-cli", true);
    const auto rows =
        rowsOf({check("summary-model", false), check("ffprobe", true), nemo, check("whisper-cli", false),
                secondWhisper, model("a.bin", true), check("config", false), check("config", true)});
    QStringList ids;
    for (const auto& row : rows)
        ids << row.id;
    EXPECT_EQ(ids, (QStringList{"whisper-cli", "ffprobe", "models", "summary-model", "config"}));
    EXPECT_FALSE(rows[0].ok); // the first whisper-cli check wins
    EXPECT_EQ(rows[2].title, "Model and engine");
    EXPECT_EQ(rows[4].title, "Settings file");
    EXPECT_EQ(rows[4].detail, "Not ready");
}

TEST(PrerequisiteRows, BinaryRows) {
    auto moved = check("ffmpeg", false, "invalid-override");
    moved.path = "/opt/ffmpeg";
    const Case cases[] = {
        {check("whisper-cli", true), "Transcription engine", std::nullopt, std::nullopt},
        {moved, "Audio conversion: ffmpeg", "ffmpeg is not at the configured path: /opt/ffmpeg",
         Action::chooseEngine("ffmpeg")},
        {check("whisper-cli", false, "invalid-override"), "Transcription engine",
         "whisper-cli is not at the configured path: ", Action::chooseEngine("whisper-cli")},
        {check("nemo-speech", false), "Transcription engine",
         "Parakeet is not available for this computer. Choose a Whisper model.", std::nullopt},
        {check("ffprobe", false), "Audio conversion: ffprobe",
         "Not installed. Corvane uses the installed copy of ffprobe until an engine ships inside the app.",
         Action::copyCommand("sudo apt install ffmpeg")},
    };
    expectOneRowEach(cases, [](const PrerequisiteCheck& c) { return rowsOf({c}); });
    EXPECT_TRUE(Prerequisites::installCommand("whisper-cli").contains("whisper.cpp"));
    EXPECT_EQ(Prerequisites::installCommand("nemo-speech"), "sudo apt install ffmpeg");
    EXPECT_EQ(Prerequisites::configKey("whisper-cli"), "whisperCli");
    EXPECT_EQ(Prerequisites::configKey("ffprobe"), "ffprobe");
}

TEST(PrerequisiteRows, ModelsRow) {
    auto corrupt = model("b.gguf", false);
    corrupt.reason = "corrupt";
    auto engine = check("nemo-speech", false);
    engine.downloadable = true;
    struct Case {
        const char* what;
        QList<PrerequisiteCheck> checks;
        bool downloading, paused;
        std::optional<SetupFailure> failure;
        const char* title;
        std::optional<QString> detail;
        std::optional<Action> action;
        bool progress;
    };
    const SetupFailure noSpace{SetupFailure::Kind::noSpace, "Not enough space"};
    const SetupFailure offline{SetupFailure::Kind::offline, "You're offline"};
    const Case cases[] = {
        {"all ok while downloading", {model("a.bin", true)}, true, false, {}, "Models", {}, {}, false},
        {"no sizes",
         {model("a.bin", false)},
         false,
         false,
         {},
         "Models",
         "Not downloaded yet",
         Action::of(Kind::download),
         false},
        {"sizes of missing models only",
         {model("a.bin", false, 1e9), model("b.bin", false, 5e8), model("c.bin", true, 7e9)},
         false,
         false,
         {},
         "Models",
         "Not downloaded yet (1500000000 B)",
         Action::of(Kind::download),
         false},
        {"downloadable engine joins",
         {engine, model("a.bin", true)},
         false,
         false,
         {},
         "Model and engine",
         "Not downloaded yet",
         Action::of(Kind::download),
         false},
        {"corrupt",
         {model("a.bin", false), corrupt},
         false,
         false,
         {},
         "Models",
         "A model file is damaged and needs to be downloaded again",
         Action::of(Kind::download),
         false},
        {"downloading wins over paused",
         {model("a.bin", false)},
         true,
         true,
         noSpace,
         "Models",
         "Downloading…",
         Action::of(Kind::pause),
         true},
        {"paused wins over a failure",
         {model("a.bin", false)},
         false,
         true,
         noSpace,
         "Models",
         "Paused",
         Action::of(Kind::resume),
         true},
        {"no space",
         {model("a.bin", false)},
         false,
         false,
         noSpace,
         "Models",
         "Not enough space",
         Action::of(Kind::openStorage),
         false},
        {"other failure",
         {model("a.bin", false)},
         false,
         false,
         offline,
         "Models",
         "You're offline",
         Action::of(Kind::tryAgain),
         false},
        {"a sum too large to count",
         {model("a.bin", false, 1e300), model("b.bin", false, 1e300)},
         false,
         false,
         {},
         "Models",
         "Not downloaded yet",
         Action::of(Kind::download),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto rows = rowsOf(c.checks, c.downloading, c.paused, c.failure);
        ASSERT_EQ(rows.size(), 1);
        const bool ok = !c.action.has_value();
        EXPECT_EQ(rows[0], (PrerequisiteRow{"models", c.title, c.detail, ok, c.action, c.progress}));
    }
}

TEST(PrerequisiteRows, SummaryRows) {
    auto loggedIn = check("claude-login", true);
    loggedIn.account = "ada@example.test";
    auto server = check("summary-server", false);
    server.path = "http://localhost:11434/v1";
    const Case cases[] = {
        {check("claude", true), "Claude Code", {}, {}},
        {check("claude", false), "Claude Code", "Not installed", Action::of(Kind::installClaude)},
        {check("claude", false, "invalid-override"), "Claude Code",
         "claude is not at the configured path: ", Action::of(Kind::installClaude)},
        {check("claude-login", true), "Claude login", {}, {}},
        {loggedIn, "Claude login", "Logged in as ada@example.test", {}},
        {check("claude-login", false, "not-logged-in"), "Claude login", "Not logged in",
         Action::of(Kind::logIn)},
        {check("claude-login", false), "Claude login", "Couldn't check the Claude login", {}},
        {check("codex", false, "invalid-override"), "Codex", "codex is not at the configured path: ", {}},
        {check("codex", false), "Codex", "Not installed",
         Action::copyCommand("npm install -g @openai/codex")},
        {check("codex-login", false, "not-logged-in"), "Codex login", "Not logged in",
         Action::of(Kind::logInToCodex)},
        {check("codex-login", false), "Codex login", "Couldn't check the Codex login", {}},
        {check("summary-api-key", false), "API key", "Add your API key in Settings > Summary.", {}},
        {check("anthropic-api-key", true), "API key", {}, {}},
        {check("summary-model", false), "Model", "Choose a model in Settings > Summary.", {}},
        {server,
         "Server on this computer",
         "Nothing answered at http://localhost:11434/v1. Start the server and check again.",
         {}},
    };
    expectOneRowEach(cases, [](const PrerequisiteCheck& c) { return Prerequisites::summaryRows({c}); });
    // The order is fixed, whatever the order of the checks.
    const auto rows = Prerequisites::summaryRows(
        {check("summary-model", true), check("codex", true), check("claude", true)});
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].id, "claude");
    EXPECT_EQ(rows[1].id, "codex");
    EXPECT_EQ(rowWithId(rows, "summary-model")->title, "Model");
}

TEST(PrerequisiteRows, SetupFailureFromEvent) {
    struct Case {
        const char* json;
        SetupFailure expected;
    };
    const Case cases[] = {
        {R"({"event":"error","kind":"no-space","message":"Disk full"})",
         {SetupFailure::Kind::noSpace, "Disk full"}},
        {R"({"event":"error","kind":"corrupted","message":"Bad"})", {SetupFailure::Kind::corrupted, "Bad"}},
        {R"({"event":"error","kind":"weird","message":"Hm"})", {SetupFailure::Kind::other, "Hm"}},
        {R"({"event":"error","kind":3,"message":7})", {SetupFailure::Kind::other, "Setup could not finish."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(SetupFailure::fromEvent(QJsonDocument::fromJson(c.json).object()), c.expected);
    }
    EXPECT_EQ(Action::of(Kind::logInToCodex).label(), "Log In to Codex…");
    EXPECT_EQ(Action::copyCommand("x").label(), "Copy Command");
}
