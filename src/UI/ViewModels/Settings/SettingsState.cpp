#include "UI/ViewModels/Settings/SettingsState.h"

#include "Support/Config/ConfigNotifications.h"
#include "Support/Config/SummaryKeys.h"
#include "Support/Config/TranscriptionModels.h"
#include "Support/Foundation/CorvanePaths.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/MainThread.h"
#include "Support/Setup/Prerequisites.h"
#include "Support/Setup/SetupService.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QThread>
#include <QUrl>

#include <sys/stat.h>

#include <algorithm>

namespace corvane {

namespace {
using Edit = CorvaneConfig::Change;
using Result = CorvaneConfig::Result;

const QString openAICompatible = QStringLiteral("openai-compatible");

QJsonObject section(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isObject() ? value.toObject() : QJsonObject();
}

QString textOr(const QJsonObject& object, const char* key, const QString& fallback) {
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : fallback;
}

// "vocabulary" as an array of texts; anything else is no vocabulary.
QString vocabularyText(const QJsonObject& document) {
    const QJsonValue value = document.value(QLatin1String("vocabulary"));
    if (!value.isArray())
        return {};
    QStringList entries;
    for (const auto& entry : value.toArray()) {
        if (!entry.isString())
            return {};
        entries.append(entry.toString());
    }
    return entries.join(QStringLiteral(", "));
}

QStringList vocabularyEntries(const QString& typed) {
    QStringList entries;
    for (const auto& piece : typed.split(QLatin1Char(','))) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            entries.append(trimmed);
    }
    return entries;
}

// The scheme is compared as typed: QUrl would lower-case it.
bool isAddress(const QString& text, const QStringList& schemes) {
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon <= 0 || !schemes.contains(text.left(colon)))
        return false;
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty();
}

Edit setting(const QStringList& path, const QJsonValue& value) {
    return [path, value](QJsonObject& document) -> Result {
        CorvaneConfig::set(value, path, document);
        return {};
    };
}

Edit removing(const QStringList& path) {
    return [path](QJsonObject& document) -> Result {
        CorvaneConfig::remove(path, document);
        return {};
    };
}

bool hasPrefix(const QJsonValue& entry, const QString& prefix) {
    return entry.toObject().value(QLatin1String("bundlePrefix")) == QJsonValue(prefix);
}

qint64 allocatedBytesOfRegularFiles(const QString& root) {
    qint64 sum = 0;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QByteArray path = QFile::encodeName(it.next());
        struct stat info {};
        if (::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode))
            sum += qint64(info.st_blocks) * 512;
    }
    return sum;
}
} // namespace

QString& SettingsState::TextFields::operator[](Draft draft) {
    switch (draft) {
    case Draft::ownerName:
        return ownerName;
    case Draft::vocabulary:
        return vocabulary;
    case Draft::serverURL:
        return serverURL;
    case Draft::summaryModel:
        return summaryModel;
    case Draft::summaryServerURL:
        break;
    }
    return summaryServerURL;
}

const QString& SettingsState::TextFields::operator[](Draft draft) const {
    return const_cast<TextFields&>(*this)[draft];
}

SettingsState::SettingsState(QString url, CorvaneConfig::Validator validate, QObject* parent)
    : QObject(parent), transcriptionModel_(TranscriptionModels::defaultModel()),
      storageSize_(L10n::text("Calculating…")),
      url_(url.isEmpty() ? CorvanePaths::configFile() : std::move(url)), validate_(std::move(validate)) {
    load();
}

SettingsState::~SettingsState() {
    disconnect(changeObserver_);
}

QList<double> SettingsState::promptTimeoutChoices() const {
    QList<double> choices{15, 30, 60};
    if (!choices.contains(promptTimeout_))
        choices.append(promptTimeout_);
    std::sort(choices.begin(), choices.end());
    return choices;
}

SummaryService SettingsState::currentSummaryService() const {
    return SummaryServices::current(summaryBackend_, onDisk_.summaryServerURL);
}

