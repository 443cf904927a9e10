#include "UI/Panels/FloatingPanel.h"

#include "Platform/FloatingWindows.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/TimerScheduler.h"
#include "Support/QA/QAMode.h"
#include "UI/Design/MotionPolicy.h"
#include "UI/Panels/PanelMeasure.h"
#include "UI/Panels/PanelSurface.h"
#include "UI/Panels/PanelWindowSystem.h"
#include "UI/ViewModels/Panels/FloatingPanels.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>

#include <cmath>

namespace corvane {

namespace {
// X11 toolkits activate a window on a press unless it declines focus; in QA mode no panel may
// take the keyboard, so there they all decline.
Qt::WindowFlags panelFlags(bool takesKeyboard) {
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    if (!takesKeyboard)
        flags |= Qt::WindowDoesNotAcceptFocus;
    return flags;
}

std::vector<QRect> rectangles(const QRegion& region) {
    return {region.begin(), region.end()};
}

// The card's soft shadow, falling into the band below it.
void paintShadow(QPainter& painter, const QRectF& card, const QRectF& window, double opacity) {
    if (opacity <= 0)
        return;
    painter.save();
    QPainterPath outside;
    outside.addRect(window);
    painter.setClipPath(outside.subtracted(PanelSurface::cardPath(card)));
    painter.setPen(Qt::NoPen);
    for (int step = 4; step >= 1; --step) {
        painter.setBrush(QColor(0, 0, 0, int(std::lround(14 * opacity))));
        const double grow = step * 1.5;
        painter.drawPath(PanelSurface::cardPath(card.adjusted(-grow, -grow + 2, grow, grow + 2)));
    }
    painter.restore();
}
} // namespace

FloatingPanel::FloatingPanel(QWidget* content, bool allowsKey, bool dragsWindow, Services services)
    : QWidget(nullptr, panelFlags(allowsKey && !services.qaMode.value_or(QAMode::isActive()))),
      content_(content), allowsKey_(allowsKey), dragsWindow_(dragsWindow),
      qaMode_(services.qaMode.value_or(QAMode::isActive())),
      clock_(services.clock ? *services.clock : Clock::system()),
      windows_(services.windows ? *services.windows : panelWindowSystem()),
      activate_(std::move(services.activate)) {
    presentation_ =
        new PanelPresentation(clock_, services.timers ? *services.timers : TimerScheduler::main(), this);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Without a compositor a translucent window shows black; the outline does the rounding instead.
    translucent_ = windows_.compositorRunning();
    if (translucent_)
        setAttribute(Qt::WA_TranslucentBackground);
    surface_ = new PanelSurface(content, this);
    surface_->setTranslucent(translucent_);
    hider_ = new QGraphicsOpacityEffect(surface_);
    hider_->setOpacity(0);
    hider_->setEnabled(false);
    surface_->setGraphicsEffect(hider_);
    connect(presentation_, &PanelPresentation::repaintNeeded, this, &FloatingPanel::presentationMoved);

    const QSize size = measuredSize(content);
    const QPointF origin = FloatingPanels::origin(QSizeF(size));
    setGeometry(qtWindowRect(QRectF(origin, QSizeF(size))));
    presentedAt_ = clock_.hostTimeNanos();

    winId();
    if (QWindow* handle = windowHandle())
        handle->installEventFilter(this);
    applyWindowSystem();
    presentationMoved();
}

FloatingPanel::~FloatingPanel() = default;

QRectF FloatingPanel::windowFrame(const QRectF& contentFrame) {
    return {contentFrame.x(), contentFrame.y() - band, contentFrame.width(), contentFrame.height() + band};
}

QRectF FloatingPanel::contentFrameOf(const QRectF& windowFrame) {
    return {windowFrame.x(), windowFrame.y() + band, windowFrame.width(),
            std::max(windowFrame.height() - band, 0.0)};
}

QRectF FloatingPanel::contentFrame() const {
    const QRect g = geometry();
    // In Qt's coordinates the band is the bottom of the window.
    const QRectF qtContent(g.x(), g.y(), g.width(), std::max(g.height() - band, 0));
    return FloatingPanels::screens().fromQt(qtContent);
}

QRect FloatingPanel::qtWindowRect(const QRectF& contentFrame) const {
    const QRectF qt = FloatingPanels::screens().toQt(contentFrame);
    return QRect(int(std::lround(qt.x())), int(std::lround(qt.y())), int(std::ceil(qt.width())),
                 int(std::ceil(qt.height())) + band);
}

QRectF FloatingPanel::cardRect() const {
    return QRectF(0, 0, width(), std::max(height() - band, 0));
}

void FloatingPanel::setContentFrame(const QRectF& frame, std::optional<WindowMotion> motion) {
    const QRect target = qtWindowRect(frame);
    if (motion)
        MotionPolicy::shared().animateFrame(this, target, *motion);
    else
        setGeometry(target);
}

QRectF FloatingPanel::resize(WindowMotion motion, double inset, std::function<QRectF(QSizeF)> placing,
                             std::function<void(QRectF)> alongside) {
    const QSize measured = measuredSize(content_);
    const double w = measured.width();
    const double h = measured.height();
    const QRectF current = contentFrame();
    if (h <= 0)
        return current;
    const bool needed =
        std::abs(h - current.height()) > 1 || std::abs(w - current.width()) > 1 || bool(placing);
    if (!needed)
        return current;
    QRectF next =
        placing ? placing(QSizeF(w, h)) : QRectF(current.x() + current.width() - w, current.y(), w, h);
    next = FloatingPanels::keptOnScreen(next, inset);
    if (next == current)
        return current;
    MotionPolicy::shared().animateFrame(this, qtWindowRect(next), motion, [alongside, next] {
        if (alongside)
            alongside(next);
    });
    return next;
}

void FloatingPanel::move(QPointF origin, bool animated) {
    const QRectF current = contentFrame();
    setContentFrame(QRectF(origin, current.size()),
                    animated ? std::optional<WindowMotion>(WindowMotion::pillResize) : std::nullopt);
}

QRectF FloatingPanel::clamp(double inset) {
    const QRectF current = contentFrame();
    const QRectF result = FloatingPanels::keptOnScreen(current, inset);
    if (result.topLeft() == current.topLeft())
        return result;
    setContentFrame(result, std::nullopt);
    return result;
}

void FloatingPanel::markPresented() {
    presentedAt_ = clock_.hostTimeNanos();
}

void FloatingPanel::present() {
    markPresented();
    presentation_->enter(this);
}

void FloatingPanel::dismiss(std::function<void()> completion) {
    presentation_->leave(this, std::move(completion));
}

void FloatingPanel::makeKey() {
    if (!allowsKey_)
        return;
    if (qaMode_) {
        Log::info(QStringLiteral("qa mode: a panel asked for the keyboard and was refused"));
        return;
    }
    if (activate_)
        activate_(this);
    else
        activateWindow();
}

bool FloatingPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle())
        return filterMouse(event);
    return QWidget::eventFilter(watched, event);
}

