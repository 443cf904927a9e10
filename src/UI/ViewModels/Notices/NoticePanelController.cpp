#include "UI/ViewModels/Notices/NoticePanelController.h"

#include "Support/Foundation/Clock.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/TimerScheduler.h"
#include "Support/QA/QAMode.h"
#include "UI/ViewModels/Panels/FloatingPanels.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane {

namespace {
constexpr double tickSeconds = 0.1;
constexpr int mostWaiting = 3;

int closesIn(double duration, double elapsed) {
    const double left = std::max(duration - elapsed, 0.0);
    const double shown = std::round(std::min(std::ceil(left / 5) * 5, duration));
    // A prompt's duration comes from config.json and may be any number: bounded before it is an int.
    return std::isfinite(shown) ? int(std::clamp(shown, 0.0, double(std::numeric_limits<int>::max()))) : 0;
}

void logQueue(const QString& text) {
    Log::info(QStringLiteral("notice queue: ") + Log::value(text));
}
} // namespace

QString rawValue(Notice::Kind kind) {
    switch (kind) {
    case Notice::Kind::prompt:
        return QStringLiteral("prompt");
    case Notice::Kind::gate:
        return QStringLiteral("gate");
    case Notice::Kind::success:
        return QStringLiteral("success");
    case Notice::Kind::failure:
        return QStringLiteral("failure");
    case Notice::Kind::status:
        return QStringLiteral("status");
    }
    return {};
}

NoticeSlot::NoticeSlot(Notice notice) : notice_(std::move(notice)) {
    compact_ = notice_.startsCompact;
    if (notice_.duration > 0 && !notice_.startsCompact) {
        drain_ = NoticeDrain{notice_.duration, 1, 0};
        closesInSeconds_ = closesIn(notice_.duration, 0);
    }
}

void NoticeSlot::setKey(bool key) {
    if (key == isKey_)
        return;
    isKey_ = key;
    emit isKeyChanged();
}

NoticePanelController::NoticePanelController(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)),
      panels_(services_.panels ? *services_.panels : FloatingPanels::shared()) {
    if (!services_.timers)
        services_.timers = &TimerScheduler::main();
    if (!services_.qaMode)
        services_.qaMode = [] { return QAMode::isActive(); };
    leavingSince_ = Date{};
}

NoticePanelController::~NoticePanelController() {
    panels_.repositionNotice = nullptr;
}

QList<NoticeSlot*> NoticePanelController::visibleNotices() const {
    QList<NoticeSlot*> shown;
    for (const SlotPointer& slot : {active_, resident_}) {
        if (slot)
            shown << slot.get();
    }
    return shown;
}

NoticePanelController::SlotPointer NoticePanelController::find(NoticeSlot* slot) const {
    if (active_ && active_.get() == slot)
        return active_;
    if (resident_ && resident_.get() == slot)
        return resident_;
    for (const SlotPointer& departing : departing_) {
        if (departing.get() == slot)
            return departing;
    }
    return {};
}

LeadingImage NoticePanelController::leadingImage(Notice::Kind kind,
                                                 const std::optional<DetectedApp>& app) const {
    if (app)
        return services_.appImage ? services_.appImage(*app)
                                  : LeadingImage{LeadingImage::Kind::detectedAppFallback, {}};
    return {kind == Notice::Kind::failure ? LeadingImage::Kind::attention : LeadingImage::Kind::corvane, {}};
}

