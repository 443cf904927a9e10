#include "UI/Design/AppStyle.h"

#include "UI/Design/DesignFont.h"
#include "UI/Design/DisplayOptions.h"
#include "UI/Design/FocusRing.h"
#include "UI/Design/Palette.h"
#include "UI/Panels/PanelSurface.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <cmath>

namespace corvane::Design {

namespace {
QStyle* desktopStyle(const QString& name) {
    const QString wanted = name.isEmpty() && QApplication::style() ? QApplication::style()->name() : name;
    QStyle* made = QStyleFactory::create(wanted);
    return made ? made : QStyleFactory::create(QStringLiteral("Fusion"));
}

DisplayOptions options() {
    return DisplayOptions::current() | DisplayOptions::forced();
}

// Controls' edges are as wide as the panels'.
double edgeWidth() {
    return PanelSurface::edgeWidth(options());
}

// Sets the pen and brush of a check box's or radio button's frame, filled when on; returns the
// frame's rect, inside its edge.
QRectF indicatorFrame(QPainter& painter, const QStyleOption& option, bool on) {
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = edgeWidth();
    const QRectF frame = QRectF(option.rect).adjusted(w / 2, w / 2, -w / 2, -w / 2);
    painter.setOpacity(option.state & QStyle::State_Enabled ? 1 : 0.4);
    const QColor fill = on ? Palette::selectedFill(option.palette) : option.palette.color(QPalette::Base);
    painter.setPen(QPen(on ? fill : Palette::controlEdge(option.palette, options()), w));
    painter.setBrush(fill);
    return frame;
}

// Keeps the application's palette readable: a desktop's new palette is corrected as it arrives.
class PaletteKeeper : public QObject {
public:
    using QObject::QObject;
    void apply() {
        const QPalette wanted = Palette::readableRoles(QApplication::palette());
        if (wanted == QApplication::palette())
            return;
        applying_ = true;
        QApplication::setPalette(wanted);
        applying_ = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && !applying_)
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    bool applying_ = false;
};

// A control's outline at 3:1 against the window.
void drawEdge(QPainter& painter, const QRectF& rect, const QPalette& palette) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = edgeWidth();
    painter.setPen(QPen(Palette::controlEdge(palette, options()), w));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(w / 2, w / 2, -w / 2, -w / 2), 2, 2);
    painter.restore();
}
} // namespace

AppStyle::AppStyle(const QString& base) : QProxyStyle(desktopStyle(base)) {}

void AppStyle::install() {
    static const bool installed = [] {
        if (!qobject_cast<AppStyle*>(QApplication::style()))
            QApplication::setStyle(new AppStyle);
        auto* keeper = new PaletteKeeper(qApp);
        qApp->installEventFilter(keeper);
        keeper->apply();
        return true;
    }();
    (void)installed;
}

int AppStyle::indicatorSide(double textPixels) {
    // 14 beside 13-pixel text, as the desktop's own; in step with larger text.
    return std::max(14, int(std::lround(textPixels * 14 / 13)));
}