void SettingsState::setDraft(Draft draft, const QString& text) {
    if (drafts_[draft] == text)
        return;
    drafts_[draft] = text;
    emit changed();
}

void SettingsState::load() {
    QJsonObject document;
    QByteArray bytes;
    const bool exists = QFile::exists(url_);
    if (exists) {
        QFile file(url_);
        if (!file.open(QIODevice::ReadOnly)) {
            error_ = file.errorString();
            emit changed();
            return;
        }
        bytes = file.readAll();
        QJsonParseError parseError;
        const QJsonDocument parsed = QJsonDocument::fromJson(bytes, &parseError);
        if (parseError.error != QJsonParseError::NoError || !parsed.isObject()) {
            error_ = parseError.error != QJsonParseError::NoError
                         ? parseError.errorString()
                         : CorvaneConfig::WriteError::notAnObject().description();
            emit changed();
            return;
        }
        document = parsed.object();
    }
    const QJsonObject transcription = section(document, "transcription");
    const QJsonObject summary = section(document, "summary");

    TextFields disk;
    disk.ownerName = textOr(document, "ownerName", disk.ownerName);
    disk.vocabulary = vocabularyText(document);
    disk.serverURL = textOr(section(transcription, "server"), "url", disk.serverURL);
    disk.summaryModel = textOr(summary, "model", {});
    disk.summaryServerURL = textOr(summary, "baseUrl", disk.summaryServerURL);
    for (Draft draft : {Draft::ownerName, Draft::vocabulary, Draft::serverURL, Draft::summaryModel,
                        Draft::summaryServerURL}) {
        // An edit not committed yet survives.
        if (drafts_[draft] == onDisk_[draft])
            drafts_[draft] = disk[draft];
    }
    onDisk_ = disk;

    summaryBackend_ = textOr(summary, "backend", QStringLiteral("claude-cli"));
    const QJsonValue keyVariable = summary.value(QLatin1String("apiKeyEnv"));
    summaryKeyVariable_ = keyVariable.isString() ? std::optional<QString>(keyVariable.toString())
                                                 : SummaryServices::keyVariable(currentSummaryService());
    hasSummaryKey_ = summaryKeyVariable_ && SummaryKeys::key(*summaryKeyVariable_);

    language_ = textOr(document, "language", QStringLiteral("auto"));
    transcriptionBackend_ = textOr(transcription, "backend", QStringLiteral("local"));
    transcriptionModel_ =
        textOr(section(transcription, "local"), "model", TranscriptionModels::defaultModel());

    std::optional<DetectionConfig> detection;
    if (exists) {
        auto file = CorvaneConfig::File::decode(bytes);
        if (file)
            detection = file->detection;
        else
            Log::error(QStringLiteral("config.json could not be read, using defaults: ") +
                       Log::value(file.error()));
    }
    watchedApps_ = detection ? detection->watchedApps : DetectionConfig::fallback().watchedApps;
    promptTimeout_ = detection ? detection->promptTimeoutSeconds : 30;

    const QStringList installed =
        QDir(CorvanePaths::modelsDirectory())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    models_ = TranscriptionModels::choices(installed, transcriptionModel_);
    error_.reset();
    emit changed();
}