void NoticePanelController::enqueue(Notice notice) {
    if (notice.kind == Notice::Kind::gate) {
        const auto sameGate = [&](const Notice& other) {
            return other.kind == Notice::Kind::gate && other.title == notice.title &&
                   other.message == notice.message;
        };
        for (const NoticeSlot* slot : visibleNotices()) {
            if (sameGate(slot->notice()))
                return;
        }
        if (std::any_of(queue_.waiting.cbegin(), queue_.waiting.cend(), sameGate))
            return;
    }
    if (notice.startsCompact) {
        const auto slot = std::make_shared<NoticeSlot>(std::move(notice));
        settle(slot);
        build(slot);
        return;
    }
    using Admission = NoticeQueue<Notice>::Admission;
    const Admission verdict =
        NoticeQueue<Notice>::admission(notice, active_ ? &active_->notice_ : nullptr, pendingSwaps_ > 0);
    const QString kind = rawValue(notice.kind);
    switch (verdict) {
    case Admission::showNow:
        queue_.admit(std::move(notice));
        next();
        break;
    case Admission::wait: {
        const QList<Notice> dropped = queue_.admit(std::move(notice));
        logQueue(
            QStringLiteral("%1 notice waits behind %2 other(s)").arg(kind).arg(queue_.waiting.size() - 1));
        for (const Notice& gone : dropped)
            logQueue(QStringLiteral("dropped the oldest %1 notice to keep at most %2 waiting")
                         .arg(rawValue(gone.kind))
                         .arg(mostWaiting));
        break;
    }
    case Admission::replace:
        queue_.admit(std::move(notice));
        if (active_) {
            logQueue(QStringLiteral("a new call notice replaces the %1 notice that was showing")
                         .arg(rawValue(active_->notice_.kind)));
            leave(active_);
        }
        scheduleNext(0.1);
        break;
    case Admission::displace:
        if (active_) {
            logQueue(QStringLiteral("the call notice displaces the %1 toast, which re-enters after the call "
                                    "notice resolves")
                         .arg(rawValue(active_->notice_.kind)));
            queue_.readmitAtHead(active_->notice_);
            leave(active_);
        }
        queue_.admit(std::move(notice));
        scheduleNext(0.1);
        break;
    }
    emit slotsChanged();
}

void NoticePanelController::settle(SlotPointer slot) {
    if (resident_ && resident_ != slot)
        leave(resident_);
    resident_ = slot;
}

void NoticePanelController::build(const SlotPointer& slot) {
    slot->panel_ = services_.host->build(*slot, *this);
    QPointer self(this);
    panels_.repositionNotice = [self](bool animated) {
        if (self)
            self->repositionAll(animated);
    };
    reposition(slot, false);
    services_.host->enter(*slot->panel_);
    bounceSymbolOnceSettled(slot);
    const Notice::Kind kind = slot->notice_.kind;
    if (services_.announcer &&
        (kind == Notice::Kind::success || kind == Notice::Kind::failure || kind == Notice::Kind::status))
        services_.announcer->post({slot->notice_.title + QStringLiteral(". ") + slot->notice_.message,
                                   Announcement::Priority::high});
    emit slotsChanged();
}

void NoticePanelController::next() {
    if (active_ || pendingSwaps_ > 0 || queue_.waiting.isEmpty())
        return;
    active_ = std::make_shared<NoticeSlot>(queue_.waiting.takeFirst());
    build(active_);
    startDrainOnceSettled(active_);
}

void NoticePanelController::later(double delay, std::function<void()> action) {
    std::erase_if(delayed_, [](const std::unique_ptr<Timer>& timer) { return !timer->isActive(); });
    QPointer self(this);
    delayed_.push_back(services_.timers->once(delay, [self, action = std::move(action)] {
        if (self)
            action();
    }));
}

void NoticePanelController::scheduleNext(double delay) {
    ++pendingSwaps_;
    later(delay, [this] {
        --pendingSwaps_;
        next();
    });
}

void NoticePanelController::startDrainOnceSettled(const SlotPointer& slot) {
    if (!slot->drain_)
        return;
    std::weak_ptr<NoticeSlot> weak = slot;
    later(services_.host->reducesMotion() ? 0.15 : 0.35, [this, weak] {
        const SlotPointer still = weak.lock();
        if (still && still == active_)
            startTimer();
    });
}

void NoticePanelController::bounceSymbolOnceSettled(const SlotPointer& slot) {
    // The entrance settles in 0.35 s; the bounce follows a little after.
    std::weak_ptr<NoticeSlot> weak = slot;
    later(0.35 + 0.12, [weak] {
        const SlotPointer still = weak.lock();
        if (!still || still->hasLeft_)
            return;
        ++still->symbolBounces_;
        emit still->symbolBouncesChanged();
    });
}