bool FloatingPanel::filterMouse(QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPointF position = mouse->position();

    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) &&
        mouse->button() == Qt::LeftButton) {
        // Monotonic: a wall clock set back must not block every click.
        if (double(clock_.hostTimeNanos() - presentedAt_) / 1e9 < clickGuardSeconds)
            return true;
        if (type == QEvent::MouseButtonDblClick)
            return false;
        if (allowsKey_ && cardRect().contains(position))
            makeKey();
        if (dragsWindow_) {
            dragging_ = false;
            pressedAt_ = position;
            pressedWidget_ = childAt(position.toPoint());
            manualDragOffset_.reset();
            swallowRelease_ = false;
        }
        return false;
    }
    if (!dragsWindow_)
        return false;

    if (type == QEvent::MouseMove) {
        const QPoint global = mouse->globalPosition().toPoint();
        if (manualDragOffset_) {
            QWidget::move(global - *manualDragOffset_);
            return true;
        }
        if (!(mouse->buttons() & Qt::LeftButton))
            dragging_ = false;
        if (!pressedAt_ || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const QPointF moved = position - *pressedAt_;
        if (std::hypot(moved.x(), moved.y()) < dragThreshold)
            return false;
        pressedAt_.reset();
        // The control under the press lets go without a click.
        if (pressedWidget_) {
            QMouseEvent cancel(QEvent::MouseButtonRelease, QPointF(-1e4, -1e4), mouse->globalPosition(),
                               Qt::LeftButton, Qt::NoButton, mouse->modifiers());
            QCoreApplication::sendEvent(pressedWidget_, &cancel);
        }
        swallowRelease_ = true;
        dragging_ = true;
        QWindow* handle = windowHandle();
        // Without a window manager that moves windows (bare X), the panel follows the pointer itself.
        if (!handle || !handle->startSystemMove())
            manualDragOffset_ = global - geometry().topLeft();
        return true;
    }

    // Release.
    pressedAt_.reset();
    dragging_ = false;
    const bool dragged = swallowRelease_ || manualDragOffset_;
    manualDragOffset_.reset();
    swallowRelease_ = false;
    return dragged;
}

