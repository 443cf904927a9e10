// The setup status list over a scripted setup service: which lines and rows it shows, the
// download progress and byte counts from the tool's numbers, and where each button leads.
#include "UI/ViewModels/Setup/PrerequisiteRowsModel.h"

#include "Support/Desktop/FileChooser.h"
#include "Support/Setup/Prerequisites.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace corvane;

namespace {

using Action = PrerequisiteRow::Action;
using Kind = PrerequisiteRow::Action::Kind;

PrerequisiteCheck check(const char* name, bool ok, std::optional<QString> path = std::nullopt) {
    PrerequisiteCheck c;
    c.name = QString::fromLatin1(name);
    c.ok = ok;
    c.path = std::move(path);
    return c;
}

// Answers with the next scripted path (empty optional: cancelled).
struct ScriptedChooser final : FileChooser {
    std::optional<QString> answer;
    std::vector<Request> requests;
    void choose(const Request& request, std::function<void(std::optional<QString>)> chosen) override {
        requests.push_back(request);
        chosen(answer);
    }
};

struct Fixture {
    PrerequisiteRowsModel::Snapshot state;
    std::vector<bool> refreshes;
    int downloads = 0, pauses = 0;
    std::vector<SetupService::LoginTool> logins;
    std::vector<std::optional<SetupFailure>> failures;
    std::vector<std::pair<QString, QString>> writes, copies;
    std::optional<QString> writeError;
    QList<QUrl> opened;
    std::vector<SettingsPane> panes;
    std::shared_ptr<ScriptedChooser> chooser = std::make_shared<ScriptedChooser>();
    bool qaMode = false;
    QStringList log;

    PrerequisiteRowsModel::Services services() {
        PrerequisiteRowsModel::Services s;
        s.read = [this] { return state; };
        s.refresh = [this](bool force) { refreshes.push_back(force); };
        s.download = [this] { ++downloads; };
        s.pause = [this] { ++pauses; };
        s.login = [this](SetupService::LoginTool tool) { logins.push_back(tool); };
        s.setFailure = [this](std::optional<SetupFailure> failure) { failures.push_back(failure); };
        s.writeBinary = [this](const QString& key, const QString& path,
                               std::function<void(std::optional<QString>)> done) {
            writes.emplace_back(key, path);
            done(writeError);
        };
        s.copy = [this](const QString& text, const QString& as) { copies.emplace_back(text, as); };
        s.openExternally = [this](const QUrl& url) {
            opened.append(url);
            return true;
        };
        s.openSettings = [this](SettingsPane pane) {
            panes.push_back(pane);
            return true;
        };
        s.chooser = chooser;
        s.qaMode = [this] { return qaMode; };
        s.log = [this](const QString& line) { log << line; };
        s.home = QStringLiteral("/home/ada/corvane");
        return s;
    }
};

QStringList ids(const QList<PrerequisiteRow>& rows) {
    QStringList result;
    for (const auto& row : rows)
        result << row.id;
    return result;
}

} // namespace

TEST(PrerequisiteRowsModel, TheCheckingLineShowsOnlyUntilChecksAreKnown) {
    Fixture f;
    PrerequisiteRowsModel model(f.services());
    f.state.checking = true;
    EXPECT_TRUE(model.showsCheckingLine());
    EXPECT_TRUE(model.rows().isEmpty());
    EXPECT_FALSE(model.checkAgainEnabled());
    EXPECT_FALSE(model.failureLine());

    // A re-check keeps the rows and shows no line; "Check Again" waits for it.
    f.state.checks = {check("whisper-cli", true), check("ffmpeg", false)};
    EXPECT_FALSE(model.showsCheckingLine());
    EXPECT_EQ(ids(model.rows()), (QStringList{"whisper-cli", "ffmpeg"}));
    EXPECT_FALSE(model.checkAgainEnabled());
    f.state.checking = false;
    EXPECT_TRUE(model.checkAgainEnabled());
    model.checkAgain();
    EXPECT_EQ(f.refreshes, std::vector<bool>{true});
}