void NoticePanelController::startTimer() {
    timer_.reset();
    if (!active_ || !active_->drain_ || active_->compact_)
        return;
    QPointer self(this);
    timer_ = services_.timers->repeating(tickSeconds, [self] {
        if (self)
            self->tick();
    });
}

void NoticePanelController::tick() {
    const SlotPointer slot = active_;
    if (!slot || !slot->drain_ || slot->isPaused())
        return;
    NoticeDrain& drain = *slot->drain_;
    drain.elapsed += tickSeconds;
    drain.remaining = std::max(1 - drain.elapsed / drain.duration, 0.0);
    emit slot->remainingChanged();
    const int seconds = closesIn(drain.duration, drain.elapsed);
    if (slot->closesInSeconds_ != seconds) {
        slot->closesInSeconds_ = seconds;
        emit slot->closesInSecondsChanged();
    }
    if (drain.elapsed >= drain.duration)
        timeOut(slot);
}

void NoticePanelController::timeOut(SlotPointer slot) {
    if (slot->notice_.kind != Notice::Kind::prompt) {
        if (slot->hasLeft_)
            return;
        const bool wasActive = slot == active_;
        leave(slot);
        if (wasActive)
            scheduleNext(0.1);
        return;
    }
    if (slot == active_) {
        active_.reset();
        timer_.reset();
    }
    settle(slot);
    if (slot->notice_.decision)
        slot->notice_.decision(PromptDecision::decline());
    slot->closesInSeconds_.reset();
    emit slot->closesInSecondsChanged();
    slot->compact_ = true;
    emit slot->compactChanged();
    if (slot->panel_) {
        const QRectF frame = services_.host->collapse(
            *slot->panel_, [this, slot](QSizeF size) { return placement(*slot, size); });
        panels_.occupantFrames[FloatingPanels::Occupant::compactNotice] = frame;
        FloatingPanels::logPresentation(frame, QStringLiteral("compact notice"));
    } else {
        panels_.occupantFrames.erase(FloatingPanels::Occupant::compactNotice);
    }
    scheduleNext(0.3);
    emit slotsChanged();
}

void NoticePanelController::leave(SlotPointer slot, std::function<void()> then) {
    if (!slot || slot->hasLeft_)
        return;
    slot->hasLeft_ = true;
    if (slot == active_) {
        active_.reset();
        timer_.reset();
    }
    if (slot == resident_) {
        resident_.reset();
        panels_.occupantFrames.erase(FloatingPanels::Occupant::compactNotice);
        if (panels_.repositionNotice)
            panels_.repositionNotice(true);
    }
    const std::optional<int> panel = std::exchange(slot->panel_, std::nullopt);
    emit slotsChanged();
    if (!panel) {
        if (then)
            then();
        return;
    }
    ++leaving_;
    leavingSince_ = services_.clock->now();
    emit leavingChanged();
    departing_.append(slot);
    QPointer self(this);
    services_.host->leave(*panel, [self, slot, then = std::move(then)] {
        if (self) {
            --self->leaving_;
            self->departing_.removeOne(slot);
            emit self->leavingChanged();
        }
        if (then)
            then();
    });
}

void NoticePanelController::repositionAll(bool animated) {
    if (resident_)
        reposition(resident_, animated);
    if (active_)
        reposition(active_, animated);
}

void NoticePanelController::reposition(const SlotPointer& slot, bool animated) {
    if (!slot->panel_)
        return;
    const QRectF frame = placement(*slot, services_.host->contentSize(*slot->panel_));
    services_.host->move(*slot->panel_, frame.topLeft(), animated);
    if (slot == resident_)
        panels_.occupantFrames[FloatingPanels::Occupant::compactNotice] = frame;
    FloatingPanels::logPresentation(frame, slot->compact_ ? QStringLiteral("compact notice")
                                                          : QStringLiteral("notice"));
}

