#include "SettingsFixtures.h"
#include "TestSupport.h"

#include "Support/Foundation/CorvanePaths.h"
#include "Support/Foundation/Log.h"
#include "UI/ViewModels/Settings/SettingsState.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace corvane;
using Draft = SettingsState::Draft;

namespace {
using test::configPath;
void writeConfig(const QByteArray& json) {
    test::writeFile(configPath(), json);
}

QJsonObject configOnDisk() {
    return QJsonDocument::fromJson(test::readFile(configPath())).object();
}

QJsonValue at(const QJsonObject& document, const QStringList& path) {
    QJsonValue value = document;
    for (const auto& key : path)
        value = value.toObject().value(key);
    return value;
}

void settle(SettingsState& settings) {
    ASSERT_TRUE(test::processEventsUntil([&] { return settings.writesInFlight() == 0; }));
}

const WatchedApp slack{"Slack", "com.tinyspeck.slackmacgap", true, false};
const WatchedApp zoom{"Zoom", "us.zoom.xos", true, false};

class FakeChooser : public AppChooser {
public:
    std::optional<DesktopApp> answer;
    void choose(std::function<void(std::optional<DesktopApp>)> chosen) override { chosen(answer); }
};
} // namespace

TEST(SettingsState, MissingOrEmptyConfigLoadsTheDefaults) {
    test::writeFile(test::home() + "/models/a.bin", "");
    for (const char* contents :
         {static_cast<const char*>(nullptr), "{}", "{\"transcription\": 3, \"summary\": []}"}) {
        SCOPED_TRACE(contents ? contents : "no file");
        QFile::remove(configPath());
        if (contents)
            writeConfig(contents);
        SettingsState settings(configPath(), test::acceptEverything);
        EXPECT_EQ(settings.onDisk(), SettingsState::TextFields{});
        EXPECT_EQ(settings.ownerName(), "Me");
        EXPECT_EQ(settings.vocabulary(), "");
        EXPECT_EQ(settings.serverURL(), "http://localhost:8080");
        EXPECT_EQ(settings.summaryModel(), "");
        EXPECT_EQ(settings.summaryServerURL(), SummaryServices::openAIBaseURL());
        EXPECT_EQ(settings.summaryBackend(), "claude-cli");
        EXPECT_EQ(settings.summaryKeyVariable(), std::nullopt);
        EXPECT_FALSE(settings.hasSummaryKey());
        EXPECT_EQ(settings.language(), "auto");
        EXPECT_EQ(settings.transcriptionBackend(), "local");
        EXPECT_EQ(settings.transcriptionModel(), "ggml-large-v3-turbo-q5_0.bin");
        EXPECT_EQ(settings.watchedApps(), QList<WatchedApp>{slack});
        EXPECT_EQ(settings.promptTimeout(), 30);
        EXPECT_EQ(settings.models(),
                  (QStringList{"ggml-large-v3-turbo-q5_0.bin", "parakeet-tdt-0.6b-v3.q8_0.gguf", "a.bin"}));
        EXPECT_EQ(settings.error(), std::nullopt);
        EXPECT_EQ(settings.storageSize(), "Calculating…");
    }
}

