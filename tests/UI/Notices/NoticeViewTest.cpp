#include "UI/Design/DesignTestSupport.h"

#include "Platform/Simulated/SimulatedDisplaySettings.h"
#include "Platform/Simulated/SimulatedFloatingWindows.h"
#include "Support/App/AppPreferences.h"
#include "Support/Foundation/ManualClock.h"
#include "Support/Foundation/OutsideText.h"
#include "TestSupport.h"
#include "UI/Design/Accessibility.h"
#include "UI/Design/DrainLine.h"
#include "UI/Design/FloatingWidth.h"
#include "UI/Design/MotionPolicy.h"
#include "UI/Design/PanelProminentButton.h"
#include "UI/Design/ScaledSystemButton.h"
#include "UI/Design/TextScaleRoot.h"
#include "UI/Notices/NoticeView.h"
#include "UI/Panels/FloatingPanel.h"
#include "UI/Panels/PanelSurface.h"
#include "UI/ViewModels/Notices/NoticePanelController.h"
#include "UI/ViewModels/Panels/FloatingPanels.h"
#include "ViewGeometry.h"
#include "ViewTestSupport.h"

#include <QAccessible>
#include <QCheckBox>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>

using namespace corvane;

namespace {
// Builds each slot's view as a plain widget, so the test can look at it.
struct ViewHost : NoticePanelHost {
    NoticeView::Options options{TextScale::standard, false, true};
    AppPreferences preferences{PreferenceStore::memory()};
    std::map<int, std::unique_ptr<NoticeView>> views;
    // With panelServices, each card sits in its floating panel, as in the application.
    std::optional<FloatingPanel::Services> panelServices;
    std::map<int, std::unique_ptr<FloatingPanel>> panels;
    int nextID = 1;
    int build(NoticeSlot& slot, NoticePanelController& controller) override {
        preferences.setTextScale(options.scale.factor());
        auto view = std::make_unique<NoticeView>(slot, controller, options);
        textScaleRoot(view.get(), preferences);
        if (panelServices) {
            panels[nextID] = std::make_unique<FloatingPanel>(view.get(), true, false, *panelServices);
            views[nextID] = std::unique_ptr<NoticeView>();
            raw[nextID] = view.release();
        } else {
            raw[nextID] = view.get();
            views[nextID] = std::move(view);
        }
        return nextID++;
    }
    std::map<int, NoticeView*> raw;
    std::map<int, QRectF> collapsedTo; // the frame a panel shrinks to
    QSizeF contentSize(int panel) const override { return raw.at(panel)->sizeHint(); }
    void move(int, QPointF, bool) override {}
    QRectF collapse(int panel, std::function<QRectF(QSizeF)> placing) override {
        if (panels.count(panel))
            return collapsedTo[panel] =
                       panels.at(panel)->resize(WindowMotion::promptCollapse, 16, std::move(placing));
        return placing(raw.at(panel)->sizeHint());
    }
    void enter(int panel) override {
        if (panels.count(panel))
            panels.at(panel)->present();
    }
    void leave(int, std::function<void()> done) override { done(); }
    bool isVisible(int) const override { return true; }
    void makeKey(int) override {}
    bool reducesMotion() const override { return true; }
};

struct Cards {
    ViewHost host;
    ManualClock clock;
    FloatingPanels panels;
    NoticePanelController controller{{&host, &clock, &clock, nullptr, &panels, [] { return true; }, {}}};
    QStringList decisions;

    NoticeView* view() { return host.raw.at(*controller.visibleNotices().first()->panel()); }
    NoticeSlot* slot() { return controller.visibleNotices().first(); }

