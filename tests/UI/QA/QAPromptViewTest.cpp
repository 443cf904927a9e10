// The QA call prompts as the harness asks the model for them and the notice panel draws them.
#include "AppModelHarness.h"
#include "GateTestLog.h"
#include "UI/Design/DesignTestSupport.h"

#include "UI/Design/TextScaleRoot.h"
#include "UI/Notices/NoticeView.h"
#include "UI/QA/QASurfaces.h"
#include "UI/ViewModels/Notices/NoticePanelController.h"
#include "UI/ViewModels/Notices/ToastPanelController.h"
#include "UI/ViewModels/Panels/FloatingPanels.h"

#include <QAbstractButton>
#include <QKeyEvent>

#include <cmath>
#include <map>

using namespace corvane;
using namespace corvane::test;

namespace {
// Each card as a plain widget, so the test can look at it.
struct ViewHost : NoticePanelHost {
    AppPreferences preferences{PreferenceStore::memory()};
    std::map<int, std::unique_ptr<NoticeView>> views;
    int nextID = 1;
    int build(NoticeSlot& slot, NoticePanelController& controller) override {
        views[nextID] = std::make_unique<NoticeView>(slot, controller,
                                                     NoticeView::Options{TextScale::standard, false, true});
        textScaleRoot(views[nextID].get(), preferences);
        return nextID++;
    }
    QSizeF contentSize(int panel) const override { return views.at(panel)->sizeHint(); }
    void move(int, QPointF, bool) override {}
    QRectF collapse(int panel, std::function<QRectF(QSizeF)> placing) override {
        return placing(views.at(panel)->sizeHint());
    }
    void enter(int) override {}
    void leave(int, std::function<void()> done) override { done(); }
    bool isVisible(int) const override { return true; }
    void makeKey(int) override {}
    bool reducesMotion() const override { return true; }
};

QStringList buttonNames(QWidget* view) {
    QStringList names;
    for (auto* button : view->findChildren<QAbstractButton*>())
        names << button->accessibleName();
    return names;
}

class QAPromptView : public AppModelHarness {
protected:
    ViewHost host;
    FloatingPanels panels;
    NoticePanelController notices{{&host, &clock, &clock, nullptr, &panels, [] { return true; }, {}}};
    ToastPanelController toasts{notices, preferences};

    std::unique_ptr<QASurfaces> harness() {
        return std::make_unique<QASurfaces>(QASurfaces::Services{model.get(), &notices, &toasts, &clock, {}});
    }
    // What the model asked the notice panel for, drawn.
    NoticeView* draw(const PromptNotice& prompt) {
        notices.enqueuePrompt(prompt);
        return host.views.at(*notices.visibleNotices().last()->panel()).get();
    }
};
} // namespace