TEST(SettingsState, LoadReadsValuesAndTreatsOtherTypesAsAbsent) {
    writeConfig(R"({"ownerName": 7, "vocabulary": ["Corvane", 3], "language": "de",
        "transcription": {"backend": "server", "server": {"url": "https://asr.example.test"},
                          "local": {"model": "mine.bin"}},
        "summary": {"backend": "openai-compatible", "baseUrl": "http://localhost:11434/v1/", "model": "llama3",
                    "apiKeyEnv": ""},
        "detection": {"watchedApps": [{"name": "Zoom", "bundlePrefix": "us.zoom.xos"}], "promptTimeoutSeconds": 45}})");
    SettingsState settings(configPath(), test::acceptEverything);
    EXPECT_EQ(settings.ownerName(), "Me");
    EXPECT_EQ(settings.vocabulary(), "");
    EXPECT_EQ(settings.language(), "de");
    EXPECT_EQ(settings.transcriptionBackend(), "server");
    EXPECT_EQ(settings.serverURL(), "https://asr.example.test");
    EXPECT_EQ(settings.transcriptionModel(), "mine.bin");
    EXPECT_EQ(settings.models().last(), "mine.bin");
    EXPECT_EQ(settings.summaryModel(), "llama3");
    EXPECT_EQ(settings.currentSummaryService(), SummaryService::ollama);
    EXPECT_EQ(settings.summaryKeyVariable(), QString("")); // an empty text is still a text
    EXPECT_EQ(settings.watchedApps(), QList<WatchedApp>{zoom});
    EXPECT_EQ(settings.promptTimeout(), 45);
    EXPECT_EQ(settings.promptTimeoutChoices(), (QList<double>{15, 30, 45, 60}));

    writeConfig(R"({"summary": {"backend": "anthropic-api"}, "detection": {"watchedApps": [{"name": 1}]}})");
    settings.load();
    EXPECT_EQ(settings.summaryKeyVariable(), QString("ANTHROPIC_API_KEY"));
    EXPECT_EQ(settings.watchedApps(), QList<WatchedApp>{slack});
    EXPECT_EQ(settings.error(), std::nullopt);
    Log::waitUntilWritten();
    EXPECT_TRUE(QString::fromUtf8(test::readFile(test::home() + "/logs/app.log"))
                    .contains("ERROR config.json could not be read, using defaults: "));
}

TEST(SettingsState, AFileThatIsNoObjectLeavesEveryField) {
    writeConfig(R"({"ownerName": "Ada", "language": "fr"})");
    SettingsState settings(configPath(), test::acceptEverything);
    settings.setDraft(Draft::vocabulary, "typed");
    struct Case {
        QByteArray contents;
        std::optional<QString> error; // absent: any parse error
    };
    const Case cases[] = {
        {"[1, 2]", QString("config.json must contain a JSON object.")}, {"not json", {}}, {"", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contents.toStdString());
        writeConfig(c.contents);
        settings.load();
        ASSERT_TRUE(settings.error().has_value());
        if (c.error) {
            EXPECT_EQ(*settings.error(), *c.error);
        }
        EXPECT_EQ(settings.ownerName(), "Ada");
        EXPECT_EQ(settings.language(), "fr");
        EXPECT_EQ(settings.vocabulary(), "typed");
    }
}

TEST(SettingsState, DraftsSurviveLoadsUntilCommitted) {
    writeConfig(R"({"ownerName": "Ada"})");
    SettingsState settings(configPath(), test::acceptEverything);
    settings.setDraft(Draft::summaryModel, "draft-model");
    settings.setLanguage("de");
    settle(settings);
    EXPECT_EQ(settings.summaryModel(), "draft-model");
    EXPECT_EQ(at(configOnDisk(), {"language"}), "de");

    settings.setDraft(Draft::ownerName, "  Grace  ");
    settings.commit(Draft::ownerName);
    EXPECT_EQ(settings.ownerName(), "Grace");
    settle(settings);
    EXPECT_EQ(at(configOnDisk(), {"ownerName"}), "Grace");
    // Someone else changes the file: a committed draft follows it, the uncommitted one stays.
    writeConfig(R"({"ownerName": "Linus", "summary": {"model": "other"}})");
    settings.configChanged();
    EXPECT_EQ(settings.ownerName(), "Linus");
    EXPECT_EQ(settings.summaryModel(), "draft-model");

    settings.setDraft(Draft::ownerName, "   ");
    settings.commit(Draft::ownerName);
    EXPECT_EQ(settings.writesInFlight(), 0);
    EXPECT_EQ(settings.ownerName(), "   ");
    settings.commit(std::nullopt);
    EXPECT_EQ(settings.writesInFlight(), 0);
}

TEST(SettingsState, VocabularyIsSplitAndShownJoined) {
    SettingsState settings(configPath(), test::acceptEverything);
    settings.setDraft(Draft::vocabulary, "Corvane, ,Tavlo,,  PipeWire ");
    settings.commit(Draft::vocabulary);
    EXPECT_EQ(settings.vocabulary(), "Corvane, ,Tavlo,,  PipeWire "); // as typed until the reload
    settle(settings);
    EXPECT_EQ(at(configOnDisk(), {"vocabulary"}), QJsonArray({"Corvane", "Tavlo", "PipeWire"}));
    EXPECT_EQ(settings.vocabulary(), "Corvane, Tavlo, PipeWire");
    settings.commit(Draft::vocabulary);
    EXPECT_EQ(settings.writesInFlight(), 0);
}

