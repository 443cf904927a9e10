// The composition root's floating panels: the recording pill, the notices and toasts, and the
// menu-bar panel.

#include "CorvaneApp.h"

#include "AppModel.h"
#include "AppModel/SystemNotifier.h"
#include "Platform/DesktopApps.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ScreenReaderSpeech.h"
#include "Platform/ScreenReaderStatus.h"
#include "Platform/Simulated/SimNotificationCenter.h"
#include "Support/App/AppPreferences.h"
#include "Support/Desktop/Announcements.h"
#include "Support/Desktop/HotKey.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/TimerScheduler.h"
#include "Support/QA/QAHooks.h"
#include "Support/QA/QAMode.h"
#include "UI/Design/MotionPolicy.h"
#include "UI/Design/TextScaleRoot.h"
#include "UI/MenuBar/MenuBarPanelWindow.h"
#include "UI/MenuBar/TrayIcon.h"
#include "UI/Notices/FloatingNoticeHost.h"
#include "UI/Pill/FloatingPillHost.h"
#include "UI/Pill/RecordingPillView.h"
#include "UI/Shell/ScreenReaderAnnouncer.h"
#include "UI/ViewModels/Design/HealthLineModel.h"
#include "UI/ViewModels/MenuBar/MenuBarPanelController.h"
#include "UI/ViewModels/Notices/ToastPanelController.h"
#include "UI/ViewModels/Pill/RecordingPillController.h"

#include <map>

namespace corvane {

void CorvaneApp::buildPill() {
    // A pill is built only when the model shows one, so the model exists by then.
    pillHost_ = std::make_unique<FloatingPillHost>([this](RecordingPillController& controller) -> QWidget* {
        AppModel* model = model_.get();
        RecordingPillView::Services services;
        services.meters.monitor = model->levelMonitorHandle();
        services.meters.preferences = &model->preferences();
        services.health = HealthLineModel::actionsOver(*model);
        auto* view = new RecordingPillView(controller, std::move(services));
        textScaleRoot(view, model->preferences());
        return view;
    });
    RecordingPillController::Services pill;
    pill.timers = &TimerScheduler::main();
    pill.host = pillHost_.get();
    NoticePanelController* notices = notices_.get();
    pill.leavingNotices = [notices] {
        return RecordingPillController::LeavingNotices{notices->leaving(), notices->leavingSince()};
    };
    pill_ = std::make_unique<RecordingPillController>(std::move(pill));
}

void CorvaneApp::buildNotices() {
    screenReader_ = ScreenReaderStatus::session();
    speech_ = ScreenReaderSpeech::session(*screenReader_, TimerScheduler::main());
    Announcements::setOutput([speech = speech_.get()](const QString& text, int priority, QObject*) {
        speech->speak(text, priority == Announcements::highPriority ? ScreenReaderSpeech::Urgency::assertive
                                                                    : ScreenReaderSpeech::Urgency::polite);
    });
    // A test instance keeps its notifications in the process unless asked for the session's server.
    if (QAMode::isActive() && !QAHooks::usesSessionNotifications()) {
        auto simulated = std::make_unique<SimNotificationCenter>();
        simulated->setLogsAdds(true);
        notificationCenter_ = std::move(simulated);
    } else {
        notificationCenter_ = NotificationCenter::session();
    }
    ScreenReaderStatus* reader = screenReader_.get();
    const auto readerRuns = [reader] { return reader && reader->isRunning(); };
    SystemNotifier::Environment environment;
    environment.screenReaderRunning = readerRuns;
    environment.shortcutMissing = [this] {
        if (AppPreferences::shared().shortcut() == rawValue(HotKey::Shortcut::off))
            return true;
        const HotKey* hotKey = model_ ? model_->hotKey() : nullptr;
        return !hotKey || hotKey->effective() == HotKey::Shortcut::off;
    };
    notifier_ = std::make_unique<SystemNotifier>(*notificationCenter_, Clock::system(),
                                                 AppPreferences::shared(), std::move(environment));
    noticeHost_ = std::make_unique<FloatingNoticeHost>(
        [] {
            const auto scale = TextScale::fromRaw(AppPreferences::shared().textScale());
            // Reduce motion unset: each card reads it when it moves, so a change reaches cards
            // already on screen.
            return NoticeView::Options{scale.value_or(TextScale::standard), QAHooks::highlightsButtons(),
                                       std::nullopt};
        },
        motionPolicy_.get());
    NoticePanelController::Services notices;
    notices.host = noticeHost_.get();
    notices.clock = &Clock::system();
    notices.timers = &TimerScheduler::main();
    notices.announcer = announcer_.get();
    // The app's icon from its desktop entry, looked up once per app for the process.
    notices.appImage = [cache = std::make_shared<std::map<QString, LeadingImage>>()](const DetectedApp& app) {
        const QString key = app.bundleID.value_or(QString());
        if (const auto found = cache->find(key); found != cache->end())
            return found->second;
        LeadingImage image{LeadingImage::Kind::detectedAppFallback, {}};
        if (!key.isEmpty()) {
            for (const DesktopApp& entry : DesktopApps::system()->installed()) {
                if (!entry.identifier.startsWith(key) || entry.icon.isEmpty())
                    continue;
                const QIcon icon = entry.icon.startsWith(QLatin1Char('/')) ? QIcon(entry.icon)
                                                                           : QIcon::fromTheme(entry.icon);
                if (!icon.isNull())
                    image = {LeadingImage::Kind::app, icon};
                break;
            }
        }
        cache->emplace(key, image);
        return image;
    };
    notices_ = std::make_unique<NoticePanelController>(std::move(notices));
    toasts_ = std::make_unique<ToastPanelController>(*notices_, AppPreferences::shared(), readerRuns);
}

void CorvaneApp::buildMenuBarPanel() {
    AppModel* model = model_.get();
    panelController_ = std::make_unique<MenuBarPanelController>(Clock::system(), TimerScheduler::main());
    MenuBarPanelController::Actions extra;
    extra.openMicrophoneSettings = HealthLineModel::actionsOver(*model).openMicrophoneSettings;
    // The ordinary quit: the model stops a running recording first.
    extra.quit = [] { QCoreApplication::quit(); };
    panelController_->follow(*model, std::move(extra));
    MenuBarPanelWindow::Services panel;
    panel.controller = panelController_.get();
    panel.preferences = &model->preferences();
    panel.hero.meters.monitor = model->levelMonitorHandle();
    panel.hero.meters.preferences = &model->preferences();
    panel.hero.health = HealthLineModel::actionsOver(*model);
    panel.hero.tips = tips_.get();
    panel.trayGeometry = [this] { return tray_ ? tray_->geometry() : QRect(); };
    panel.forcedHeight = QAHooks::forcedPanelHeight();
    menuBarPanel_ = std::make_unique<MenuBarPanelWindow>(std::move(panel));
}

} // namespace corvane