    Notice prompt(const QString& app) {
        Notice n;
        n.kind = Notice::Kind::prompt;
        n.app = DetectedApp{app, std::nullopt};
        n.title = "Call detected in " + app;
        n.message = "Take notes for this call?";
        n.duration = 30;
        n.decision = [this](PromptDecision d) { decisions << d.describe(); };
        return n;
    }
};

QStringList buttonNames(QWidget* view) {
    QStringList names;
    for (auto* button : view->findChildren<QAbstractButton*>())
        names << button->accessibleName();
    return names;
}

void press(QWidget* view, int key, Qt::KeyboardModifiers modifiers = {}) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(view, &event);
}
} // namespace

TEST(NoticeView, PromptCardNamesItsControlsAndAnswersKeys) {
    for (const TextScale scale : {TextScale::standard, TextScale::largest}) {
        Cards cards;
        cards.host.options.scale = scale;
        cards.controller.enqueue(cards.prompt("Slack"));
        NoticeView* view = cards.view();
        EXPECT_EQ(buttonNames(view),
                  (QStringList{"Always take notes on Slack calls", "Not Now", "Take Notes"}));
        EXPECT_FALSE(view->closeButtonShown());
        view->grab().save(test::galleryPath(QString("notice-prompt-%1").arg(scale.name())));
        press(view, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(cards.decisions, QStringList{"record always"});
    }
    Cards cards;
    cards.controller.enqueue(cards.prompt("Zoom"));
    press(cards.view(), Qt::Key_Escape);
    EXPECT_EQ(cards.decisions, QStringList{"decline"});
}

TEST(NoticeView, HostileAppNamesAndTitlesShowAsTheyStand) {
    for (const QString& text : test::hostileTexts()) {
        SCOPED_TRACE(text.left(40).toStdString());
        Cards cards;
        cards.controller.enqueue(cards.prompt(text));
        NoticeView* prompt = cards.view();
        EXPECT_EQ(test::markupLabels(*prompt), QStringList());
        EXPECT_TRUE(buttonNames(prompt).contains("Always take notes on " + text + " calls"));
        EXPECT_LE(prompt->sizeHint().width(), 600) << "the card keeps its width";
        press(prompt, Qt::Key_Escape);

        Notice toast;
        toast.kind = Notice::Kind::failure;
        toast.title = text;
        toast.message = text;
        cards.clock.advance(1);
        cards.controller.enqueue(toast);
        NoticeView* card = cards.view();
        EXPECT_EQ(test::markupLabels(*card), QStringList());
        EXPECT_EQ(card->accessibleName(), text + ", " + text);
        // The message's two lines carry the whole message as their help.
        for (auto* label : card->findChildren<QLabel*>())
            if (!label->toolTip().isEmpty()) {
                EXPECT_EQ(test::shownToolTip(label->toolTip()), OutsideText::shortened(text, 1000));
            }
    }
}

TEST(NoticeView, ToastGateAndCompactCards) {
    Cards cards;
    cards.host.options.highlightsButtons = true;
    Notice toast;
    toast.kind = Notice::Kind::failure;
    toast.title = "Import Failed";
    toast.message = QString("The file could not be read because its header is damaged. ").repeated(4);
    toast.actionLabel = "Open";
    int opened = 0;
    toast.action = [&] { ++opened; };
    toast.leadingImage.kind = LeadingImage::Kind::attention;
    cards.controller.enqueue(toast);
    NoticeView* view = cards.view();
    EXPECT_EQ(view->accessibleName(), "Import Failed, " + toast.message);
    EXPECT_TRUE(view->closeButtonShown());
    EXPECT_EQ(buttonNames(view), (QStringList{"Dismiss", "Open"}));
    view->grab().save(test::galleryPath("notice-toast-failure-long"));
    press(view, Qt::Key_Return);
    EXPECT_EQ(opened, 1);

    Notice status;
    status.kind = Notice::Kind::success;
    status.title = "Call Notes Ready";
    status.message = "Budget\u00A0\u00B7 1 action item\u00A0\u00B7 45 sec";
    status.duration = 8;
    cards.clock.advance(0.1);
    cards.controller.enqueue(status);
    EXPECT_EQ(cards.view()->accessibleDescription(), "Closes in 8 seconds");
    cards.view()->grab().save(test::galleryPath("notice-toast-success"));
    press(cards.view(), Qt::Key_Escape);

    // A prompt that times out becomes the compact card.
    Notice prompt = cards.prompt("Meet");
    prompt.app.reset();
    cards.clock.advance(0.1);
    cards.controller.enqueue(prompt);
    cards.clock.advance(31);
    ASSERT_TRUE(cards.controller.resident());
    NoticeView* compact = cards.host.raw.at(*cards.controller.resident()->panel());
    EXPECT_EQ(compact->accessibleName(), "Not taking notes on the Call call");
    EXPECT_EQ(buttonNames(compact), (QStringList{"Take Notes", "Dismiss"}));
    compact->grab().save(test::galleryPath("notice-compact"));
    press(compact, Qt::Key_Return);
    EXPECT_EQ(cards.decisions, (QStringList{"decline", "record"}));
}

namespace {
Notice toast(Notice::Kind kind, QString title, QString message, double duration) {
    Notice n;
    n.kind = kind;
    n.title = std::move(title);
    n.message = std::move(message);
    n.duration = duration;
    n.leadingImage.kind =
        kind == Notice::Kind::failure ? LeadingImage::Kind::attention : LeadingImage::Kind::corvane;
    return n;
}

Notice gate(std::function<void()> open) {
    Notice n;
    n.kind = Notice::Kind::gate;
    n.title = "Microphone Access Is Off";
    n.message = "Corvane needs the microphone to record your side of the call.";
    n.duration = 30;
    n.actionLabel = "Open Settings";
    n.action = std::move(open);
    return n;
}

// The element that carries the prompt's or gate's texts and their countdown.
QWidget* textElement(NoticeView* view, const Notice& notice) {
    for (auto* child : view->findChildren<QWidget*>())
        if (child->accessibleName() == notice.title + ", " + notice.message)
            return child;
    return nullptr;
}

template <class Button> Button* button(QWidget* view, const QString& name) {
    for (auto* candidate : view->findChildren<Button*>())
        if (candidate->accessibleName() == name)
            return candidate;
    return nullptr;
}
} // namespace

TEST(NoticeView, CardsTakeTheirSizesAndButtonStylesFromTheTextScale) {
    struct Case {
        TextScale scale;
        int side;
        int checkboxRow;
    };
    for (const Case& c : {Case{TextScale::standard, 32, 20}, Case{TextScale::large, 40, 25},
                          Case{TextScale::larger, 48, 30}, Case{TextScale::largest, 64, 40}}) {
        EXPECT_EQ(NoticeView::imageSide(c.scale), c.side);
        EXPECT_EQ(NoticeView::checkboxRowHeight(c.scale), c.checkboxRow);
        Cards cards;
        cards.host.options.scale = c.scale;
        cards.controller.enqueue(cards.prompt("Slack"));
        NoticeView* view = cards.view();
        EXPECT_EQ(view->sizeHint().width(), std::lround(Design::floatingWidth(340, c.scale))) << c.side;
        auto* always = button<QCheckBox>(view, "Always take notes on Slack calls");
        ASSERT_TRUE(always);
        EXPECT_EQ(always->parentWidget()->minimumHeight(), c.checkboxRow);
        // The shared styles: the prominent panel button takes the focus, Not Now is bordered.
        auto* take = button<PanelProminentButton>(view, "Take Notes");
        ASSERT_TRUE(take);
        EXPECT_TRUE(take->takesKeyboardFocus());
        EXPECT_EQ(take->accessibleDescription(), "Starts recording this call");
        auto* notNow = button<ScaledSystemButton>(view, "Not Now");
        ASSERT_TRUE(notNow);
        EXPECT_EQ(notNow->kind(), ScaledSystemButton::Kind::bordered);
        // The compact card is at least its base width wide.
        cards.clock.advance(31);
        NoticeView* compact = cards.host.raw.at(*cards.controller.resident()->panel());
        EXPECT_GE(compact->sizeHint().width(), std::lround(Design::floatingWidth(240, c.scale)));
    }
}

TEST(NoticeView, PromptsCountDownInTheirLineAndTextWhileGatesShowNoLine) {
    Cards cards;
    const Notice prompt = cards.prompt("Slack");
    cards.controller.enqueue(prompt);
    NoticeView* view = cards.view();
    ASSERT_TRUE(view->drainLine());
    QWidget* text = textElement(view, prompt);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->accessibleDescription(), "Closes in 30 seconds");
    EXPECT_EQ(view->drainLine()->fraction(), 1);
    cards.clock.advance(0.15 + 15.25);
    EXPECT_NEAR(view->drainLine()->fraction(), 0.5, 0.01);
    EXPECT_EQ(text->accessibleDescription(), "Closes in 15 seconds");
    cards.controller.answer(cards.slot(), PromptDecision::decline());
    cards.clock.advance(0.2);

    int opened = 0;
    const Notice shown = gate([&] { ++opened; });
    cards.controller.enqueue(shown);
    NoticeView* card = cards.view();
    EXPECT_FALSE(card->drainLine());
    EXPECT_EQ(textElement(card, shown)->accessibleDescription(), "Closes in 30 seconds");
    EXPECT_TRUE(button<PanelProminentButton>(card, "Open Settings"));
    press(card, Qt::Key_Escape);
    EXPECT_EQ(cards.controller.active(), cards.slot()) << "a gate has no cancel key";
    press(card, Qt::Key_Return);
    EXPECT_EQ(opened, 1);
}

