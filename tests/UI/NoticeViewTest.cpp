#include "Design/DesignTestSupport.h"
#include "NoticeViewHost.h"

#include "Support/AppPreferences.h"
#include "Support/ManualClock.h"
#include "UI/Design/TextScaleRoot.h"
#include "UI/Notices/NoticeView.h"
#include "UI/ViewModels/FloatingPanels.h"
#include "UI/ViewModels/NoticePanelController.h"

#include <QAccessible>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>

using namespace corvane;

namespace {
struct Cards {
    test::ViewHost host;
    ManualClock clock;
    FloatingPanels panels;
    NoticePanelController controller{{&host, &clock, &clock, nullptr, &panels, [] { return true; }, {}}};
    QStringList decisions;

    NoticeView* view() { return host.views.at(*controller.visibleNotices().first()->panel()).get(); }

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
                  (QStringList{"Dismiss", "Always take notes on Slack calls", "Not Now", "Take Notes"}));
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
    NoticeView* compact = cards.host.views.at(*cards.controller.resident()->panel()).get();
    EXPECT_EQ(compact->accessibleName(), "Not taking notes on the Call call");
    EXPECT_EQ(buttonNames(compact), (QStringList{"Dismiss", "Take Notes"}));
    compact->grab().save(test::galleryPath("notice-compact"));
    press(compact, Qt::Key_Return);
    EXPECT_EQ(cards.decisions, (QStringList{"decline", "record"}));
}
