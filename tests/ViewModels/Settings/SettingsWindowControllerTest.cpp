// The settings window's frame over a real settings model and a temporary config.json.
#include "SettingsFixtures.h"
#include "TestSupport.h"

#include "Support/Config/ConfigWriteStatus.h"
#include "Support/Foundation/L10n.h"
#include "UI/ViewModels/Settings/SettingsState.h"
#include "UI/ViewModels/Settings/SettingsWindowController.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace corvane;
using Draft = SettingsState::Draft;

namespace {
QJsonObject configOnDisk() {
    return QJsonDocument::fromJson(test::readFile(test::configPath())).object();
}

void settle(SettingsState& state) {
    ASSERT_TRUE(test::processEventsUntil([&] { return state.writesInFlight() == 0; }));
}

// Counts what the window asks of the rest of the application.
struct Calls {
    int reloads = 0, forcedRefreshes = 0, refreshes = 0, recoveries = 0, downloads = 0;
    std::optional<QString> configError;

    SettingsWindowController::Services services() {
        return {[this] { ++reloads; }, [this](bool force) { ++(force ? forcedRefreshes : refreshes); },
                [this] { ++recoveries; }, [this] { ++downloads; }, [this] { return configError; }};
    }
};
} // namespace

TEST(SettingsWindowController, BannerTakesTheModelsErrorThenTheLastWriteThenTheConfiguration) {
    using C = SettingsWindowController;
    const std::optional<QString> none;
    EXPECT_EQ(C::bannerError(none, none, none), none);
    EXPECT_EQ(C::bannerError("own", "write", "config"), "own");
    EXPECT_EQ(C::bannerError(none, "write", "config"), "write");
    EXPECT_EQ(C::bannerError(none, none, "config"), "config");
    // Error texts are shown as they stand, never filled.
    EXPECT_EQ(C::shownError("bad %1 and %@ here"), "bad %1 and %@ here");
    EXPECT_EQ(C::shownError("Ollama on this Mac"), "Ollama on this computer");
}

TEST(SettingsWindowController, BannerFollowsAnInvalidFileAndItsRepair) {
    test::writeFile(test::configPath(), "{ not json");
    SettingsState state(test::configPath(), test::acceptEverything);
    Calls calls;
    SettingsWindowController window(state, &ConfigWriteStatus::shared(), calls.services());
    int banner = 0;
    QObject::connect(&window, &SettingsWindowController::bannerChanged, [&] { ++banner; });
    window.shown();
    ASSERT_TRUE(window.bannerError().has_value());

    test::writeFile(test::configPath(), R"({"ownerName": "Ana"})");
    state.configChanged();
    EXPECT_EQ(window.bannerError(), std::nullopt);
    EXPECT_GE(banner, 2);

    calls.configError = QStringLiteral("rejected by the tool");
    EXPECT_EQ(window.bannerError(), "rejected by the tool");
}

TEST(SettingsWindowController, ShowingInstallsTheHooksLoadsAndChecksOnce) {
    test::writeFile(test::configPath(), R"({"ownerName": "Ana"})");
    SettingsState state(test::configPath(), test::acceptEverything);
    Calls calls;
    SettingsWindowController window(state, &ConfigWriteStatus::shared(), calls.services());
    window.shown();
    EXPECT_EQ(calls.forcedRefreshes, 1);
    EXPECT_EQ(calls.reloads, 0);

    state.onSaved(false);
    EXPECT_EQ(calls.reloads, 1);
    EXPECT_EQ(calls.forcedRefreshes, 1);
    EXPECT_EQ(calls.recoveries, 0);
    state.onSaved(true);
    EXPECT_EQ(calls.reloads, 2);
    EXPECT_EQ(calls.forcedRefreshes, 2);
    EXPECT_EQ(calls.recoveries, 1);

    window.activated();
    EXPECT_EQ(calls.refreshes, 1);
    EXPECT_EQ(calls.forcedRefreshes, 2);

    // Choosing a model reaches the download through the model's hook.
    state.setTranscriptionModel("parakeet-tdt-0.6b-v3.q8_0.gguf");
    settle(state);
    EXPECT_EQ(calls.downloads, 1);
    EXPECT_EQ(configOnDisk().value("transcription").toObject().value("local").toObject().value("model"),
              "parakeet-tdt-0.6b-v3.q8_0.gguf");
}

TEST(SettingsWindowController, FocusCommitsTheFieldLeftAndClosingCommitsTheRest) {
    test::writeFile(test::configPath(), R"({"ownerName": "Ana", "vocabulary": []})");
    SettingsState state(test::configPath(), test::acceptEverything);
    Calls calls;
    SettingsWindowController window(state, &ConfigWriteStatus::shared(), calls.services());
    window.shown();

    state.setDraft(Draft::ownerName, "  Bea ");
    state.setDraft(Draft::vocabulary, "Corvane, Tavlo");
    window.focusChanged(Draft::ownerName, Draft::vocabulary);
    settle(state);
    EXPECT_EQ(configOnDisk().value("ownerName"), "Bea");
    EXPECT_EQ(configOnDisk().value("vocabulary").toArray().size(), 0)
        << "the field gaining focus is not committed";

    window.focusChanged(std::nullopt, Draft::ownerName);
    settle(state);
    EXPECT_EQ(calls.reloads, 1) << "no field had focus: nothing written";

    window.closed();
    settle(state);
    EXPECT_EQ(configOnDisk().value("vocabulary").toArray(), (QJsonArray{"Corvane", "Tavlo"}));

    // Opening and closing untouched writes nothing.
    const QByteArray before = test::readFile(test::configPath());
    const QDateTime modified = QFileInfo(test::configPath()).lastModified();
    const int reloads = calls.reloads;
    window.shown();
    window.closed();
    settle(state);
    EXPECT_EQ(test::readFile(test::configPath()), before);
    EXPECT_EQ(QFileInfo(test::configPath()).lastModified(), modified);
    EXPECT_EQ(calls.reloads, reloads);
}