TEST(NoticeView, PromptKeysAndTheCheckbox) {
    struct Case {
        bool ticked;
        bool onButton; // the key goes to the focused Take Notes button
        Qt::KeyboardModifiers modifiers;
        const char* decision;
    };
    for (const Case& c :
         {Case{true, false, {}, "record always"}, Case{false, true, {}, "record"},
          Case{false, true, Qt::ControlModifier, "record always"}, Case{true, true, {}, "record always"}}) {
        Cards cards;
        cards.controller.enqueue(cards.prompt("Slack"));
        NoticeView* view = cards.view();
        button<QCheckBox>(view, "Always take notes on Slack calls")->setChecked(c.ticked);
        QWidget* target =
            c.onButton ? static_cast<QWidget*>(button<PanelProminentButton>(view, "Take Notes")) : view;
        press(target, Qt::Key_Return, c.modifiers);
        EXPECT_EQ(cards.decisions, QStringList{c.decision}) << c.ticked << c.onButton;
    }
}

TEST(NoticeView, AToastIsOneElementWithItsCountdownAndActions) {
    Cards cards;
    Notice ready = toast(Notice::Kind::success, "Call Notes Ready", "Budget", 8);
    int opened = 0;
    ready.actionLabel = "Open";
    ready.action = [&] { ++opened; };
    cards.controller.enqueue(ready);
    NoticeView* view = cards.view();
    EXPECT_EQ(view->accessibleName(), "Call Notes Ready, Budget");
    EXPECT_EQ(view->accessibleDescription(), "Closes in 8 seconds");
    EXPECT_EQ(Design::accessibleActionNames(view),
              (QStringList{QAccessibleActionInterface::pressAction(), "Open", "Dismiss"}));
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(view);
    ASSERT_TRUE(element);
    EXPECT_EQ(element->role(), QAccessible::Button);
    EXPECT_EQ(element->childCount(), 0) << "its children are ignored";
    ASSERT_TRUE(element->actionInterface());
    EXPECT_TRUE(element->actionInterface()->actionNames().contains("Dismiss"));
    cards.clock.advance(0.35 + 3.05);
    EXPECT_EQ(view->accessibleDescription(), "Closes in 5 seconds");
    element->actionInterface()->doAction("Open");
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(cards.controller.active());

    // Without an action only "Dismiss"; a toast of one second speaks in the singular.
    cards.clock.advance(0.2);
    cards.controller.enqueue(toast(Notice::Kind::status, "Audio Saved", "Finish setup.", 1));
    EXPECT_EQ(Design::accessibleActionNames(cards.view()), QStringList{"Dismiss"});
    EXPECT_EQ(cards.view()->accessibleDescription(), "Closes in 1 second");
    EXPECT_TRUE(Design::runAccessibleAction(cards.view(), "Dismiss"));
    EXPECT_FALSE(cards.controller.active());

    // The compact card: its two actions.
    cards.clock.advance(0.2);
    cards.controller.enqueue(cards.prompt("Zoom"));
    cards.clock.advance(31);
    NoticeView* compact = cards.host.raw.at(*cards.controller.resident()->panel());
    EXPECT_EQ(compact->accessibleName(), "Not taking notes on the Zoom call");
    EXPECT_EQ(Design::accessibleActionNames(compact), (QStringList{"Take Notes", "Dismiss"}));
    EXPECT_TRUE(Design::runAccessibleAction(compact, "Take Notes"));
    EXPECT_EQ(cards.decisions, (QStringList{"decline", "record"}));
}

