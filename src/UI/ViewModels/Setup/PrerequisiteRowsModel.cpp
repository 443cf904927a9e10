#include "UI/ViewModels/Setup/PrerequisiteRowsModel.h"

#include "Support/Config/ConfigWriter.h"
#include "Support/Desktop/ExternalOpener.h"
#include "Support/Desktop/FileChooser.h"
#include "Support/Desktop/Pasteboard.h"
#include "Support/Desktop/SystemSettings.h"
#include "Support/Foundation/CorvanePaths.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/Log.h"
#include "Support/Setup/Prerequisites.h"

#include <QFileInfo>
#include <QPointer>

#include <cmath>
#include <limits>

namespace corvane {

PrerequisiteRowsModel::Services PrerequisiteRowsModel::over(SetupService& service,
                                                            std::shared_ptr<FileChooser> chooser) {
    QPointer<SetupService> setup = &service;
    Services s;
    s.read = [setup] {
        Snapshot snapshot;
        if (setup)
            snapshot = {setup->checks(), setup->checking(), setup->downloading(),
                        setup->paused(), setup->failure(),  setup->progress()};
        return snapshot;
    };
    s.subscribe = [setup](std::function<void()> changed) {
        return setup ? QObject::connect(setup.data(), &SetupService::changed, std::move(changed))
                     : QMetaObject::Connection();
    };
    s.refresh = [setup](bool force) {
        if (setup)
            setup->refresh(force);
    };
    s.download = [setup] {
        if (setup)
            setup->download();
    };
    s.pause = [setup] {
        if (setup)
            setup->pause();
    };
    s.login = [setup](SetupService::LoginTool tool) {
        if (setup)
            setup->login(tool);
    };
    s.setFailure = [setup](std::optional<SetupFailure> failure) {
        if (setup)
            setup->setFailure(std::move(failure));
    };
    s.writeBinary = [](const QString& key, const QString& path,
                       std::function<void(std::optional<QString>)> done) {
        CorvaneConfig::setBinary(
            key, path, CorvanePaths::configFile(), CorvaneConfig::validateWithEmbeddedCLI,
            [done = std::move(done)](const CorvaneConfig::Result& result) {
                done(result ? std::nullopt : std::optional(CorvaneConfig::describe(result.error())));
            });
    };
    s.copy = [](const QString& text, const QString& describedAs) { Pasteboard::copy(text, describedAs); };
    s.openExternally = [](const QUrl& url) { return ExternalOpener::open(url); };
    s.openSettings = [](SettingsPane pane) { return SystemSettings::open(pane); };
    s.chooser = std::move(chooser);
    s.qaMode = [] { return ExternalOpener::qaModeIsActive(); };
    s.log = [](const QString& line) { Log::info(line); };
    s.home = CorvanePaths::home();
    return s;
}

PrerequisiteRowsModel::PrerequisiteRowsModel(Services services, Selection selection, QObject* parent)
    : QObject(parent), services_(std::move(services)), selection_(selection) {
    if (services_.subscribe)
        subscription_ = services_.subscribe([this] { sourceChanged(); });
}

PrerequisiteRowsModel::~PrerequisiteRowsModel() {
    QObject::disconnect(subscription_);
    *alive_ = false;
}

void PrerequisiteRowsModel::sourceChanged() {
    emit changed();
}

PrerequisiteRowsModel::Snapshot PrerequisiteRowsModel::snapshot() const {
    return services_.read ? services_.read() : Snapshot{};
}

bool PrerequisiteRowsModel::showsCheckingLine() const {
    if (selection_ != Selection::all)
        return false;
    const Snapshot now = snapshot();
    return now.checking && now.checks.isEmpty();
}

QList<PrerequisiteRow> PrerequisiteRowsModel::rows() const {
    const Snapshot now = snapshot();
    if (selection_ == Selection::all)
        return Prerequisites::rows(now.checks, now.downloading, now.paused, now.failure,
                                   [](qint64 count) { return bytes(double(count)); });
    QList<PrerequisiteRow> shown;
    for (PrerequisiteRow& row : Prerequisites::summaryRows(now.checks))
        if (!Prerequisites::rowsSettingsAlreadyShowsAsFields().contains(row.id))
            shown.append(std::move(row));
    return shown;
}

std::optional<QString> PrerequisiteRowsModel::failureLine() const {
    if (selection_ != Selection::all)
        return std::nullopt;
    const Snapshot now = snapshot();
    if (!now.failure)
        return std::nullopt;
    for (const PrerequisiteRow& row :
         Prerequisites::rows(now.checks, now.downloading, now.paused, now.failure))
        if (row.id == QLatin1String("models") && !row.ok)
            return std::nullopt;
    return now.failure->message;
}

bool PrerequisiteRowsModel::checkAgainEnabled() const {
    return !snapshot().checking;
}

qint64 PrerequisiteRowsModel::byteCount(double bytes) {
    if (std::isnan(bytes) || bytes <= 0)
        return 0;
    // 2^63 is the first double past the largest count.
    if (bytes >= 0x1p63)
        return std::numeric_limits<qint64>::max();
    return qint64(bytes);
}

QString PrerequisiteRowsModel::bytes(double bytes) {
    return Prerequisites::fileSizeText(byteCount(bytes));
}

PrerequisiteRowsModel::Progress PrerequisiteRowsModel::progress(const ModelDownloadProgress& progress) {
    if (std::isfinite(progress.total) && progress.total > 0) {
        const double received = std::isnan(progress.received) ? 0 : std::max(progress.received, 0.0);
        return {std::min(received, progress.total) / progress.total,
                L10n::filled("%@ of %@", {bytes(progress.received), bytes(progress.total)})};
    }
    return {std::nullopt, L10n::text("Preparing download…")};
}

PrerequisiteRowsModel::Progress PrerequisiteRowsModel::progress() const {
    return progress(snapshot().progress);
}

QString PrerequisiteRowsModel::buttonTitle(const PrerequisiteRow::Action& action) {
    return L10n::text(action.label());
}

void PrerequisiteRowsModel::perform(const PrerequisiteRow::Action& action) {
    using Kind = PrerequisiteRow::Action::Kind;
    switch (action.kind) {
    case Kind::chooseEngine:
        chooseEngine(action.payload);
        return;
    case Kind::copyCommand:
        if (services_.copy)
            services_.copy(action.payload, QStringLiteral("the install command"));
        return;
    case Kind::pause:
        // The service pauses only a running download.
        if (services_.pause)
            services_.pause();
        return;
    case Kind::resume:
    case Kind::tryAgain:
    case Kind::download:
        if (services_.download)
            services_.download();
        return;
    case Kind::openStorage:
        if (services_.openSettings)
            services_.openSettings(SettingsPane::storage);
        return;
    case Kind::installClaude:
        if (services_.openExternally)
            services_.openExternally(Prerequisites::claudeSetupPage());
        return;
    case Kind::logIn:
    case Kind::logInToCodex:
        if (services_.login)
            services_.login(action.kind == Kind::logIn ? SetupService::LoginTool::claude
                                                       : SetupService::LoginTool::codex);
        return;
    }
}

void PrerequisiteRowsModel::checkAgain() {
    if (services_.refresh)
        services_.refresh(true);
}

void PrerequisiteRowsModel::showSetupLog() {
    // A missing log is not made: the desktop simply opens nothing.
    if (services_.openExternally)
        services_.openExternally(QUrl::fromLocalFile(services_.home + QStringLiteral("/logs/setup.log")));
}

void PrerequisiteRowsModel::chooseEngine(const QString& binary) {
    if (services_.qaMode && services_.qaMode()) {
        if (services_.log)
            services_.log(QStringLiteral("qa mode: refused to open the file chooser for ") + binary +
                          QStringLiteral(", because it would come to the front and take the owner's focus"));
        return;
    }
    if (!services_.chooser)
        return;
    FileChooser::Request request{L10n::filled("Choose the %@ executable", {binary}), std::nullopt};
    for (const PrerequisiteCheck& check : snapshot().checks)
        if (check.name == binary) {
            if (check.path && !check.path->isEmpty())
                request.startFolder = QFileInfo(*check.path).path();
            break;
        }
    std::weak_ptr<bool> alive = alive_;
    services_.chooser->choose(request, [this, alive, binary](std::optional<QString> path) {
        const auto living = alive.lock();
        if (!living || !*living || !path || path->isEmpty() || !services_.writeBinary)
            return;
        // The service outlives this list: the write's outcome reaches it even after the window closed.
        services_.writeBinary(
            Prerequisites::configKey(binary), *path,
            [refresh = services_.refresh, setFailure = services_.setFailure](std::optional<QString> error) {
                if (!error) {
                    if (refresh)
                        refresh(true);
                } else if (setFailure) {
                    setFailure(SetupFailure{SetupFailure::Kind::other, *error});
                }
            });
    });
}

} // namespace corvane
