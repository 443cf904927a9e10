#pragma once

#include "Support/Config/ConfigWriter.h"
#include "Support/Config/CorvaneConfig.h"
#include "Support/Config/SummaryServices.h"
#include "Support/Desktop/AppChooser.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class SetupService;

// The model behind the settings window: config.json's values as state the form observes, five
// free-text drafts committed one at a time, every other choice written at once, and a reload when
// the file changes that never loses an uncommitted draft. Main thread only.
class SettingsState : public QObject {
    Q_OBJECT
public:
    // The five free-text settings.
    enum class Draft { ownerName, vocabulary, serverURL, summaryModel, summaryServerURL };

    struct TextFields {
        QString ownerName = QStringLiteral("Me");
        QString vocabulary;
        QString serverURL = QStringLiteral("http://localhost:8080");
        QString summaryModel;
        QString summaryServerURL = SummaryServices::openAIBaseURL();

        QString& operator[](Draft draft);
        const QString& operator[](Draft draft) const;
        bool operator==(const TextFields&) const = default;
    };

    // url: config.json (empty: <home>/config.json). validate: the check of every candidate file
    // before it is written.
    explicit SettingsState(QString url = {},
                           CorvaneConfig::Validator validate = CorvaneConfig::validateWithEmbeddedCLI,
                           QObject* parent = nullptr);
    ~SettingsState() override;

    // --- published state
    const QString& summaryModel() const { return drafts_.summaryModel; }
    const QString& summaryServerURL() const { return drafts_.summaryServerURL; }
    const std::optional<QString>& summaryKeyVariable() const { return summaryKeyVariable_; }
    bool hasSummaryKey() const { return hasSummaryKey_; }
    // Why the last save or removal of the key failed (the keyring's text); absent after a success.
    const std::optional<QString>& summaryKeyError() const { return summaryKeyError_; }
    const QStringList& summaryModels() const { return summaryModels_; }
    const std::optional<QString>& summaryModelsProblem() const { return summaryModelsProblem_; }
    bool loadingSummaryModels() const { return loadingSummaryModels_; }
    const QString& ownerName() const { return drafts_.ownerName; }
    const QString& vocabulary() const { return drafts_.vocabulary; }
    const QString& serverURL() const { return drafts_.serverURL; }
    const QString& language() const { return language_; }
    const QString& transcriptionBackend() const { return transcriptionBackend_; }
    const QString& transcriptionModel() const { return transcriptionModel_; }
    const QString& summaryBackend() const { return summaryBackend_; }
    const QList<WatchedApp>& watchedApps() const { return watchedApps_; }
    double promptTimeout() const { return promptTimeout_; }
    const std::optional<QString>& error() const { return error_; }
    int writesInFlight() const { return writesInFlight_; }
    const QString& storageSize() const { return storageSize_; }
    const QStringList& models() const { return models_; }
    const TextFields& onDisk() const { return onDisk_; }
    const QString& url() const { return url_; }

    // 15, 30 and 60, plus the current timeout when it is none of them, ascending.
    QList<double> promptTimeoutChoices() const;
    // The service shown: derived from the backend and the address on disk.
    SummaryService currentSummaryService() const;

    // --- drafts: the window edits them as the user types and commits them when the field is left
    const QString& draft(Draft draft) const { return drafts_[draft]; }
    void setDraft(Draft draft, const QString& text);
    void commit(std::optional<Draft> draft);

    // --- settings written as soon as they are chosen
    void load();
    void setLanguage(const QString& language);
    void setTranscriptionBackend(const QString& backend);
    void setTranscriptionModel(const QString& model);
    void setPromptTimeout(double seconds);

    void setEnabled(bool enabled, const WatchedApp& app);
    void setAutoRecord(bool autoRecord, const WatchedApp& app);
    void add(const WatchedApp& app);
    void remove(const WatchedApp& app);
    // Asks the chooser for an application and adds it.
    void addApp();
    void setAppChooser(std::shared_ptr<AppChooser> chooser) { appChooser_ = std::move(chooser); }

    void measureStorage();

    // --- summary service, key and models
    void setSummaryService(SummaryService service);
    bool saveSummaryKey(const QString& key);
    // Deletes the stored key; when the keyring fails the key stays shown as saved.
    bool removeSummaryKey();
    void loadSummaryModels();
    // The runner of `summary models --json` (default: SetupService::shared()).
    void setSetupService(SetupService* service) { setupService_ = service; }

    // config.json changed on disk ("corvane.configChanged"): reloads unless writes are in flight.
    void configChanged();

    // After every successful change; the flag says whether processing is affected.
    std::function<void(bool changesProcessing)> onSaved;
    // After a successful change of the transcription backend or model.
    std::function<void()> onTranscriptionChosen;

signals:
    // Any published value changed.
    void changed();

private:
    using FollowUp = void (SettingsState::*)();
    void write(CorvaneConfig::Change edit, bool changesProcessing, bool choosesTranscription = false,
               FollowUp followUp = nullptr);
    void setAppFlag(const WatchedApp& app, bool value, bool WatchedApp::*flag, const char* key);
    void refreshHasSummaryKey();

    TextFields drafts_;
    std::optional<QString> summaryKeyVariable_;
    bool hasSummaryKey_ = false;
    std::optional<QString> summaryKeyError_;
    QStringList summaryModels_;
    std::optional<QString> summaryModelsProblem_;
    bool loadingSummaryModels_ = false;
    QString language_ = QStringLiteral("auto");
    QString transcriptionBackend_ = QStringLiteral("local");
    QString transcriptionModel_;
    QString summaryBackend_ = QStringLiteral("claude-cli");
    QList<WatchedApp> watchedApps_;
    double promptTimeout_ = 30;
    std::optional<QString> error_;
    int writesInFlight_ = 0;
    QString storageSize_;
    QStringList models_;
    QString url_;
    CorvaneConfig::Validator validate_;
    TextFields onDisk_;
    std::shared_ptr<AppChooser> appChooser_;
    SetupService* setupService_ = nullptr;
    QMetaObject::Connection changeObserver_;
};

} // namespace corvane