TEST(NoticeView, TheCloseButtonShowsOnHoverWhenKeyOrHighlighted) {
    Cards cards;
    cards.controller.enqueue(toast(Notice::Kind::success, "Call Notes Ready", "Budget", 8));
    NoticeView* view = cards.view();
    EXPECT_FALSE(view->closeButtonShown());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(view, &enter);
    EXPECT_TRUE(view->closeButtonShown());
    EXPECT_TRUE(cards.slot()->isPaused()) << "hovering holds the countdown";
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view, &leave);
    EXPECT_FALSE(view->closeButtonShown());
    cards.slot()->setKey(true);
    EXPECT_TRUE(view->closeButtonShown());
}

TEST(NoticeView, LeadingSymbolsBounceOnceAfterTheCardSettles) {
    struct Case {
        Notice::Kind kind;
        bool reduceMotion;
        int bounces;
    };
    for (const Case& c : {Case{Notice::Kind::failure, false, 1}, Case{Notice::Kind::success, false, 0},
                          Case{Notice::Kind::failure, true, 0}}) {
        Cards cards;
        cards.host.options.reducesMotion = c.reduceMotion;
        cards.controller.enqueue(toast(c.kind, "Title", "Message", 0));
        cards.clock.advance(0.46);
        EXPECT_EQ(cards.slot()->symbolBounces(), 0);
        EXPECT_EQ(cards.view()->bouncesPlayed(), 0);
        cards.clock.advance(0.02);
        EXPECT_EQ(cards.slot()->symbolBounces(), 1);
        EXPECT_EQ(cards.view()->bouncesPlayed(), c.bounces)
            << rawValue(c.kind).toStdString() << c.reduceMotion;
    }
    // The prompt of an app whose icon is unknown shows the call symbol, which bounces too.
    Cards cards;
    cards.host.options.reducesMotion = false;
    Notice prompt = cards.prompt("Slack");
    prompt.leadingImage.kind = LeadingImage::Kind::detectedAppFallback;
    cards.controller.enqueue(prompt);
    cards.clock.advance(0.5);
    EXPECT_EQ(cards.view()->bouncesPlayed(), 1);
}