TEST(SettingsState, ServerAddressesAreChecked) {
    const QString https = "The server address must be an HTTPS URL with a host.";
    const QString either =
        "The server address must be an HTTP or HTTPS URL with a host, such as http://localhost:8080/v1.";
    struct Case {
        Draft draft;
        const char* typed;
        std::optional<QString> refusal;
    };
    const Case cases[] = {
        {Draft::serverURL, "http://asr.example.test", https},
        {Draft::serverURL, "https://", https},
        {Draft::serverURL, "HTTPS://asr.example.test", https},
        {Draft::serverURL, "ftp://asr.example.test", https},
        {Draft::serverURL, " https://asr.example.test/v1 ", {}},
        {Draft::summaryServerURL, "http://localhost:9000/v1", {}},
        {Draft::summaryServerURL, "https://llm.example.test", {}},
        {Draft::summaryServerURL, "ws://llm.example.test", either},
        {Draft::summaryServerURL, "Http://llm.example.test", either},
        {Draft::summaryServerURL, "localhost:8080", either},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QFile::remove(configPath());
        SettingsState settings(configPath(), test::acceptEverything);
        const auto before = settings.onDisk();
        settings.setDraft(c.draft, c.typed);
        settings.commit(c.draft);
        if (c.refusal) {
            EXPECT_EQ(settings.error(), c.refusal);
            EXPECT_EQ(settings.writesInFlight(), 0);
            EXPECT_EQ(settings.onDisk(), before);
        } else {
            EXPECT_EQ(settings.writesInFlight(), 1);
            EXPECT_EQ(settings.draft(c.draft), QString(c.typed).trimmed());
            settle(settings);
            EXPECT_EQ(settings.error(), std::nullopt);
        }
    }
}

TEST(SettingsState, AnEmptySummaryModelRemovesTheKey) {
    writeConfig(R"({"summary": {"model": "old", "backend": "anthropic-api"}})");
    SettingsState settings(configPath(), test::acceptEverything);
    std::vector<bool> saved;
    settings.onSaved = [&](bool changesProcessing) { saved.push_back(changesProcessing); };
    settings.setDraft(Draft::summaryModel, "  ");
    settings.commit(Draft::summaryModel);
    settle(settings);
    EXPECT_EQ(configOnDisk(),
              QJsonDocument::fromJson(R"({"summary": {"backend": "anthropic-api"}})").object());
    EXPECT_EQ(saved, std::vector<bool>{true});
}

TEST(SettingsState, WritesInFlightAndTheLoadAfterTheLast) {
    writeConfig(R"({"ownerName": "Ada"})");
    auto calls = std::make_shared<std::atomic<int>>(0);
    // The first candidate is refused, the others accepted.
    SettingsState settings(configPath(), [calls](const QByteArray&) -> CorvaneConfig::Result {
        if (calls->fetch_add(1) == 0)
            return std::unexpected(CorvaneConfig::WriteError::rejected("no"));
        return {};
    });
    std::vector<bool> saved;
    int transcriptionChosen = 0;
    settings.onSaved = [&](bool changesProcessing) { saved.push_back(changesProcessing); };
    settings.onTranscriptionChosen = [&] { ++transcriptionChosen; };
    std::vector<int> inFlight;
    QObject::connect(&settings, &SettingsState::changed, [&] {
        if (inFlight.empty() || inFlight.back() != settings.writesInFlight())
            inFlight.push_back(settings.writesInFlight());
    });
    // Someone else changes the file; its notice comes while writes are in flight and loads nothing.
    writeConfig(R"({"ownerName": "Linus"})");
    settings.setPromptTimeout(45);
    settings.setTranscriptionModel("mine.bin");
    settings.configChanged();
    EXPECT_EQ(settings.ownerName(), "Ada");
    settle(settings);
    EXPECT_EQ(inFlight, (std::vector<int>{0, 1, 2, 1, 0}));
    EXPECT_EQ(settings.ownerName(), "Linus");
    EXPECT_EQ(settings.error(), std::nullopt); // the failure was not the last write
    EXPECT_EQ(saved, std::vector<bool>{true});
    EXPECT_EQ(transcriptionChosen, 1);
    EXPECT_EQ(settings.transcriptionModel(), "mine.bin");
    EXPECT_EQ(settings.promptTimeout(), 30); // the refused write is undone by the reload

    // A refused last write shows its error after the reload.
    settings.setLanguage("de");
    settle(settings);
    EXPECT_EQ(settings.language(), "de");
    *calls = 0;
    settings.setLanguage("fr");
    settle(settings);
    EXPECT_EQ(settings.language(), "de");
    EXPECT_EQ(settings.error(), QString("This change was not saved: no"));
}

