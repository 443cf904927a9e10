#include "UI/ViewModels/QA/QAModeWindows.h"

#include "Support/Foundation/Clock.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/TimerScheduler.h"
#include "Support/QA/QAMode.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {
// An input event counts as the cause of an activation that follows it this soon.
constexpr double inputCountsForSeconds = 1.0;

QString titleOf(const QWindow* window) {
    return window && !window->title().isEmpty() ? window->title() : QStringLiteral("a window");
}

double clamped(double wanted, int least, int most, int fallback) {
    if (!std::isfinite(wanted))
        return fallback;
    return std::clamp(wanted, double(least), double(std::max(least, most)));
}
} // namespace

QAModeWindows::QAModeWindows(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)),
      requestedSize_(QAMode::requestedSize(services_.windowSize)) {}

QAModeWindows::~QAModeWindows() {
    if (watching_ && qApp)
        qApp->removeEventFilter(this);
}

const std::optional<Display>& QAModeWindows::screen() {
    if (!screenChosen_) {
        screenChosen_ = true;
        if (services_.qaMode && services_.displays) {
            const auto displays = services_.displays->displays();
            if (const auto index =
                    QAMode::chooseScreen(displays, services_.displays->pointer(), services_.wantedScreen))
                screen_ = displays[*index];
        }
    }
    return screen_;
}

QAModeWindows::Placed* QAModeWindows::find(const QWindow* window) {
    for (Placed& entry : placed_) {
        if (entry.window && entry.window == window)
            return &entry;
    }
    return nullptr;
}

bool QAModeWindows::hasPlaced(const QWindow* window) const {
    return std::any_of(placed_.begin(), placed_.end(),
                       [window](const Placed& entry) { return entry.window && entry.window == window; });
}

void QAModeWindows::place(QWindow* window) {
    if (!window || !services_.qaMode || !screen() || hasPlaced(window))
        return;
    placed_.push_back({window, {}, false});
    // A new window at a gone window's address is a new window.
    connect(window, &QObject::destroyed, this, [this, window] {
        std::erase_if(placed_,
                      [window](const Placed& entry) { return !entry.window || entry.window == window; });
    });
    // A window about to show takes its own frame as it maps; centre it once it is on screen.
    if (window->isVisible()) {
        center(window);
    } else {
        auto* once = new QObject(this);
        connect(window, &QWindow::visibleChanged, once, [this, once, window](bool visible) {
            if (!visible)
                return;
            delete once;
            if (find(window))
                center(window);
        });
        connect(window, &QObject::destroyed, once, [once] { delete once; });
    }
    const auto moved = [this, window] {
        Placed* entry = find(window);
        if (!entry || placing_ || entry->checkQueued)
            return;
        // Both coordinates of one move arrive separately; look once they have.
        entry->checkQueued = true;
        QTimer::singleShot(0, this, [this, guarded = QPointer<QWindow>(window)] {
            if (guarded)
                checkMove(guarded);
        });
    };
    connect(window, &QWindow::xChanged, this, moved);
    connect(window, &QWindow::yChanged, this, moved);
}

void QAModeWindows::checkMove(QWindow* window) {
    Placed* entry = find(window);
    if (!entry)
        return;
    entry->checkQueued = false;
    if (window->geometry() == entry->frame)
        return;
    Log::info(QStringLiteral("qa mode: ") + titleOf(window) + QStringLiteral(" moved on its own to ") +
              QAMode::frameText(window->geometry()) + QStringLiteral(", putting it back"));
    center(window);
}

void QAModeWindows::center(QWindow* window) {
    const Display display = *screen();
    placing_ = true;
    const QRect visible = display.available;
    double width = window->width();
    double height = window->height();
    if (requestedSize_) {
        width =
            clamped(requestedSize_->width(), window->minimumWidth(), window->maximumWidth(), window->width());
        height = clamped(requestedSize_->height(), window->minimumHeight(), window->maximumHeight(),
                         window->height());
    }
    width = std::min(width, double(visible.width()));
    height = std::min(height, double(visible.height()));
    const QPointF middle = QRectF(visible).center();
    const QRect frame(int(std::lround(middle.x() - width / 2)), int(std::lround(middle.y() - height / 2)),
                      int(std::lround(width)), int(std::lround(height)));
    window->setGeometry(frame);
    if (Placed* entry = find(window))
        entry->frame = frame;
    Log::info(QStringLiteral("qa mode: placed ") + titleOf(window) + QStringLiteral(" on ") + display.name +
              QStringLiteral(" at ") + QAMode::frameText(frame));
    placing_ = false;
}

