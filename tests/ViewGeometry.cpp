#include "ViewGeometry.h"

#include "UI/Design/FocusRing.h"
#include "UI/Setup/SetupDemo.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QWidget>

#include <algorithm>

namespace corvane::test {

bool onLaptopScreen(QString* why) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen && screen->availableGeometry().size() == laptopScreen)
        return true;
    if (why)
        *why = QStringLiteral("the pictures are taken on a %1×%2 screen: run the test through ctest, or with "
                              "QT_QPA_PLATFORM=offscreen:configfile=tests/fixtures/screen-1366x768.json")
                   .arg(laptopScreen.width())
                   .arg(laptopScreen.height());
    return false;
}

namespace {
// A rounding pixel either way is no fault.
constexpr int slack = 1;

QString textOf(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text().isEmpty() ? button->accessibleName() : button->text();
    if (const auto* field = qobject_cast<const QLineEdit*>(widget))
        return field->text().isEmpty() ? field->placeholderText() : field->text();
    if (const auto* box = qobject_cast<const QComboBox*>(widget))
        return box->currentText();
    return widget->accessibleName();
}

QString described(const QWidget* widget) {
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += '#' + widget->objectName();
    const QString text = textOf(widget).simplified();
    if (!text.isEmpty())
        name += QStringLiteral(" \"%1\"").arg(text.size() > 48 ? text.left(47) + "…" : text);
    return name;
}

QString rect(const QRect& r) {
    return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

bool isControl(const QWidget* widget) {
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QTabBar*>(widget);
}

bool carriesText(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return !label->text().isEmpty() && label->pixmap().isNull();
    return isControl(widget);
}

// The viewport of a scroll area that scrolls vertically: what it holds may lie above or below it.
bool scrollsVertically(const QWidget* widget) {
    const auto* area =
        widget->parentWidget() ? qobject_cast<const QAbstractScrollArea*>(widget->parentWidget()) : nullptr;
    return area && area->viewport() == widget && area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

// The first ancestor up to the window whose area the widget leaves.
void checkPlacement(const QWidget* widget, const QWidget* window, QStringList& faults) {
    // Past a view that scrolls, only the sideways extent counts.
    bool sideways = false;
    for (const QWidget* around = widget->parentWidget(); around; around = around->parentWidget()) {
        const QRect placed(widget->mapTo(around, QPoint(0, 0)), widget->size());
        const QRect area = around->rect().adjusted(-slack, -slack, slack, slack);
        sideways = sideways || scrollsVertically(around);
        const bool inside =
            sideways ? placed.left() >= area.left() && placed.right() <= area.right() : area.contains(placed);
        if (!inside) {
            faults << QStringLiteral("%1 at %2 reaches outside %3 (%4)")
                          .arg(described(widget), rect(placed),
                               around == window ? "the window" : described(around), rect(around->rect()));
            return;
        }
        // The setup demo lays its surfaces out on a stage beside itself and draws them scaled
        // into its own area: they are judged against that stage, the stage against the demo.
        if (around == window || qobject_cast<const SetupDemo*>(around->parentWidget()))
            return;
    }
}

void checkDemo(const SetupDemo& demo, QStringList& faults) {
    const QWidget* stage = demo.layoutStage();
    // Drawn at 80 %: the stage is a quarter larger than the demo's whole area.
    const QSize room = demo.stageSize() * 1.25;
    if (stage && (stage->width() > room.width() + slack || stage->height() > room.height() + slack))
        faults << QStringLiteral("the demo's surfaces need %1×%2 and its stage is %3×%4")
                      .arg(stage->width())
                      .arg(stage->height())
                      .arg(room.width())
                      .arg(room.height());
}

void checkFit(const QWidget* widget, QStringList& faults) {
    const QSize size = widget->size();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(size.width());
            if (needed > size.height() + slack)
                faults << QStringLiteral("%1 needs %2 px of height at its width %3 and has %4")
                              .arg(described(widget))
                              .arg(needed)
                              .arg(size.width())
                              .arg(size.height());
            return;
        }
        const QSize hint = label->sizeHint();
        // A title that elides by design shows what fits, whole only in its tooltip.
        const bool elides = label->inherits("corvane::Design::ElidedLabel");
        if ((!elides && hint.width() > size.width() + slack) || hint.height() > size.height() + slack)
            faults << QStringLiteral("%1 needs %2×%3 and has %4×%5")
                          .arg(described(widget))
                          .arg(hint.width())
                          .arg(hint.height())
                          .arg(size.width())
                          .arg(size.height());
        return;
    }
    if (!isControl(widget) || qobject_cast<const QTabBar*>(widget))
        return;
    const QSize least = widget->minimumSizeHint();
    if (least.width() > size.width() + slack || least.height() > size.height() + slack)
        faults << QStringLiteral("%1 is squeezed to %2×%3 below its least %4×%5")
                      .arg(described(widget))
                      .arg(size.width())
                      .arg(size.height())
                      .arg(least.width())
                      .arg(least.height());
}
} // namespace