int AppStyle::smallIconSide(double textPixels) {
    return std::max(16, int(std::lround(textPixels * 16 / 13)));
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        if (widget)
            return indicatorSide(pixelSize(widget->font()));
        break;
    case PM_SmallIconSize:
    case PM_TabBarIconSize:
        if (widget)
            return smallIconSide(pixelSize(widget->font()));
        break;
    default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QColor AppStyle::tintedButtonFill(const QPalette& palette, bool pressed) {
    const QColor fill = palette.color(QPalette::Highlight);
    return pressed ? fill.darker(115) : fill;
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    const QPalette& palette = option->palette;
    const bool enabled = option->state & State_Enabled;
    switch (element) {
    case PE_IndicatorCheckBox: {
        painter->save();
        const bool on = option->state & (State_On | State_NoChange);
        const QRectF box = indicatorFrame(*painter, *option, on);
        const double radius = std::max(2.0, box.width() / 6);
        painter->drawRoundedRect(box, radius, radius);
        if (on) {
            QPen mark(Palette::selectedText(palette), std::max(1.5, box.width() / 7));
            mark.setCapStyle(Qt::RoundCap);
            mark.setJoinStyle(Qt::RoundJoin);
            painter->setPen(mark);
            painter->setBrush(Qt::NoBrush);
            const QRectF in =
                box.adjusted(box.width() / 4.5, box.height() / 4.5, -box.width() / 4.5, -box.height() / 4.5);
            if (option->state & State_NoChange) {
                painter->drawLine(QPointF(in.left(), in.center().y()), QPointF(in.right(), in.center().y()));
            } else {
                QPainterPath tick;
                tick.moveTo(in.left(), in.top() + in.height() * 0.55);
                tick.lineTo(in.left() + in.width() * 0.38, in.bottom());
                tick.lineTo(in.right(), in.top());
                painter->drawPath(tick);
            }
        }
        painter->restore();
        return;
    }
    case PE_IndicatorRadioButton: {
        painter->save();
        const bool on = option->state & State_On;
        const QRectF ring = indicatorFrame(*painter, *option, on);
        painter->drawEllipse(ring);
        if (on) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(Palette::selectedText(palette));
            const double dot = ring.width() * 0.4;
            painter->drawEllipse(QRectF(ring.center().x() - dot / 2, ring.center().y() - dot / 2, dot, dot));
        }
        painter->restore();
        return;
    }
    case PE_FrameFocusRect:
        // Fusion draws a faint rounded line, and only after a key moved the focus: a ring that reads.
        if (option->state & State_KeyboardFocusChange)
            paintFocusRing(*painter, option->rect, 3, palette, widget);
        return;
    case PE_FrameLineEdit: {
        drawEdge(*painter, option->rect, palette);
        if (option->state & State_HasFocus)
            paintFocusRing(*painter, option->rect, 2, palette, widget);
        return;
    }
    case PE_PanelButtonCommand:
    case PE_PanelButtonBevel: {
        // A prominent button is tinted with the selection colour, whose label is kept at 4.5:1 on
        // it; Fusion's gradient (lighter still when it is the default) would take that away.
        const bool tinted = enabled &&
                            palette.color(QPalette::Button) == palette.color(QPalette::Highlight) &&
                            palette.color(QPalette::ButtonText) == palette.color(QPalette::HighlightedText);
        if (tinted) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(tintedButtonFill(palette, option->state & (State_Sunken | State_On)));
            painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
            painter->restore();
        } else {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
        // Fusion's outline is a darker window colour; over it, one that reads against the window.
        drawEdge(*painter, option->rect, palette);
        if ((option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange))
            paintFocusRing(*painter, option->rect, 2, palette, widget);
        return;
    }
    case PE_Frame:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        // A framed text view (a multi-line field) rings its frame like a line field.
        if (option->state & State_HasFocus)
            paintFocusRing(*painter, option->rect, 2, palette, widget);
        return;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                  QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    const bool keyboardFocus =
        (option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange);
    // Fusion draws a focused pop-up button as it draws any other.
    if (control == CC_ComboBox && keyboardFocus)
        paintFocusRing(*painter, option->rect, 3, option->palette, widget);
    if (control == CC_Slider && keyboardFocus) {
        const QRect handle = subControlRect(CC_Slider, option, SC_SliderHandle, widget);
        const int reach = int(ringWidth) + 1;
        paintFocusRing(*painter, handle.adjusted(-reach, -reach, reach, reach), 4, option->palette, widget);
    }
}

void AppStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const {
    QProxyStyle::drawControl(element, option, painter, widget);
    // Fusion marks the focused tab no more than the selected one.
    if (element == CE_TabBarTab && (option->state & State_HasFocus) &&
        (option->state & State_KeyboardFocusChange))
        paintFocusRing(*painter, option->rect, 3, option->palette, widget);
}

} // namespace corvane::Design