void SettingsState::commit(std::optional<Draft> draft) {
    if (!draft)
        return;
    const QString typed = drafts_[*draft];
    const QString trimmed = typed.trimmed();
    auto accept = [&](const QString& text) {
        onDisk_[*draft] = text;
        drafts_[*draft] = text;
        emit changed();
    };
    switch (*draft) {
    case Draft::ownerName:
        if (trimmed == onDisk_.ownerName || trimmed.isEmpty())
            return;
        accept(trimmed);
        write(setting({QStringLiteral("ownerName")}, trimmed), false);
        return;
    case Draft::vocabulary:
        if (typed == onDisk_.vocabulary)
            return;
        // The field keeps what was typed; the reload after the write shows the list.
        onDisk_.vocabulary = typed;
        write(setting({QStringLiteral("vocabulary")}, QJsonArray::fromStringList(vocabularyEntries(typed))),
              false);
        return;
    case Draft::serverURL:
        if (trimmed == onDisk_.serverURL)
            return;
        if (!isAddress(trimmed, {QStringLiteral("https")})) {
            error_ = L10n::text("The server address must be an HTTPS URL with a host.");
            emit changed();
            return;
        }
        accept(trimmed);
        write(setting({QStringLiteral("transcription"), QStringLiteral("server"), QStringLiteral("url")},
                      trimmed),
              true);
        return;
    case Draft::summaryModel: {
        if (trimmed == onDisk_.summaryModel)
            return;
        accept(trimmed);
        const QStringList path{QStringLiteral("summary"), QStringLiteral("model")};
        write(trimmed.isEmpty() ? removing(path) : setting(path, trimmed), true);
        return;
    }
    case Draft::summaryServerURL:
        if (trimmed == onDisk_.summaryServerURL)
            return;
        if (!isAddress(trimmed, {QStringLiteral("https"), QStringLiteral("http")})) {
            error_ = L10n::text("The server address must be an HTTP or HTTPS URL with a host, such as "
                                "http://localhost:8080/v1.");
            emit changed();
            return;
        }
        accept(trimmed);
        write(setting({QStringLiteral("summary"), QStringLiteral("baseUrl")}, trimmed), true, false,
              &SettingsState::loadSummaryModels);
        return;
    }
}

void SettingsState::setLanguage(const QString& language) {
    if (language == language_)
        return;
    language_ = language;
    emit changed();
    write(setting({QStringLiteral("language")}, language), true);
}

void SettingsState::setTranscriptionBackend(const QString& backend) {
    if (backend == transcriptionBackend_)
        return;
    transcriptionBackend_ = backend;
    emit changed();
    write(setting({QStringLiteral("transcription"), QStringLiteral("backend")}, backend), true, true);
}

void SettingsState::setTranscriptionModel(const QString& model) {
    if (model == transcriptionModel_)
        return;
    transcriptionModel_ = model;
    emit changed();
    write(setting({QStringLiteral("transcription"), QStringLiteral("local"), QStringLiteral("model")}, model),
          true, true);
}

void SettingsState::setPromptTimeout(double seconds) {
    if (seconds == promptTimeout_)
        return;
    promptTimeout_ = seconds;
    emit changed();
    write(setting({QStringLiteral("detection"), QStringLiteral("promptTimeoutSeconds")}, seconds), false);
}

void SettingsState::setAppFlag(const WatchedApp& app, bool value, bool WatchedApp::*flag, const char* key) {
    auto it = std::find_if(watchedApps_.begin(), watchedApps_.end(),
                           [&](const WatchedApp& listed) { return listed.bundlePrefix == app.bundlePrefix; });
    if (it == watchedApps_.end() || (*it).*flag == value)
        return;
    const QList<WatchedApp> before = watchedApps_;
    (*it).*flag = value;
    emit changed();
    const QString prefix = app.bundlePrefix;
    const QString name = QString::fromLatin1(key);
    write(
        [prefix, before, name, value](QJsonObject& document) {
            return CorvaneConfig::changeWatchedApp(prefix, document, before,
                                                   [&](QJsonObject& entry) { entry.insert(name, value); });
        },
        false);
}

void SettingsState::setEnabled(bool enabled, const WatchedApp& app) {
    setAppFlag(app, enabled, &WatchedApp::enabled, "enabled");
}

void SettingsState::setAutoRecord(bool autoRecord, const WatchedApp& app) {
    setAppFlag(app, autoRecord, &WatchedApp::autoRecord, "autoRecord");
}