void QAModeWindows::announce() {
    if (!services_.qaMode)
        return;
    const auto& display = screen();
    Log::info(QAMode::announcement(services_.testVariablesAreSet, services_.defaultHome,
                                   display ? std::optional(display->name) : std::nullopt));
    if (watching_)
        return;
    watching_ = true;
    if (applicationIsActive())
        report(QStringLiteral(
                   "it was already active when it finished launching, so it was not launched with open -g"),
               false);
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        application->installEventFilter(this);
        connect(application, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive)
                        didBecomeActive();
                });
    }
}

std::optional<QString> QAModeWindows::inputEventName(const QEvent& event) {
    const auto mouse = [&event](const char* down) -> std::optional<QString> {
        const auto button = static_cast<const QMouseEvent&>(event).button();
        const QString which = button == Qt::LeftButton    ? QStringLiteral("left")
                              : button == Qt::RightButton ? QStringLiteral("right")
                                                          : QStringLiteral("other");
        return which + QLatin1String(down);
    };
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return mouse(" mouse down");
    case QEvent::MouseButtonRelease:
        return mouse(" mouse up");
    case QEvent::KeyPress:
        return QStringLiteral("key down");
    case QEvent::KeyRelease:
        return QStringLiteral("key up");
    default:
        return std::nullopt;
    }
}

bool QAModeWindows::eventFilter(QObject* watched, QEvent* event) {
    // Only what reaches a window counts, once, however many objects pass it on.
    if (qobject_cast<QWindow*>(watched)) {
        if (auto name = inputEventName(*event)) {
            lastInput_ = std::move(name);
            lastInputAt_ = services_.clock->now();
        }
    }
    return QObject::eventFilter(watched, event);
}

void QAModeWindows::didBecomeActive() {
    std::optional<QString> input;
    if (lastInput_ && secondsBetween(lastInputAt_, services_.clock->now()) <= inputCountsForSeconds)
        input = lastInput_;
    lastInput_.reset();
    if (input)
        report(*input + QStringLiteral(" event"), true);
    else
        report(QStringLiteral("no mouse or key event, so nobody clicked it"), false);
}

bool QAModeWindows::applicationIsActive() const {
    return services_.applicationIsActive && services_.applicationIsActive();
}

void QAModeWindows::report(const QString& how, bool causedByInput) {
    const auto key = services_.keyWindowTitle ? services_.keyWindowTitle() : std::nullopt;
    const QString keyTitle = !key             ? QStringLiteral("no key window")
                             : key->isEmpty() ? QStringLiteral("a window")
                                              : *key;
    Log::error(QStringLiteral("qa mode: this instance became active and took the focus, NSApp.isActive: ") +
               (applicationIsActive() ? QStringLiteral("true") : QStringLiteral("false")) +
               QStringLiteral(", key window: ") + keyTitle + QStringLiteral(", ") + how);
    const auto decision = QAMode::decideActivation(owner_.has_value(), applicationIsActive(), causedByInput);
    if (decision.handsFocusBack)
        handFocusBack();
    else
        Log::info(QStringLiteral("qa mode: leaving the focus where it is, ") + decision.reason);
}

void QAModeWindows::handFocusBack() {
    if (!owner_ || !services_.frontmost)
        return;
    const FrontmostWindow owner = *owner_;
    services_.frontmost->activate(owner);
    // The window manager has taken the request when it names the owner's window in front.
    const auto front = services_.frontmost->current();
    const bool accepted = front && front->windowId == owner.windowId;
    Log::info(QStringLiteral("qa mode: handed the focus back to ") +
              (owner.name.isEmpty() ? QStringLiteral("the app that had it") : owner.name) +
              QStringLiteral(", which the system ") +
              (accepted ? QStringLiteral("accepted") : QStringLiteral("refused")));
}

void QAModeWindows::noteOwnersApplication() {
    if (!services_.frontmost)
        return;
    if (const auto front = services_.frontmost->current(); front && front->pid != services_.ownPid)
        owner_ = front;
}

void QAModeWindows::rememberOwnersApplication() {
    if (!services_.qaMode || ownerPoll_)
        return;
    noteOwnersApplication();
    ownerPoll_ = services_.timers->repeating(1.0, [this] { noteOwnersApplication(); });
}

} // namespace corvane