// Pictures of every card in its floating panel on a 1366×768 screen, light and dark, at 100, 150
// and 200 %, and the geometry of each read from its widgets.
TEST(NoticeViewPictures, EveryCardFitsItsPanelAtEveryScale) {
    QString why;
    ASSERT_TRUE(test::onLaptopScreen(&why)) << why.toStdString();
    ManualClock clock;
    SimulatedFloatingWindows windows{true};
    SimulatedDisplaySettings desktop;
    MotionPolicy policy{desktop, DisplayOptions{}};
    for (const TextScale scale : {TextScale::standard, TextScale::larger, TextScale::largest}) {
        for (const auto& [look, palette] :
             {std::pair{"light", test::lightPalette()}, {"dark", test::darkPalette()}}) {
            QApplication::setPalette(palette);
            Cards cards;
            cards.host.options.scale = scale;
            cards.host.panelServices = FloatingPanel::Services{&clock, &clock, &windows, false, {}};
            const auto picture = [&](const QString& name, NoticeSlot* slot) {
                FloatingPanel& panel = *cards.host.panels.at(*slot->panel());
                NoticeView* view = cards.host.raw.at(*slot->panel());
                clock.advance(2);
                // A new form fades in, and a collapsing window shrinks, on Qt's timers.
                test::processEventsUntil(
                    [&] {
                        for (auto* child : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                            if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(child->graphicsEffect());
                                fade && fade->opacity() < 1)
                                return false;
                        const auto target = cards.host.collapsedTo.find(*slot->panel());
                        return target == cards.host.collapsedTo.end() ||
                               panel.contentFrame() == target->second;
                    },
                    3000);
                QImage image(panel.size(), QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                panel.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
                EXPECT_TRUE(
                    image.save(test::galleryPath(QString("notice-%1-%2-%3").arg(name, scale.name(), look))));
                // The countdown line stays inside the card's rounded outline.
                for (const DrainLine* line : view->findChildren<DrainLine*>()) {
                    const auto* surface = qobject_cast<const PanelSurface*>(view->parentWidget());
                    ASSERT_TRUE(surface);
                    const QPainterPath card = PanelSurface::cardPath(QRectF(view->geometry()));
                    const QRectF at(QPointF(line->mapTo(surface, QPoint())), QSizeF(line->size()));
                    for (const QPointF corner :
                         {at.topLeft(), at.topRight() - QPointF(1, 0), at.bottomLeft() - QPointF(0, 1),
                          at.bottomRight() - QPointF(1, 1)})
                        EXPECT_TRUE(card.contains(corner))
                            << name.toStdString() << " " << scale.name().toStdString();
                }
                const QStringList faults = test::layoutFaults(panel);
                EXPECT_TRUE(faults.isEmpty())
                    << name.toStdString() << " at " << scale.name().toStdString() << ", " << look << "\n"
                    << faults.join('\n').toStdString();
            };
            cards.controller.enqueue(cards.prompt("Slack"));
            cards.clock.advance(0.15 + 4);
            picture("prompt", cards.slot());
            // The time-out swaps the card for the compact one in the same panel.
            cards.slot()->setKey(false);
            cards.slot()->setAssistiveFocused(false);
            cards.clock.advance(27);
            ASSERT_TRUE(cards.controller.resident());
            picture("compact", cards.controller.resident());
            cards.controller.dismiss(cards.controller.resident());
            cards.clock.advance(0.5);
            // Each card in turn, dismissed before the next.
            const auto shown = [&](const QString& name, Notice notice) {
                cards.controller.enqueue(std::move(notice));
                picture(name, cards.slot());
                cards.controller.dismiss(cards.slot());
                cards.clock.advance(0.5);
            };
            shown("gate", gate({}));
            shown("toast", toast(Notice::Kind::success, "Call Notes Ready",
                                 "Budget review\u00A0\u00B7 3 action items\u00A0\u00B7 45 min", 8));
            // A status toast with its close button shown, as CORVANE_TEST_HIGHLIGHT_BUTTONS=1 shows it.
            cards.host.options.highlightsButtons = true;
            shown("toast-status", toast(Notice::Kind::status, "Recording Stopped",
                                        "No audio for 15 minutes. Notes are being written.", 8));
            cards.host.options.highlightsButtons = false;
            Notice failure =
                toast(Notice::Kind::failure, "Import Failed",
                      QString("The file could not be read because its header is damaged. ").repeated(3), 0);
            failure.actionLabel = "Open";
            failure.action = [] {};
            shown("toast-failure", failure);
        }
    }
    QApplication::setPalette(QPalette());
}