void SettingsState::add(const WatchedApp& app) {
    const bool listed = std::any_of(watchedApps_.begin(), watchedApps_.end(), [&](const WatchedApp& other) {
        return other.bundlePrefix == app.bundlePrefix;
    });
    if (listed)
        return;
    const QList<WatchedApp> before = watchedApps_;
    watchedApps_.append(app);
    emit changed();
    write(
        [app, before](QJsonObject& document) {
            return CorvaneConfig::changeWatchedApps(document, before, [&](QJsonArray& entries) -> Result {
                if (std::none_of(entries.begin(), entries.end(),
                                 [&](const QJsonValue& entry) { return hasPrefix(entry, app.bundlePrefix); }))
                    entries.append(CorvaneConfig::entry(app));
                return {};
            });
        },
        false);
}

void SettingsState::remove(const WatchedApp& app) {
    const QList<WatchedApp> before = watchedApps_;
    watchedApps_.removeIf([&](const WatchedApp& listed) { return listed.bundlePrefix == app.bundlePrefix; });
    if (watchedApps_ != before)
        emit changed();
    const QString prefix = app.bundlePrefix;
    write(
        [prefix, before](QJsonObject& document) {
            return CorvaneConfig::changeWatchedApps(document, before, [&](QJsonArray& entries) -> Result {
                for (qsizetype i = entries.size() - 1; i >= 0; --i) {
                    if (hasPrefix(entries[i], prefix))
                        entries.removeAt(i);
                }
                return {};
            });
        },
        false);
}

void SettingsState::addApp() {
    if (!appChooser_)
        return;
    QPointer<SettingsState> self(this);
    appChooser_->choose([self](std::optional<DesktopApp> app) {
        if (!self || !app || app->identifier.isEmpty())
            return;
        self->add(
            WatchedApp{app->name.isEmpty() ? app->identifier : app->name, app->identifier, true, false});
    });
}

void SettingsState::measureStorage() {
    QPointer<SettingsState> self(this);
    const QString home = CorvanePaths::home();
    QThread* measuring = QThread::create([self, home] {
        const qint64 bytes = allocatedBytesOfRegularFiles(home);
        MainThread::post([self, bytes] {
            if (!self)
                return;
            self->storageSize_ = Prerequisites::fileSizeText(bytes);
            emit self->changed();
        });
    });
    connect(measuring, &QThread::finished, measuring, &QObject::deleteLater);
    measuring->start(QThread::LowPriority);
}

void SettingsState::write(Edit edit, bool changesProcessing, bool choosesTranscription, FollowUp followUp) {
    ++writesInFlight_;
    error_.reset();
    emit changed();
    QPointer<SettingsState> self(this);
    CorvaneConfig::update(url_, validate_, std::move(edit),
                          [self, changesProcessing, choosesTranscription, followUp](const Result& result) {
                              if (!self)
                                  return;
                              --self->writesInFlight_;
                              // The callbacks may close the window and so end the model.
                              if (result && self->onSaved)
                                  self->onSaved(changesProcessing);
                              if (result && self && choosesTranscription && self->onTranscriptionChosen)
                                  self->onTranscriptionChosen();
                              if (result && self && followUp)
                                  (self->*followUp)();
                              if (!self)
                                  return;
                              if (self->writesInFlight_ == 0) {
                                  self->load();
                                  if (!result)
                                      self->error_ = CorvaneConfig::describe(result.error());
                              }
                              emit self->changed();
                          });
}

void SettingsState::configChanged() {
    if (writesInFlight_ <= 0)
        load();
}

void SettingsState::refreshHasSummaryKey() {
    hasSummaryKey_ = summaryKeyVariable_ && SummaryKeys::key(*summaryKeyVariable_);
}