void FloatingPanel::presentationMoved() {
    const bool live =
        presentation_->phase() == PanelPresentation::Phase::settled && !presentation_->isTransitioning();
    if (live && hidden_) {
        hider_->setEnabled(false);
        hidden_ = false;
        snapshot_ = {};
    } else if (!live && !hidden_) {
        // Widgets cannot be scaled in place: the transition moves a picture of the card.
        snapshot_ = surface_->snapshot();
        hider_->setEnabled(true);
        hidden_ = true;
    }
    update();
}

void FloatingPanel::paintEvent(QPaintEvent* event) {
    const QRectF card = cardRect();
    const bool live = !hidden_;
    // A live card draws itself; the window adds only a translucent card's shadow, which a repaint
    // inside the card (its meters, its clock) never reaches: no painter is begun for that.
    if (live && (!translucent_ || PanelSurface::insideCard(event->region(), card.toAlignedRect())))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const PanelPresentation::Look look = presentation_->currentLook();
    if (translucent_) {
        // The shadow lies outside the card: a repaint inside it has none to draw.
        if (!PanelSurface::insideCard(event->region(), card.toAlignedRect()))
            paintShadow(painter, card, QRectF(rect()), live ? 1.0 : look.opacity);
    } else if (!live) {
        // Opaque windows cannot fade: the moving card travels over its own background.
        painter.setPen(Qt::NoPen);
        painter.setBrush(PanelSurface::background(palette(), DisplayOptions::current(), false));
        painter.drawPath(PanelSurface::cardPath(card));
    }
    if (live || snapshot_.isNull())
        return;
    painter.setOpacity(look.opacity);
    const QPointF corner = card.bottomRight();
    painter.translate(corner.x(), corner.y() + look.yOffset);
    painter.scale(look.scale, look.scale);
    painter.translate(-corner.x(), -corner.y());
    painter.drawPixmap(card.topLeft(), snapshot_);
}

void FloatingPanel::resizeEvent(QResizeEvent*) {
    surface_->setGeometry(cardRect().toRect());
    applyShapes();
    emit frameChanged();
}

void FloatingPanel::moveEvent(QMoveEvent*) {
    emit frameChanged();
}

void FloatingPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    applyWindowSystem();
    // Once more after the map, for a window manager that manages it by then.
    QTimer::singleShot(0, this, &FloatingPanel::applyWindowSystem);
}

void FloatingPanel::applyWindowSystem() {
    if (!windowHandle())
        return;
    windows_.configure(FloatingWindows::WindowId(winId()), allowsKey_ && !qaMode_);
    applyShapes();
}

void FloatingPanel::applyShapes() {
    if (!windowHandle())
        return;
    const auto id = FloatingWindows::WindowId(winId());
    // The band lets clicks through to the window behind.
    windows_.setInputRegion(id, {cardRect().toRect()});
    if (!translucent_)
        windows_.setOutline(
            id, rectangles(QRegion(PanelSurface::cardPath(cardRect()).toFillPolygon().toPolygon())));
}

} // namespace corvane
