#pragma once

#include "AppModel/Surfaces.h"
#include "Support/Foundation/Date.h"
#include "UI/ViewModels/Notices/NoticeQueue.h"

#include <QIcon>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

class Clock;
class FloatingPanels;
class NoticePanelController;
class Timer;
class TimerScheduler;

// The picture at a card's leading edge.
struct LeadingImage {
    enum class Kind { app, detectedAppFallback, corvane, attention };
    Kind kind = Kind::corvane;
    QIcon icon; // for app

    // Symbols bounce once after the card has settled; pictures (app icons, our own) do not.
    bool bounces() const { return kind == Kind::detectedAppFallback || kind == Kind::attention; }
};

// One in-app notice or call prompt.
struct Notice {
    enum class Kind { prompt, gate, success, failure, status };

    QUuid id = QUuid::createUuid();
    Kind kind = Kind::status;
    std::optional<DetectedApp> app;
    QString title;
    QString message;
    // Seconds until it closes by itself; 0 or less: it stays.
    double duration = 0;
    QString actionLabel;
    bool startsCompact = false;
    std::function<void()> action;
    std::function<void(PromptDecision)> decision;
    LeadingImage leadingImage;

    bool concernsADetectedCall() const { return kind == Kind::prompt || (kind == Kind::gate && app); }
    NoticeTier queueTier() const {
        return concernsADetectedCall() ? NoticeTier::call
               : kind == Kind::failure ? NoticeTier::failure
                                       : NoticeTier::ordinary;
    }
};
QString rawValue(Notice::Kind kind);

// The countdown of one shown notice.
struct NoticeDrain {
    double duration = 0;
    double remaining = 1; // fraction still to run
    double elapsed = 0;
};

// One notice on screen.
class NoticeSlot : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool compact READ compact NOTIFY compactChanged)
    Q_PROPERTY(double remaining READ remaining NOTIFY remainingChanged)
    Q_PROPERTY(int closesInSeconds READ closesInSecondsOrNone NOTIFY closesInSecondsChanged)
    Q_PROPERTY(bool isKey READ isKey WRITE setKey NOTIFY isKeyChanged)
    Q_PROPERTY(int symbolBounces READ symbolBounces NOTIFY symbolBouncesChanged)

public:
    explicit NoticeSlot(Notice notice);

    const Notice& notice() const { return notice_; }
    const std::optional<NoticeDrain>& drain() const { return drain_; }
    bool compact() const { return compact_; }
    double remaining() const { return drain_ ? drain_->remaining : 1; }
    std::optional<int> closesInSeconds() const { return closesInSeconds_; }
    int closesInSecondsOrNone() const { return closesInSeconds_.value_or(-1); }
    bool isKey() const { return isKey_; }
    // Counts up once, 0.47 s after the card appeared: the leading symbol bounces on each change.
    int symbolBounces() const { return symbolBounces_; }
    bool hasLeft() const { return hasLeft_; }
    std::optional<int> panel() const { return panel_; }
    std::optional<QPointF> anchor() const { return anchor_; }

    // What the view reports; each pauses the countdown.
    void setKey(bool key);
    void setHovering(bool hovering) { hovering_ = hovering; }
    void setAssistiveFocused(bool focused) { assistiveFocused_ = focused; }
    bool isPaused() const { return compact_ || hovering_ || isKey_ || assistiveFocused_; }

signals:
    void compactChanged();
    void remainingChanged();
    void closesInSecondsChanged();
    void isKeyChanged();
    void symbolBouncesChanged();

private:
    friend class NoticePanelController;
    Notice notice_;
    std::optional<NoticeDrain> drain_;
    bool compact_ = false;
    std::optional<int> closesInSeconds_;
    bool isKey_ = false;
    int symbolBounces_ = 0;
    bool hasLeft_ = false;
    bool hovering_ = false;
    bool assistiveFocused_ = false;
    std::optional<int> panel_;
    std::optional<QPointF> anchor_;
};