TEST(PrerequisiteRowsModel, AFailureShowsOnceInTheModelsRowOrUnderTheRows) {
    Fixture f;
    PrerequisiteRowsModel model(f.services());
    f.state.failure = SetupFailure{SetupFailure::Kind::offline, QStringLiteral("The network is down.")};

    f.state.checks = {check("ggml-large-v3-turbo.bin", false)};
    EXPECT_FALSE(model.failureLine()) << "the failing models row shows it";
    ASSERT_EQ(model.rows().size(), 1);
    EXPECT_EQ(model.rows()[0].detail, "The network is down.");

    f.state.checks = {check("ggml-large-v3-turbo.bin", true)};
    EXPECT_EQ(model.failureLine(), "The network is down.");
    f.state.checks = {check("ffmpeg", true)};
    EXPECT_EQ(model.failureLine(), "The network is down.") << "no models row at all";

    model.showSetupLog();
    EXPECT_EQ(f.opened, QList<QUrl>{QUrl::fromLocalFile("/home/ada/corvane/logs/setup.log")});
}

TEST(PrerequisiteRowsModel, ProgressAndByteCountsSurviveAnyNumberTheToolPrints) {
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double bytes;
        qint64 count;
    } counts[] = {{0, 0},          {1500, 1500},   {-5, 0},   {nan, 0},
                  {1e30, largest}, {inf, largest}, {-inf, 0}, {9.2e18, qint64(9.2e18)}};
    for (const auto& c : counts) {
        EXPECT_EQ(PrerequisiteRowsModel::byteCount(c.bytes), c.count) << c.bytes;
        EXPECT_FALSE(PrerequisiteRowsModel::bytes(c.bytes).isEmpty());
    }

    using Progress = PrerequisiteRowsModel::Progress;
    const auto progress = [](double received, double total) {
        return PrerequisiteRowsModel::progress(
            ModelDownloadProgress{QStringLiteral("m.bin"), received, total});
    };
    const QString preparing = QStringLiteral("Preparing download…");
    EXPECT_EQ(progress(500, 0), (Progress{std::nullopt, preparing}));
    EXPECT_EQ(progress(500, -1), (Progress{std::nullopt, preparing}));
    EXPECT_EQ(progress(500, nan), (Progress{std::nullopt, preparing}));
    EXPECT_EQ(progress(500, inf), (Progress{std::nullopt, preparing}));
    EXPECT_EQ(progress(250'000, 1'000'000).fraction, 0.25);
    // More than the total: a full bar, both numbers as they are.
    const Progress over = progress(2'000'000, 1'000'000);
    EXPECT_EQ(over.fraction, 1.0);
    EXPECT_EQ(over.text, PrerequisiteRowsModel::bytes(2e6) + " of " + PrerequisiteRowsModel::bytes(1e6));
    EXPECT_EQ(progress(nan, 1e6).fraction, 0.0);
    EXPECT_EQ(progress(1e30, 1e30).fraction, 1.0);
}

TEST(PrerequisiteRowsModel, EachButtonReachesItsService) {
    Fixture f;
    PrerequisiteRowsModel model(f.services());
    model.perform(Action::copyCommand(QStringLiteral("sudo apt install ffmpeg")));
    model.perform(Action::of(Kind::pause));
    for (const Kind kind : {Kind::resume, Kind::tryAgain, Kind::download})
        model.perform(Action::of(kind));
    model.perform(Action::of(Kind::openStorage));
    model.perform(Action::of(Kind::installClaude));
    model.perform(Action::of(Kind::logIn));
    model.perform(Action::of(Kind::logInToCodex));

    EXPECT_EQ(f.copies,
              (std::vector<std::pair<QString, QString>>{{"sudo apt install ffmpeg", "the install command"}}));
    EXPECT_EQ(f.pauses, 1);
    EXPECT_EQ(f.downloads, 3);
    EXPECT_EQ(f.panes, std::vector<SettingsPane>{SettingsPane::storage});
    EXPECT_EQ(f.opened, QList<QUrl>{Prerequisites::claudeSetupPage()});
    EXPECT_EQ(f.logins, (std::vector<SetupService::LoginTool>{SetupService::LoginTool::claude,
                                                              SetupService::LoginTool::codex}));
    EXPECT_TRUE(f.refreshes.empty());
    EXPECT_EQ(PrerequisiteRowsModel::buttonTitle(Action::of(Kind::logInToCodex)), "Log In to Codex…");
}

TEST(PrerequisiteRowsModel, AChosenEngineIsWrittenUnderItsKeyAndRefreshes) {
    struct Case {
        const char* binary;
        std::optional<QString> answer;
        std::optional<QString> writeError;
        std::vector<std::pair<QString, QString>> writes;
        std::vector<bool> refreshes;
        bool failed;
    };
    const Case cases[] = {
        {"whisper-cli", "/opt/w/whisper-cli", {}, {{"whisperCli", "/opt/w/whisper-cli"}}, {true}, false},
        {"nemo-speech", "/opt/n/nemo-speech", {}, {{"nemoSpeech", "/opt/n/nemo-speech"}}, {true}, false},
        {"foo-bin", "/usr/bin/foo-bin", {}, {{"foo-bin", "/usr/bin/foo-bin"}}, {true}, false},
        {"whisper-cli", std::nullopt, {}, {}, {}, false},
        {"whisper-cli",
         "/opt/w/whisper-cli",
         "config.json is read-only",
         {{"whisperCli", "/opt/w/whisper-cli"}},
         {},
         true},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.state.checks = {check("whisper-cli", false, "/opt/w/old/whisper-cli")};
        f.chooser->answer = c.answer;
        f.writeError = c.writeError;
        PrerequisiteRowsModel model(f.services());
        model.perform(Action::chooseEngine(QString::fromLatin1(c.binary)));
        ASSERT_EQ(f.chooser->requests.size(), 1u) << c.binary;
        EXPECT_EQ(f.chooser->requests[0].message,
                  QStringLiteral("Choose the %1 executable").arg(QString::fromLatin1(c.binary)));
        EXPECT_EQ(f.chooser->requests[0].startFolder, c.binary == std::string_view("whisper-cli")
                                                          ? std::optional<QString>("/opt/w/old")
                                                          : std::nullopt);
        EXPECT_EQ(f.writes, c.writes) << c.binary;
        EXPECT_EQ(f.refreshes, c.refreshes) << c.binary;
        if (c.failed) {
            ASSERT_EQ(f.failures.size(), 1u);
            EXPECT_EQ(f.failures[0], (SetupFailure{SetupFailure::Kind::other, "config.json is read-only"}));
        } else {
            EXPECT_TRUE(f.failures.empty());
        }
    }
}

TEST(PrerequisiteRowsModel, InQAModeTheEngineChooserStaysClosedAndSaysWhy) {
    Fixture f;
    f.qaMode = true;
    f.chooser->answer = QStringLiteral("/opt/w/whisper-cli");
    PrerequisiteRowsModel model(f.services());
    model.chooseEngine(QStringLiteral("whisper-cli"));
    EXPECT_TRUE(f.chooser->requests.empty());
    EXPECT_TRUE(f.writes.empty());
    EXPECT_EQ(f.log,
              QStringList{"qa mode: refused to open the file chooser for whisper-cli, because it would "
                          "come to the front and take the owner's focus"});
}

TEST(PrerequisiteRowsModel, TheSummaryRowsLeaveOutWhatTheTabShowsAsFields) {
    Fixture f;
    f.state.checking = true;
    f.state.failure = SetupFailure{SetupFailure::Kind::other, QStringLiteral("boom")};
    f.state.checks = {check("whisper-cli", false), check("claude", true), check("claude-login", false),
                      check("anthropic-api-key", false), check("summary-model", false)};
    PrerequisiteRowsModel model(f.services(), PrerequisiteRowsModel::Selection::summary);
    EXPECT_EQ(ids(model.rows()), (QStringList{"claude", "claude-login"}));
    EXPECT_FALSE(model.showsCheckingLine());
    EXPECT_FALSE(model.failureLine());
    EXPECT_FALSE(model.showsCheckAgain());
}