void SettingsState::setSummaryService(SummaryService service) {
    if (service == currentSummaryService())
        return;
    const std::optional<QString> address = SummaryServices::address(service, onDisk_.summaryServerURL);
    const QString backend = SummaryServices::backend(service);
    summaryBackend_ = backend;
    drafts_.summaryModel.clear();
    onDisk_.summaryModel.clear();
    summaryKeyVariable_ = SummaryServices::keyVariable(service);
    refreshHasSummaryKey();
    summaryKeyError_.reset();
    summaryModels_.clear();
    summaryModelsProblem_.reset();
    if (address) {
        onDisk_.summaryServerURL = *address;
        drafts_.summaryServerURL = *address;
    }
    emit changed();
    const std::optional<QString> keyVariable = summaryKeyVariable_;
    write(
        [backend, address, keyVariable](QJsonObject& document) -> Result {
            const QString summary = QStringLiteral("summary");
            CorvaneConfig::set(backend, {summary, QStringLiteral("backend")}, document);
            CorvaneConfig::remove({summary, QStringLiteral("model")}, document);
            if (address)
                CorvaneConfig::set(*address, {summary, QStringLiteral("baseUrl")}, document);
            if (keyVariable)
                CorvaneConfig::set(*keyVariable, {summary, QStringLiteral("apiKeyEnv")}, document);
            else
                CorvaneConfig::remove({summary, QStringLiteral("apiKeyEnv")}, document);
            return {};
        },
        true, false, address ? &SettingsState::loadSummaryModels : nullptr);
}

bool SettingsState::saveSummaryKey(const QString& key) {
    if (!summaryKeyVariable_)
        return false;
    auto saved = SummaryKeys::save(key, *summaryKeyVariable_);
    if (!saved) {
        summaryKeyError_ = saved.error();
        emit changed();
        return false;
    }
    summaryKeyError_.reset();
    hasSummaryKey_ = true;
    emit changed();
    QPointer<SettingsState> self(this);
    if (onSaved)
        onSaved(true);
    if (self && SummaryServices::backend(currentSummaryService()) == openAICompatible)
        loadSummaryModels();
    return true;
}

bool SettingsState::removeSummaryKey() {
    if (!summaryKeyVariable_)
        return false;
    auto removed = SummaryKeys::remove(*summaryKeyVariable_);
    if (!removed) {
        // The key is still there: keep showing it as saved, and say why it stayed.
        summaryKeyError_ = removed.error();
        emit changed();
        return false;
    }
    summaryKeyError_.reset();
    hasSummaryKey_ = false;
    emit changed();
    if (onSaved)
        onSaved(true);
    return true;
}

void SettingsState::loadSummaryModels() {
    if (SummaryServices::backend(currentSummaryService()) != openAICompatible)
        return;
    loadingSummaryModels_ = true;
    emit changed();
    QPointer<SettingsState> self(this);
    SetupService& runner = setupService_ ? *setupService_ : SetupService::shared();
    runner.execute({QStringLiteral("summary"), QStringLiteral("models"), QStringLiteral("--json")}, false,
                   nullptr, [self](const QStringList& lines, int status) {
                       if (!self)
                           return;
                       self->loadingSummaryModels_ = false;
                       std::optional<QJsonObject> answer;
                       for (const auto& line : lines) {
                           const QJsonDocument parsed = QJsonDocument::fromJson(line.toUtf8());
                           if (parsed.isObject()) {
                               answer = parsed.object();
                               break;
                           }
                       }
                       std::optional<QStringList> names;
                       const QJsonValue models =
                           answer ? answer->value(QLatin1String("models")) : QJsonValue();
                       if (status == 0 && models.isArray()) {
                           names.emplace();
                           for (const auto& name : models.toArray()) {
                               if (!name.isString()) {
                                   names.reset();
                                   break;
                               }
                               names->append(name.toString());
                           }
                       }
                       self->summaryModels_ = names.value_or(QStringList());
                       if (!names)
                           self->summaryModelsProblem_ =
                               L10n::text("Couldn't load the service's models. Check the "
                                          "address and the API key, or type the model's "
                                          "name.");
                       else if (names->isEmpty())
                           self->summaryModelsProblem_ =
                               L10n::text("The service offered no models. Type the model's name instead.");
                       else
                           self->summaryModelsProblem_.reset();
                       emit self->changed();
                   });
}

} // namespace corvane