// Where the controller's slots are drawn: floating panels in the application, a fake in tests.
class NoticePanelHost {
public:
    virtual ~NoticePanelHost() = default;
    // Builds the slot's view in a new floating panel that may become key; the panel's id.
    virtual int build(NoticeSlot& slot, NoticePanelController& controller) = 0;
    // The card's size, without the window's shadow band.
    virtual QSizeF contentSize(int panel) const = 0;
    virtual void move(int panel, QPointF origin, bool animated) = 0;
    // Re-measures the collapsed card; placing turns its size into its frame. The frame.
    virtual QRectF collapse(int panel, std::function<QRectF(QSizeF)> placing) = 0;
    virtual void enter(int panel) = 0;
    virtual void leave(int panel, std::function<void()> done) = 0;
    virtual bool isVisible(int panel) const = 0;
    // Visible, or still playing its exit.
    virtual bool isOnScreen(int panel) const { return isVisible(panel); }
    virtual void makeKey(int panel) = 0;
    virtual bool reducesMotion() const = 0;
};

// The in-app notices near the bottom-right corner: one full notice with a countdown, one compact
// card after a prompt timed out, and the rest waiting in a tiered queue. Main thread only.
class NoticePanelController : public QObject, public NoticePanels {
    Q_OBJECT
    Q_PROPERTY(int leaving READ leaving NOTIFY leavingChanged)

public:
    struct Services {
        NoticePanelHost* host = nullptr; // required
        Clock* clock = nullptr;          // required
        TimerScheduler* timers = nullptr;
        Announcer* announcer = nullptr;
        FloatingPanels* panels = nullptr; // null: FloatingPanels::shared()
        // Whether QA mode refuses the keyboard; empty: QAMode::isActive().
        std::function<bool()> qaMode;
        // Leading images of apps, by their detected app. Empty: the fallback glyph.
        std::function<LeadingImage(const DetectedApp&)> appImage;
    };

    explicit NoticePanelController(Services services, QObject* parent = nullptr);
    ~NoticePanelController() override;

    void enqueue(Notice notice);
    void answer(NoticeSlot* slot, PromptDecision decision);
    void dismiss(NoticeSlot* slot);
    void open(NoticeSlot* slot);

    // NoticePanels
    void dismissPrompt(const std::optional<QString>& appName) override;
    bool makeVisibleNoticeKey() override;
    void enqueuePrompt(const PromptNotice& prompt) override;
    void showGate(const CaptureGateNotice& notice, const std::optional<DetectedApp>& app,
                  std::function<void()> onOpen) override;

    QList<NoticeSlot*> visibleNotices() const;
    NoticeSlot* active() const { return active_.get(); }
    NoticeSlot* resident() const { return resident_.get(); }
    const QList<Notice>& waiting() const { return queue_.waiting; }
    int leaving() const { return leaving_; }
    Date leavingSince() const { return leavingSince_; }
    LeadingImage leadingImage(Notice::Kind kind, const std::optional<DetectedApp>& app) const;
    // Whether the panel is on screen now, leaving or not (false once it is gone).
    bool panelIsOnScreen(int panel) const { return services_.host->isOnScreen(panel); }

signals:
    void leavingChanged();
    void slotsChanged();

private:
    using SlotPointer = std::shared_ptr<NoticeSlot>;

    SlotPointer find(NoticeSlot* slot) const;
    void settle(SlotPointer slot);
    void build(const SlotPointer& slot);
    void next();
    void leave(SlotPointer slot, std::function<void()> then = {});
    void scheduleNext(double delay);
    void later(double delay, std::function<void()> action);
    void startDrainOnceSettled(const SlotPointer& slot);
    void bounceSymbolOnceSettled(const SlotPointer& slot);
    void startTimer();
    void tick();
    void timeOut(SlotPointer slot);
    void repositionAll(bool animated);
    void reposition(const SlotPointer& slot, bool animated);
    QRectF placement(NoticeSlot& slot, QSizeF size);

    Services services_;
    FloatingPanels& panels_;
    SlotPointer active_;
    SlotPointer resident_;
    NoticeQueue<Notice> queue_;
    std::unique_ptr<Timer> timer_;
    std::vector<std::unique_ptr<Timer>> delayed_;
    int pendingSwaps_ = 0;
    int leaving_ = 0;
    Date leavingSince_{};
    // Slots whose exit is still playing, kept alive until it ends.
    QList<SlotPointer> departing_;
};

} // namespace corvane
