#include "UI/ViewModels/Design/TransientNoticeController.h"

#include "Platform/ScreenReaderStatus.h"
#include "Support/Desktop/Announcements.h"

#include <cmath>

namespace corvane {

TransientNoticeController::TransientNoticeController(TimerScheduler& timers,
                                                     const ScreenReaderStatus* screenReader, QObject* parent)
    : QObject(parent), timers_(timers), screenReader_(screenReader) {}

TransientNoticeController::~TransientNoticeController() = default;

double TransientNoticeController::lifetime(bool hasAction, bool screenReaderRuns) {
    if (!hasAction)
        return 1.2;
    return screenReaderRuns ? 20 : 6;
}

int TransientNoticeController::lifetimeTicks(double seconds) {
    // Counted in whole ticks: sixty additions of 0.1 fall short of 6.0.
    return static_cast<int>(std::lround(seconds / tick));
}

void TransientNoticeController::show(TransientNoticeMessage message) {
    const bool sameId = message_ && message_->id == message.id;
    message_ = std::move(message);
    if (!sameId) {
        const bool reader = screenReader_ && screenReader_->isRunning();
        lifetimeTicks_ = lifetimeTicks(lifetime(message_->hasAction(), reader));
        elapsedTicks_ = 0;
        hovering_ = actionFocused_ = focusWithin_ = false;
        if (!ticker_ || !ticker_->isActive())
            ticker_ = timers_.repeating(tick, [this] { onTick(); });
        Announcements::post(message_->text, Announcements::lowPriority);
    }
    emit messageChanged();
}

void TransientNoticeController::dismiss(const QUuid& id) {
    if (!message_ || message_->id != id)
        return;
    message_.reset();
    // A timer is not destroyed from inside its own action: the tick stops it after dismissing.
    if (!inTick_)
        ticker_.reset();
    emit messageChanged();
}

void TransientNoticeController::setHovering(bool hovering) {
    hovering_ = hovering;
}

void TransientNoticeController::setActionFocused(bool focused) {
    actionFocused_ = focused;
}

void TransientNoticeController::setFocusWithin(bool focused) {
    focusWithin_ = focused;
}

void TransientNoticeController::runAction() {
    if (!message_)
        return;
    const TransientNoticeMessage running = *message_;
    if (running.action)
        running.action();
    dismiss(running.id);
}

void TransientNoticeController::onTick() {
    if (message_) {
        inTick_ = true;
        if (!isPaused())
            ++elapsedTicks_;
        // Checked on every tick, paused or not.
        if (lifetimeTicks_ <= elapsedTicks_)
            dismiss(message_->id); // may show the next message at once
        inTick_ = false;
    }
    if (!message_ && ticker_)
        ticker_->cancel();
}

} // namespace corvane
