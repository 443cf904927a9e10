#include "AppModelHarness.h"

#include "Support/Config/ConfigNotifications.h"

#include <QThreadPool>

#include <atomic>
#include <mutex>

using namespace corvane;
using namespace corvane::test;

namespace {
class ConfigReload : public AppModelHarness {
protected:
    // Validations of content holding `marker` wait until `slow` is unlocked.
    void holdValidationsOf(const char* marker) {
        slow.lock();
        validationDelay = [this, marker](const QByteArray& bytes) {
            if (bytes.contains(marker)) {
                slowStarted = true;
                std::lock_guard wait(slow);
            }
        };
    }
    std::mutex slow;
    std::atomic<bool> slowStarted = false;
};
} // namespace

TEST_F(ConfigReload, ANewerEditWinsOverASlowValidation) {
    startValidated();
    holdValidationsOf("First");
    writeFile(home() + "/config.json", R"({"ownerName": "First"})");
    model->reloadConfig();
    ASSERT_TRUE(processEventsUntil([&] { return slowStarted.load(); }));
    writeFile(home() + "/config.json", R"({"ownerName": "Second"})");
    model->reloadConfig();
    ASSERT_TRUE(processEventsUntil([&] { return model->readingConfig().ownerName == "Second"; }));
    slow.unlock();
    // The slow validation has ended and its result, posted back, has been taken (and dropped).
    QThreadPool::globalInstance()->waitForDone();
    settle();
    EXPECT_EQ(model->readingConfig().ownerName, "Second") << "the older result is dropped";
}

TEST_F(ConfigReload, AResultForBytesTheFileNoLongerHoldsStartsAnotherReload) {
    startValidated();
    holdValidationsOf("First");
    writeFile(home() + "/config.json", R"({"ownerName": "First"})");
    model->reloadConfig();
    ASSERT_TRUE(processEventsUntil([&] { return slowStarted.load(); }));
    // Written behind the model's back; only the check of the result can notice.
    writeFile(home() + "/config.json", R"({"ownerName": "Third"})");
    slow.unlock();
    ASSERT_TRUE(processEventsUntil([&] { return model->readingConfig().ownerName == "Third"; }));
}

TEST_F(ConfigReload, ARejectedFileKeepsTheLastGoodConfigurationAndClosesTheGate) {
    startValidated();
    {
        std::lock_guard lock(configMutex);
        configRejection = "detection.watchedApps must be a list";
    }
    writeFile(home() + "/config.json", R"({"detection": 3})");
    model->reloadConfig();
    ASSERT_TRUE(processEventsUntil([&] { return model->configError().has_value(); }));
    EXPECT_EQ(model->configError(), "detection.watchedApps must be a list");
    EXPECT_EQ(model->watchedApps(), (QList<WatchedApp>{zoom, slackApp}));
    auto failures = logLines("configuration validation failed");
    failures.removeDuplicates(); // the watcher may judge the same file once more
    EXPECT_EQ(failures,
              QStringList{"ERROR configuration validation failed: detection.watchedApps must be a list"});
    EXPECT_TRUE(readFile(home() + "/logs/setup.log")
                    .contains("Configuration validation failed: detection.watchedApps must be a list\n"));
    model->startRecording(std::nullopt, "Manual", "the menu");
    EXPECT_FALSE(model->recording());
    EXPECT_EQ(logLines("not recording from"),
              QStringList{"INFO not recording from the menu: the settings could not be read"});

    {
        std::lock_guard lock(configMutex);
        configRejection.reset();
        config.detection.watchedApps = {WatchedApp{"Zoom", zoom.bundlePrefix, false, false}};
    }
    writeFile(home() + "/config.json", R"({"detection": {}})");
    model->reloadConfig();
    ASSERT_TRUE(processEventsUntil([&] { return !model->configError(); }));
    // The watcher may adopt the same file once more; with no enabled app the line ends after the colon.
    const auto watching = logLines("watching:");
    EXPECT_EQ(watching.first(), "INFO watching: Zoom, Slack");
    EXPECT_EQ(watching.last(), "INFO watching: ");
}

TEST_F(ConfigReload, AFailingValidationToolAndAMissingToolHaveTheirOwnWords) {
    writeFile(home() + "/config.json", "{}");
    AppModel::Services services;
    services.audio = &audio;
    services.clock = &clock;
    services.timers = &clock;
    services.preferences = &preferences;
    // The tool printed something that is no reply.
    services.validate = [](const QByteArray&,
                           const QString&) -> std::expected<ValidatedConfig, CorvaneConfig::Error> {
        return std::unexpected(
            CorvaneConfig::SystemError{CorvaneConfig::SystemError::Kind::json, "not json"});
    };
    model = std::make_unique<AppModel>(std::move(services));
    model->reloadConfig();
    ASSERT_TRUE(processEventsUntil([&] { return model->configError().has_value(); }));
    EXPECT_EQ(model->configError(), "The settings could not be validated. Open the setup log for details.");
    EXPECT_FALSE(model->configurationValidated());

    qunsetenv("CORVANE_CLI");
    model->reloadConfig();
    EXPECT_EQ(model->configError(),
              "The Corvane command line tool is missing from the app bundle. Reinstall Corvane.");
}

TEST_F(ConfigReload, AnEditedFileIsReloadedAndAnnounced) {
    startValidated();
    int announced = 0;
    QObject::connect(&ConfigNotifications::shared(), &ConfigNotifications::configChanged,
                     [&] { ++announced; });
    writeFile(home() + "/config.json", R"({"ownerName": "Edited"})");
    ASSERT_TRUE(processEventsUntil([&] { return model->readingConfig().ownerName == "Edited"; }));
    EXPECT_GE(announced, 1);
}