QStringList layoutFaults(QWidget& window) {
    QStringList faults;
    if (window.isWindow()) {
        if (const QScreen* screen = window.screen()) {
            const QRect available = screen->availableGeometry();
            if (!available.contains(window.geometry()))
                faults << QStringLiteral("the window at %1 is not inside the screen's %2")
                              .arg(rect(window.geometry()), rect(available));
            const QSize least = window.minimumSize().expandedTo(window.minimumSizeHint());
            if (least.width() > available.width() || least.height() > available.height())
                faults << QStringLiteral("the window cannot be smaller than %1×%2 on a %3×%4 screen")
                              .arg(least.width())
                              .arg(least.height())
                              .arg(available.width())
                              .arg(available.height());
        }
    }
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window) || widget->isWindow())
            continue;
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(widget);
            area && area->horizontalScrollBar()->isVisibleTo(&window))
            faults << QStringLiteral("%1 shows a horizontal scroll bar").arg(described(widget));
        if (const auto* demo = qobject_cast<const SetupDemo*>(widget))
            checkDemo(*demo, faults);
        if (!carriesText(widget))
            continue;
        // A scroll bar's own arrows and the like are no text of the window's.
        if (qobject_cast<QScrollBar*>(widget->parentWidget()))
            continue;
        checkPlacement(widget, &window, faults);
        checkFit(widget, faults);
    }
    return faults;
}

QString PictureCase::suffix() const {
    return QStringLiteral("%1-%2")
        .arg(qRound(factor * 100))
        .arg(appearance == Appearance::dark ? "dark" : "light");
}

const std::vector<PictureCase>& pictureCases() {
    static const std::vector<PictureCase> cases{
        {1.0, Appearance::light}, {1.0, Appearance::dark},  {1.5, Appearance::light},
        {1.5, Appearance::dark},  {2.0, Appearance::light}, {2.0, Appearance::dark},
    };
    return cases;
}

PictureScope::PictureScope(const PictureCase& picture)
    : palette_(QApplication::palette()), font_(QApplication::font()) {
    setAppearance(picture.appearance);
}

PictureScope::~PictureScope() {
    QApplication::setPalette(palette_);
    QApplication::setFont(font_);
}

MainMenuCommands::Host idleMenuHost() {
    MainMenuCommands::Host host;
    host.isRecording = [] { return false; };
    host.stopRecording = [] {};
    host.open = [](AppWindow) {};
    host.request = [](WindowRequest::Kind) {};
    host.quit = [] {};
    host.openExternally = [](const QUrl&) { return false; };
    host.readmePath = [] { return QString(); };
    return host;
}

namespace {
AppWindows::Services windowServices(MainMenuCommands& commands, FocusedCommandTargets& targets,
                                    std::function<void(AppWindow, ShellWindow&)> fill) {
    AppWindows::Services services;
    services.commands = &commands;
    services.targets = &targets;
    services.qaMode = [] { return true; };
    services.fill = std::move(fill);
    return services;
}
} // namespace