QRectF NoticePanelController::placement(NoticeSlot& slot, QSizeF size) {
    // Panel coordinates, y upward: the anchor is the card's bottom-right corner, fixed for the slot.
    if (!slot.anchor_) {
        const QPointF origin = FloatingPanels::origin(size);
        slot.anchor_ = QPointF(origin.x() + size.width(), origin.y());
    }
    const QRectF frame(slot.anchor_->x() - size.width(), slot.anchor_->y(), size.width(), size.height());
    const bool isResident = resident_.get() == &slot;
    const QRectF lifted = panels_.placedAboveOccupants(
        frame, isResident ? std::optional(FloatingPanels::Occupant::compactNotice) : std::nullopt, 8);
    return FloatingPanels::keptOnScreen(lifted, 16);
}

void NoticePanelController::answer(NoticeSlot* raw, PromptDecision decision) {
    const SlotPointer slot = find(raw);
    if (!slot || slot->hasLeft_)
        return;
    const bool wasActive = slot == active_;
    const auto decide = slot->notice_.decision;
    leave(slot);
    if (wasActive)
        scheduleNext(0.1);
    if (decide)
        decide(decision);
}

void NoticePanelController::dismiss(NoticeSlot* raw) {
    const SlotPointer slot = find(raw);
    if (!slot || slot->hasLeft_)
        return;
    const bool wasActive = slot == active_;
    leave(slot);
    if (wasActive)
        scheduleNext(0.1);
}

void NoticePanelController::open(NoticeSlot* raw) {
    const SlotPointer slot = find(raw);
    if (!slot || slot->hasLeft_)
        return;
    const bool wasActive = slot == active_;
    leave(slot, slot->notice_.action);
    if (wasActive)
        scheduleNext(0.1);
}

void NoticePanelController::dismissPrompt(const std::optional<QString>& appName) {
    const auto matches = [&](const Notice& notice) {
        return notice.concernsADetectedCall() && (!appName || (notice.app && notice.app->name == *appName));
    };
    queue_.waiting.removeIf(matches);
    for (const SlotPointer& slot : {active_, resident_}) {
        if (!slot || slot->hasLeft_ || !matches(slot->notice_))
            continue;
        const bool wasActive = slot == active_;
        leave(slot);
        if (wasActive)
            scheduleNext(0.1);
    }
    emit slotsChanged();
}

bool NoticePanelController::makeVisibleNoticeKey() {
    const SlotPointer slot = active_ ? active_ : resident_;
    if (!slot || !slot->panel_ || !services_.host->isVisible(*slot->panel_))
        return false;
    if (services_.qaMode())
        Log::info(QStringLiteral("qa mode: a panel asked for the keyboard and was refused"));
    else
        services_.host->makeKey(*slot->panel_);
    return true;
}

void NoticePanelController::enqueuePrompt(const PromptNotice& prompt) {
    Notice notice;
    notice.id = prompt.id.isNull() ? QUuid::createUuid() : prompt.id;
    notice.kind = Notice::Kind::prompt;
    notice.app = prompt.app;
    notice.title = prompt.title;
    notice.message = prompt.message;
    notice.duration = prompt.duration;
    notice.startsCompact = prompt.compact;
    notice.decision = prompt.onDecision;
    notice.leadingImage = leadingImage(notice.kind, notice.app);
    enqueue(std::move(notice));
}

void NoticePanelController::showGate(const CaptureGateNotice& gate, const std::optional<DetectedApp>& app,
                                     std::function<void()> onOpen) {
    Notice notice;
    notice.kind = Notice::Kind::gate;
    notice.app = app;
    notice.title = gate.title;
    notice.message = gate.body;
    notice.duration = 30;
    notice.actionLabel = gate.actionLabel;
    notice.action = std::move(onOpen);
    notice.leadingImage = leadingImage(notice.kind, app);
    enqueue(std::move(notice));
}

} // namespace corvane