TEST_F(QAPromptView, ThePromptsNameTheirSampleAppsAndOnlyLogTheirDecision) {
    startModel();
    auto qa = harness();
    qa->open("prompt", std::nullopt);
    qa->open("prompt-compact", std::nullopt);
    qputenv("CORVANE_TEST_APP_NAME", "Zoom Workplace with a very long application name indeed");
    qa->open("prompt-fallback", std::nullopt);
    qunsetenv("CORVANE_TEST_APP_NAME");
    ASSERT_EQ(surfaces.prompts.size(), 3u);
    EXPECT_EQ(surfaces.prompts[0].app, QASurfaces::faceTime());
    EXPECT_EQ(surfaces.prompts[0].duration, 60);
    EXPECT_FALSE(surfaces.prompts[0].compact);
    EXPECT_EQ(surfaces.prompts[1].app, QASurfaces::unresolvedApp());
    EXPECT_TRUE(surfaces.prompts[1].compact);
    EXPECT_EQ(surfaces.prompts[2].app.name, "Zoom Workplace with a very long application name indeed");
    EXPECT_EQ(surfaces.prompts[2].app.bundleID, "dev.tavlo.corvane.qa.unresolved") << "the sample's id stays";

    NoticeView* full = draw(surfaces.prompts[0]);
    for (const char* name : {"Always take notes on FaceTime calls", "Not Now", "Take Notes"})
        EXPECT_TRUE(buttonNames(full).contains(name)) << name;
    full->grab().save(galleryPath("qa-prompt-facetime"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(full, &enter);
    clock.advance(1);

    NoticeView* longName = draw(surfaces.prompts[2]);
    EXPECT_TRUE(
        buttonNames(longName).contains("Always take notes on Zoom Workplace with a very long application "
                                       "name indeed calls"));
    longName->grab().save(galleryPath("qa-prompt-long-name"));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(longName, &escape);
    clock.advance(1);

    NoticeView* compact = draw(surfaces.prompts[1]);
    for (const char* name : {"Dismiss", "Take Notes"})
        EXPECT_TRUE(buttonNames(compact).contains(name)) << name;
    compact->grab().save(galleryPath("qa-prompt-compact"));

    EXPECT_EQ(countLines("qa prompt resolved: record"), 1);
    EXPECT_EQ(countLines("qa prompt resolved: decline"), 1);
    EXPECT_TRUE(model->recording() == std::nullopt) << "nothing is recorded because of a QA prompt";
}

TEST(QASurfaces, PromptTimeoutsAreSafeForATimer) {
    EXPECT_EQ(QASurfaces::promptTimeout(std::nullopt), 60);
    EXPECT_EQ(QASurfaces::promptTimeout(NAN), 60);
    EXPECT_EQ(QASurfaces::promptTimeout(INFINITY), 0);
    EXPECT_EQ(QASurfaces::promptTimeout(-5), 0);
    EXPECT_EQ(QASurfaces::promptTimeout(12.5), 12.5);
    EXPECT_EQ(QASurfaces::promptTimeout(1e300), 2'000'000);
}

TEST_F(QAPromptView, GateNoticesAndToastsCarryTheSamplesAndTheirOwnActions) {
    startModel();
    auto qa = harness();
    const auto shown = [&] { return host.views.at(*notices.visibleNotices().last()->panel()).get(); };
    const auto dismiss = [&](NoticeView*) {
        notices.dismiss(notices.visibleNotices().last());
        clock.advance(1);
    };

    qa->open("prompt-setup", std::nullopt);
    NoticeView* gate = shown();
    EXPECT_EQ(notices.visibleNotices().last()->notice().app, QASurfaces::faceTime());
    EXPECT_EQ(notices.visibleNotices().last()->notice().title, "Call detected in FaceTime");
    EXPECT_TRUE(buttonNames(gate).contains("Open Setup…")) << buttonNames(gate).join(", ").toStdString();
    gate->grab().save(galleryPath("qa-prompt-setup"));
    dismiss(gate);

    qa->open("prompt-setup-manual", std::nullopt);
    const Notice manual = notices.visibleNotices().last()->notice();
    EXPECT_EQ(manual.kind, Notice::Kind::gate);
    EXPECT_EQ(manual.app, std::nullopt);
    EXPECT_EQ(manual.duration, 30);
    EXPECT_FALSE(manual.actionLabel.isEmpty());
    dismiss(shown());

    qa->open("toast", std::nullopt);
    NoticeView* toast = shown();
    EXPECT_TRUE(toast->accessibleName().startsWith("Call Notes Ready, Revisão do Deploy do Checkout Novo"))
        << toast->accessibleName().toStdString();
    EXPECT_TRUE(buttonNames(toast).contains("Open"));
    toast->grab().save(galleryPath("qa-toast"));
    dismiss(toast);

    qa->open("toast-failure", std::nullopt);
    NoticeView* failure = shown();
    EXPECT_TRUE(failure->accessibleName().startsWith("Call Notes Failed, "))
        << failure->accessibleName().toStdString();
    failure->grab().save(galleryPath("qa-toast-failure"));
    const QStringList buttons = buttonNames(failure);
    ASSERT_EQ(buttons.size(), 2) << buttons.join(", ").toStdString();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(failure, &enter);
    EXPECT_EQ(countLines("qa failure toast action: " + buttons[1]), 1);
}