PictureWindows::PictureWindows(std::function<void(AppWindow, ShellWindow&)> fill)
    : commands_(idleMenuHost(), targets_), windows_(windowServices(commands_, targets_, std::move(fill))) {}

ShellWindow& PictureWindows::show(AppWindow window) {
    return *windows_.show(window);
}

QStringList focusFaults(QWidget& window) {
    QStringList faults;
    window.setAttribute(Qt::WA_KeyboardFocusChange);
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    std::vector<const QWidget*> ringed;
    Design::watchFocusRings([&ringed](const QWidget* owner) { ringed.push_back(owner); });
    const auto shown = [&](QWidget* stop) {
        ringed.clear();
        stop->grab();
        if (auto* area = qobject_cast<QAbstractScrollArea*>(stop))
            area->viewport()->grab();
        return std::any_of(ringed.begin(), ringed.end(), [&](const QWidget* owner) {
            return owner && (owner == stop || stop->isAncestorOf(owner) || owner->isAncestorOf(stop));
        });
    };
    // Where a stop stands in the window with every scroll area at its top, so that places read
    // while different stops had the focus (and the views had scrolled to them) compare.
    const auto place = [&](const QWidget* widget) {
        QPoint at = widget->mapTo(&window, QPoint());
        for (const QWidget* up = widget->parentWidget(); up && up != &window; up = up->parentWidget())
            if (const auto* area = qobject_cast<const QScrollArea*>(up); area && area->widget())
                at -= area->widget()->mapTo(area->viewport(), QPoint());
        return QRect(at, widget->size());
    };

    const auto tab = [](QWidget* at) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(at, &press);
    };
    // Tab from the first stop, as a person would, until it comes round again.
    window.setFocus(Qt::OtherFocusReason);
    tab(&window);
    // Each stop where it is while it has the focus (a scroll area has brought it into view).
    std::vector<std::pair<QWidget*, QRect>> stops;
    for (QWidget* stop = QApplication::focusWidget();
         stop && stop->window() == &window && stops.size() < 400;) {
        if (std::any_of(stops.begin(), stops.end(), [&](const auto& seen) { return seen.first == stop; }))
            break;
        QApplication::processEvents();
        stops.emplace_back(stop, place(stop));
        if (stop != &window && !shown(stop))
            faults << QStringLiteral("%1 shows no focus ring").arg(described(stop));
        tab(stop);
        if (QApplication::focusWidget() == stop)
            break; // a stop that keeps Tab for itself ends the walk
        stop = QApplication::focusWidget();
    }
    // Tab goes round: it goes back up the window's column once, from the last stop to the first.
    // Along a row it reads as the window does (left to right, or right to left).
    QStringList upward;
    const bool leftToRight = window.layoutDirection() == Qt::LeftToRight;
    for (std::size_t i = 0; stops.size() > 1 && i < stops.size(); ++i) {
        const auto& [stop, from] = stops[i];
        const auto& [next, to] = stops[(i + 1) % stops.size()];
        if (to.bottom() < from.top() && to.left() < from.right() && from.left() < to.right())
            upward << QStringLiteral("Tab goes up from %1 at %2 to %3 at %4")
                          .arg(described(stop), rect(from), described(next), rect(to));
        const bool sameRow = to.top() <= from.center().y() && from.center().y() <= to.bottom() &&
                             from.top() <= to.center().y() && to.center().y() <= from.bottom();
        const bool backwards = leftToRight ? to.right() < from.left() : from.right() < to.left();
        if (sameRow && backwards && i + 1 < stops.size())
            faults << QStringLiteral("Tab goes back along a row from %1 at %2 to %3 at %4")
                          .arg(described(stop), rect(from), described(next), rect(to));
    }
    if (upward.size() > 1)
        faults << upward;
    Design::watchFocusRings({});
    return faults;
}

QStringList takePicture(QWidget& window, const QString& name) {
    // Views rebuilt for a new scale post their layouts again: until nothing is left to do.
    for (int i = 0; i < 8; ++i) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
    saveSnapshot(window, QStringLiteral("pictures/") + name);
    return layoutFaults(window) + focusFaults(window);
}

} // namespace corvane::test
