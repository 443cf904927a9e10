#include "UI/QA/QASurfaces.h"

#include "AppModel.h"
#include "Store/CallStore.h"
#include "Support/App/CaptureGate.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/TimerScheduler.h"
#include "Support/QA/QAHooks.h"
#include "Support/Setup/Failure.h"
#include "UI/ViewModels/Notices/NoticePanelController.h"
#include "UI/ViewModels/Notices/ToastPanelController.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {
constexpr double defaultPromptTimeout = 60;
constexpr double manualGateSeconds = 30;
// About 24 days, the longest a timer waits.
constexpr double longestPromptTimeout = 2'000'000;

// The gate notice's own action: the window its fix names, or config.json.
std::function<void()> openFix(AppModel* model, CaptureGateNotice::Fix fix) {
    return [weak = QPointer<AppModel>(model), fix] {
        if (!weak)
            return;
        if (fix == CaptureGateNotice::Fix::configFile)
            weak->openConfigFile();
        else
            weak->open(AppWindow::setup);
    };
}
} // namespace

QASurfaces::QASurfaces(Services services, QObject* parent) : QObject(parent), services_(services) {}

QASurfaces::~QASurfaces() = default;

double QASurfaces::promptTimeout(std::optional<double> override) {
    // Not a number sizes no timer; endless or negative means the prompt stays; the rest is kept
    // within what a timer can wait.
    if (!override || std::isnan(*override))
        return defaultPromptTimeout;
    if (*override <= 0 || std::isinf(*override))
        return 0;
    return std::min(*override, longestPromptTimeout);
}

DetectedApp QASurfaces::faceTime() {
    return {QStringLiteral("FaceTime"), QStringLiteral("com.apple.FaceTime")};
}

DetectedApp QASurfaces::unresolvedApp() {
    return {QStringLiteral("Fake Call"), QStringLiteral("dev.tavlo.corvane.qa.unresolved")};
}

void QASurfaces::open(const QString& name, const std::optional<QString>& callID) {
    AppModel& model = *services_.model;
    if (name == QLatin1String("setup"))
        model.open(AppWindow::setup);
    else if (name == QLatin1String("settings"))
        model.open(AppWindow::settings);
    else if (name == QLatin1String("prompt-setup"))
        showGate(false);
    else if (name == QLatin1String("prompt-settings"))
        showGate(true);
    else if (name == QLatin1String("prompt-setup-manual"))
        showManualGate();
    else if (name == QLatin1String("panel")) {
        if (services_.showMenuBarPanelPreview)
            services_.showMenuBarPanelPreview();
        else
            Log::error(QStringLiteral("qa hooks: the menu bar panel preview is not available in this build"));
    } else if (name == QLatin1String("live-call"))
        showLiveCallOnceItStarts();
    else if (name == QLatin1String("copied"))
        model.request(WindowRequest::PreviewCopiedNotice{});
    else if (name == QLatin1String("search")) {
        const QString query = qEnvironmentVariable("CORVANE_TEST_QUERY");
        model.request(
            WindowRequest::SearchCalls{std::nullopt, query.isEmpty() ? std::nullopt : std::optional(query)});
    } else if (name == QLatin1String("notice-undo"))
        model.request(WindowRequest::PreviewUndoNotice{});
    else if (name == QLatin1String("shortcuts"))
        model.request(WindowRequest::KeyboardShortcuts{});
    else if (name == QLatin1String("find"))
        model.request(WindowRequest::FindInTranscript{});
    else if (name == QLatin1String("import-failure")) {
        model.open(AppWindow::calls);
        model.setImportFailure(Failure::unreadableImport().explanation);
    } else if (name == QLatin1String("prompt"))
        showPrompt(faceTime(), false);
    else if (name == QLatin1String("prompt-fallback"))
        showPrompt(unresolvedApp(), false);
    else if (name == QLatin1String("prompt-compact"))
        showPrompt(unresolvedApp(), true);
    else if (name == QLatin1String("toast"))
        showNotesReadyToast(callID);
    else if (name == QLatin1String("toast-failure"))
        showFailureToast();
}

void QASurfaces::showPrompt(const DetectedApp& sample, bool compact) {
    const double timeout = promptTimeout(QAHooks::numberVariable("CORVANE_TEST_PROMPT_TIMEOUT"));
    DetectedApp app = sample;
    if (const QString name = qEnvironmentVariable("CORVANE_TEST_APP_NAME"); !name.isEmpty())
        app.name = name;
    // Nothing is recorded because of a QA prompt.
    services_.model->presentPrompt(app, timeout, compact, [](PromptDecision decision) {
        Log::info(QStringLiteral("qa prompt resolved: ") + decision.describe());
    });
}

void QASurfaces::showGate(bool settingsUnreadable) {
    const DetectedApp app = faceTime();
    const auto notice = CaptureGates::notice(
        settingsUnreadable ? CaptureGate::settingsUnreadable : CaptureGate::setupIncomplete, app.name);
    if (!notice)
        return;
    services_.notices->showGate(*notice, app, openFix(services_.model, notice->fix));
}

void QASurfaces::showManualGate() {
    const auto gate = CaptureGates::notice(CaptureGate::setupIncomplete, std::nullopt);
    if (!gate)
        return;
    Notice notice;
    notice.kind = Notice::Kind::gate;
    notice.title = gate->title;
    notice.message = gate->body;
    notice.duration = manualGateSeconds;
    notice.actionLabel = gate->actionLabel;
    notice.action = openFix(services_.model, gate->fix);
    notice.leadingImage = services_.notices->leadingImage(Notice::Kind::gate, std::nullopt);
    services_.notices->enqueue(std::move(notice));
}

void QASurfaces::showNotesReadyToast(const std::optional<QString>& callID) {
    const NoticeEvent event =
        callID ? CallStore::notesReadyEventOnDisk(*callID)
               : NoticeEvent::notesReady(QStringLiteral("Revisão do Deploy do Checkout Novo"), 3, 720.0);
    QPointer<AppModel> model(services_.model);
    services_.toasts->show(L10n::text(event.titleKey()), event.body(), ToastPanel::Kind::success,
                           NoticeAction{L10n::text("Open"), [model, callID] {
                                            if (model)
                                                model->showCall(callID);
                                        }});
}

void QASurfaces::showFailureToast() {
    const Failure failure =
        Failure::from(QStringLiteral("whisper-cli exited without writing its transcript"), false);
    std::optional<NoticeAction> action;
    if (failure.primary) {
        const QString title = failure.primary->title();
        action =
            NoticeAction{title, [title] { Log::info(QStringLiteral("qa failure toast action: ") + title); }};
    }
    services_.toasts->show(L10n::text("Call Notes Failed"), failure.title, ToastPanel::Kind::failure,
                           std::move(action));
}

void QASurfaces::showLiveCallOnceItStarts() {
    liveCallPoll_ = services_.timers->repeating(0.5, [this] {
        const auto& recording = services_.model->recording();
        if (!recording || !recording->callID)
            return;
        const QString id = *recording->callID;
        liveCallPoll_->cancel();
        Log::info(QStringLiteral("qa hooks: showing the live call ") + id);
        services_.model->showCall(id);
    });
}

} // namespace corvane