TEST(SettingsState, PromptTimeoutChoices) {
    SettingsState settings(configPath(), test::acceptEverything);
    EXPECT_EQ(settings.promptTimeoutChoices(), (QList<double>{15, 30, 60}));
    settings.setPromptTimeout(45);
    EXPECT_EQ(settings.promptTimeoutChoices(), (QList<double>{15, 30, 45, 60}));
    settle(settings);
    EXPECT_EQ(at(configOnDisk(), {"detection", "promptTimeoutSeconds"}), 45);
    settings.setPromptTimeout(45);
    EXPECT_EQ(settings.writesInFlight(), 0);
}

TEST(SettingsState, WatchedAppEdits) {
    SettingsState settings(configPath(), test::acceptEverything);
    // Not listed: nothing at all.
    settings.setEnabled(false, zoom);
    EXPECT_EQ(settings.writesInFlight(), 0);
    // A file without a list is seeded with what the window showed.
    settings.remove(zoom);
    settle(settings);
    EXPECT_EQ(at(configOnDisk(), {"detection", "watchedApps"}), QJsonArray({slack.toJson()}));

    settings.add(zoom);
    settings.add(WatchedApp{"Zoom again", zoom.bundlePrefix, true, false});
    settings.setAutoRecord(true, zoom);
    settle(settings);
    EXPECT_EQ(settings.watchedApps(),
              (QList<WatchedApp>{slack, WatchedApp{"Zoom", zoom.bundlePrefix, true, true}}));
    EXPECT_EQ(at(configOnDisk(), {"detection", "watchedApps"}).toArray().size(), 2);

    settings.remove(slack);
    settle(settings);
    EXPECT_EQ(settings.watchedApps().size(), 1);
    const QByteArray before = test::readFile(configPath());
    settings.remove(slack);
    settle(settings);
    EXPECT_EQ(test::readFile(configPath()), before);

    // The window shows an app that the file has lost: the write fails with the unknown-app text.
    writeConfig(R"({"detection": {"watchedApps": []}})");
    settings.setEnabled(false, zoom);
    settle(settings);
    EXPECT_EQ(settings.error(), QString("us.zoom.xos is not in the watched apps list."));
    EXPECT_TRUE(settings.watchedApps().isEmpty());
}

TEST(SettingsState, AddAppTakesTheChosenApplication) {
    SettingsState settings(configPath(), test::acceptEverything);
    auto chooser = std::make_shared<FakeChooser>();
    settings.setAppChooser(chooser);
    settings.addApp(); // cancelled
    chooser->answer = DesktopApp{"Broken", "", "", ""};
    settings.addApp();
    EXPECT_EQ(settings.writesInFlight(), 0);
    chooser->answer = DesktopApp{"Discord", "com.discordapp.Discord", "discord", "/x.desktop"};
    settings.addApp();
    settle(settings);
    EXPECT_EQ(settings.watchedApps().last(), (WatchedApp{"Discord", "com.discordapp.Discord", true, false}));
}

TEST(SettingsState, StorageIsMeasured) {
    test::writeFile(test::home() + "/calls/a/mic.caf", QByteArray(100'000, 'x'));
    SettingsState settings(configPath(), test::acceptEverything);
    settings.measureStorage();
    ASSERT_TRUE(test::processEventsUntil([&] { return settings.storageSize() != "Calculating…"; }));
    EXPECT_TRUE(settings.storageSize().contains("kB")) << settings.storageSize().toStdString();
}
