#pragma once

#include "Support/Foundation/TimerScheduler.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class ScreenReaderStatus;

// One toast: a new id restarts the countdown. Equal when the ids are.
struct TransientNoticeMessage {
    QUuid id = QUuid::createUuid();
    QString text;
    std::optional<QString> actionTitle;
    std::function<void()> action;

    bool hasAction() const { return actionTitle.has_value() && static_cast<bool>(action); }
    bool operator==(const TransientNoticeMessage& other) const { return id == other.id; }
};

// A window's transient notice: the message it holds, and the countdown of the shown one in
// whole ticks of 0.1 s, paused while hovered or focused.
class TransientNoticeController : public QObject {
    Q_OBJECT

public:
    static constexpr double tick = 0.1;

    TransientNoticeController(TimerScheduler& timers, const ScreenReaderStatus* screenReader,
                              QObject* parent = nullptr);
    ~TransientNoticeController() override;

    // 6 s with an action (20 s while a screen reader runs), 1.2 s without one.
    static double lifetime(bool hasAction, bool screenReaderRuns);
    static int lifetimeTicks(double lifetime);

    const std::optional<TransientNoticeMessage>& message() const { return message_; }
    void show(TransientNoticeMessage message);
    // Clears the message, but only while it is still the one with this id.
    void dismiss(const QUuid& id);

    void setHovering(bool hovering);
    void setActionFocused(bool focused);
    void setFocusWithin(bool focused);
    bool isPaused() const { return hovering_ || actionFocused_ || focusWithin_; }
    // Runs the action, then dismisses this notice.
    void runAction();

    int elapsedTicks() const { return elapsedTicks_; }
    int lifetimeTicks() const { return lifetimeTicks_; }

signals:
    void messageChanged();

private:
    void onTick();

    TimerScheduler& timers_;
    const ScreenReaderStatus* screenReader_;
    std::optional<TransientNoticeMessage> message_;
    std::unique_ptr<Timer> ticker_;
    int elapsedTicks_ = 0;
    int lifetimeTicks_ = 0;
    bool hovering_ = false;
    bool actionFocused_ = false;
    bool focusWithin_ = false;
    bool inTick_ = false;
};

} // namespace corvane
