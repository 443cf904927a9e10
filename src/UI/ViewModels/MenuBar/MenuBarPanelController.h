#pragma once

#include "AppModel/Surfaces.h"
#include "Store/CallActivity.h"
#include "Store/CallModels.h"
#include "UI/ViewModels/MenuBar/HeroContent.h"
#include "UI/ViewModels/MenuBar/HeroState.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class AppModel;
class Clock;
class Timer;
class TimerScheduler;

// What the menu-bar panel shows and does: the hero of the model's state, the five most recent
// calls and the footer's quit title, refreshed when the model or the store publishes and, while a
// panel shows them, once a second for the clocks. No widgets; main thread only.
class MenuBarPanelController : public QObject {
    Q_OBJECT

public:
    struct RecentRow {
        QString id;
        QString title;
        QString detail; // "<source> · <short time>"
        CallStatus status = CallStatus::recorded;
        CallActivity activity = CallActivity::Settled{};
        std::optional<QString> stage;
        QString accessibleValue;
        bool operator==(const RecentRow&) const = default;
    };

    // What the panel's controls do; each empty one does nothing.
    struct Actions {
        std::function<void(AppWindow)> open;
        std::function<void(const QString&)> showCall;
        std::function<void()> stopRecording;
        std::function<void()> copyNotice;
        std::function<void(const std::optional<WatchedApp>&)> startRecording;
        std::function<void()> openConfigFile;
        std::function<void()> openMicrophoneSettings;
        std::function<void()> quit;
    };

    MenuBarPanelController(const Clock& clock, TimerScheduler& timers, QObject* parent = nullptr);
    ~MenuBarPanelController() override;

    // Follows the model, its store and "setupCompletedVersion"; its commands run the model's.
    void follow(AppModel& model, Actions extra = {});
    // Fixed content without a model: previews and snapshots.
    void preview(const HeroContent::Inputs& inputs, bool setupComplete, QList<RecentRow> recent);
    void setActions(Actions actions) { actions_ = std::move(actions); }
    // A panel showing the content comes and goes: the clocks tick only while one shows.
    void panelShown();
    void panelHidden();
    bool isTicking() const { return tick_ != nullptr; }

    HeroState heroState() const { return state_; }
    const HeroContent& hero() const { return hero_; }
    const QList<RecentRow>& recent() const { return recent_; }
    QString quitTitle() const;

    // The row for a call, as the panel lists it.
    static RecentRow rowOf(const CallRecord& record, const CallActivity& activity,
                           const std::optional<QString>& stage);
    static QString detailLine(const CallRecord& record);

    void run(HeroContent::Action action);
    void showCall(const QString& id);
    void openCalls();
    void openSettings();
    void quit();

signals:
    // The state changed: a new hero replaces the old.
    void heroStateChanged();
    // The same hero's texts changed (a clock ticked, a line changed).
    void heroChanged();
    void recentChanged();
    void quitTitleChanged();
    // A control ran that closes the panel.
    void closeRequested();

private:
    void refresh();
    void refreshLater();
    void publish(const HeroContent::Inputs& inputs, bool setupComplete, QList<RecentRow> recent);

    const Clock& clock_;
    TimerScheduler& timers_;
    QPointer<AppModel> model_;
    Actions actions_;
    HeroContent::Inputs inputs_;
    bool setupComplete_ = true;
    HeroState state_ = HeroState::listening;
    HeroContent hero_;
    QList<RecentRow> recent_;
    bool recording_ = false;
    bool refreshQueued_ = false;
    int panelsShown_ = 0;
    std::unique_ptr<Timer> tick_;
};

} // namespace corvane
