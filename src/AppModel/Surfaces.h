#pragma once

// The surfaces and neighbours the application model drives, as the small interfaces it needs of
// them. The views (notices, toasts, the recording pill, the notifier) implement them; until they
// exist the model runs over the silent ones at the end of this file.

#include "AppModel/Announcement.h"
#include "Support/App/CaptureGate.h"
#include "Support/Notices/CallPrompt.h"
#include "Support/Notices/NoticeEvent.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace corvane {

class AppModel;

// The application's windows, by their scene identifiers.
enum class AppWindow { calls, setup, settings };
QString rawValue(AppWindow window);

// The app a prompt or gate notice is about.
struct DetectedApp {
    QString name;
    std::optional<QString> bundleID;
    bool operator==(const DetectedApp&) const = default;
};

// One button of a notice: its localized label and what it does (on the main thread).
struct NoticeAction {
    QString label;
    std::function<void()> run;
};

// The system notifications of the application and their actions.
class Notifier {
public:
    using Category = NoticeCategory;

    // What the notifier hands the in-app toast.
    struct InAppNotice {
        QString title;
        QString body;
        std::optional<QString> callID;
        Category category = Category::status;
        std::optional<NoticeAction> action;
    };

    // Set by the application model at start-up.
    struct Handlers {
        std::function<void(const QString& callID)> onOpenCall;
        std::function<void(const QString& callID)> onCopySummary;
        std::function<void(const QString& callID)> onRetryCall;
        std::function<void(const QString& bundlePrefix)> onTakeNotes;
        std::function<void(const QString& bundlePrefix)> onDeclineCall;
        std::function<void(const QString& appID)> onOpenDetectedCall;
        std::function<void()> onOpenStatus;
        std::function<bool(const QString& callID)> shouldSuppressCall;
        std::function<void(const InAppNotice&)> onInAppNotice;
    };

    virtual ~Notifier() = default;
    virtual void setHandlers(Handlers handlers) = 0;
    virtual void registerCategories() = 0;
    virtual void requestAuthorization() = 0;
    virtual void post(const NoticeEvent& event, std::optional<QString> callID, std::optional<QString> eventID,
                      std::optional<NoticeAction> action) = 0;
    virtual void withdrawCallDetected(const QString& appID) = 0;
    virtual void withdrawAllCallDetected() = 0;
    // Mirrors a call prompt as a system notification where that helps; completion always runs,
    // with whether the notification was delivered.
    virtual void postCallDetected(const QString& appID, const QString& appName, bool accessibilityEnabled,
                                  std::function<void(bool delivered)> completion) {
        Q_UNUSED(appID)
        Q_UNUSED(appName)
        Q_UNUSED(accessibilityEnabled)
        completion(false);
    }
};

// A call prompt for the notice panel: it decides once (a time-out decides decline).
struct PromptNotice {
    QUuid id;
    DetectedApp app;
    QString title;
    QString message;
    double duration = 0;
    bool compact = false;
    std::function<void(PromptDecision)> onDecision;
};

// The floating notices: call prompts and gate notices.
class NoticePanels {
public:
    virtual ~NoticePanels() = default;
    // Removes the waiting prompts of the app (every app when absent) without deciding them.
    virtual void dismissPrompt(const std::optional<QString>& appName) = 0;
    // Makes the visible notice key; whether it did.
    virtual bool makeVisibleNoticeKey() = 0;
    virtual void enqueuePrompt(const PromptNotice& prompt) { Q_UNUSED(prompt) }
    // A closed capture gate's notice; onOpen opens its fix.
    virtual void showGate(const CaptureGateNotice& notice, const std::optional<DetectedApp>& app,
                          std::function<void()> onOpen) {
        Q_UNUSED(notice)
        Q_UNUSED(app)
        Q_UNUSED(onOpen)
    }
};

// In-app toasts.
class ToastPanel {
public:
    enum class Kind { success, failure, status };
    virtual ~ToastPanel() = default;
    virtual void show(const QString& title, const QString& body, Kind kind,
                      std::optional<NoticeAction> action) = 0;
};

// The floating recording pill over the model's recording, pill row and saved moment.
class RecordingPill {
public:
    virtual ~RecordingPill() = default;
    // Shows (or keeps) the pill over the model's state.
    virtual void show(AppModel& model) = 0;
    virtual void hide() = 0;
    // Keeps the pill for the seconds after a stop, then hides it.
    virtual void stopped(double holdingForSeconds) = 0;
};

// Screen-reader announcements.
class Announcer {
public:
    virtual ~Announcer() = default;
    virtual void post(const Announcement& announcement) = 0;
};

// Whether the Calls window is the key window of the active application.
class WindowState {
public:
    virtual ~WindowState() = default;
    virtual bool callsWindowIsKey() const = 0;
};

// Stand-ins until the views exist: they show nothing.
// Brings the application forward around a window opening: prepare() just before the opener runs
// (the application becomes a regular one), activate() after it, outside QA mode only.
class WindowActivation {
public:
    virtual ~WindowActivation() = default;
    virtual void prepare() = 0;
    virtual void activate() = 0;
};

struct SilentSurfaces : Notifier,
                        NoticePanels,
                        ToastPanel,
                        RecordingPill,
                        Announcer,
                        WindowState,
                        WindowActivation {
    void setHandlers(Handlers handlers) override { handlers_ = std::move(handlers); }
    void registerCategories() override {}
    void requestAuthorization() override {}
    void post(const NoticeEvent&, std::optional<QString>, std::optional<QString>,
              std::optional<NoticeAction>) override {}
    void withdrawCallDetected(const QString&) override {}
    void withdrawAllCallDetected() override {}
    void dismissPrompt(const std::optional<QString>&) override {}
    bool makeVisibleNoticeKey() override { return false; }
    void show(const QString&, const QString&, ToastPanel::Kind, std::optional<NoticeAction>) override {}
    void show(AppModel&) override {}
    void hide() override {}
    void stopped(double) override {}
    void post(const Announcement&) override {}
    bool callsWindowIsKey() const override { return false; }
    void prepare() override {}
    void activate() override {}

    Handlers handlers_;
};

} // namespace corvane
