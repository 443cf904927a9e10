#include "DesignTestSupport.h"
#include "TestSupport.h"

#include "Support/App/AppPreferences.h"
#include "Support/App/Tip.h"
#include "Support/App/TipStore.h"
#include "UI/Design/TextScaleRoot.h"
#include "UI/Design/TipView.h"
#include "UI/ViewModels/Design/TipController.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace corvane;

namespace {
QToolButton* closeButton(QWidget& view) {
    for (auto* button : view.findChildren<QToolButton*>())
        if (button->accessibleName() == TipController::closeLabel())
            return button;
    return nullptr;
}
} // namespace

TEST(TipView, TheInlineCardShowsTheTipCountsItOnceAndIsGoneWhenClosed) {
    for (const auto& [name, palette] :
         {std::pair{"light", test::lightPalette()}, {"dark", test::darkPalette()}}) {
        TipStore store(test::home() + "/" + name);
        FirstRecordingTip tip(&store);
        TipController controller(tip);
        QWidget window;
        window.setPalette(palette);
        auto* layout = new QVBoxLayout(&window);
        auto* view = new TipView(controller, TipView::Form::inlineCard);
        layout->addWidget(view);
        layout->addWidget(new QLabel("Transcript"));
        window.resize(420, 160);
        window.show();
        ASSERT_TRUE(view->isVisible());
        EXPECT_EQ(store.displayCount(tip.id()), 1);

        QStringList texts;
        for (auto* label : view->findChildren<QLabel*>())
            if (label->isVisible())
                texts << label->text();
        EXPECT_EQ(texts,
                  QStringList({"Your desktop's sound settings show which apps are using audio capture.",
                               "The two meters show what Corvane receives."}))
            << "the Linux wording of the tip, through the string table";
        EXPECT_EQ(view->accessibleName(), tip.title());
        ASSERT_TRUE(closeButton(*view));
        window.grab().save(test::galleryPath(QString("tip-inline-%1").arg(name)));

        closeButton(*view)->click();
        EXPECT_FALSE(view->isVisible());
        EXPECT_FALSE(tip.shouldShow()) << "closed for good";
    }
}

TEST(TipView, ThePopoverFloatsBesideItsAnchorOnlyWhileTheTipIsDue) {
    TipStore store(test::home());
    TranscriptClickTip tip(&store);
    TipController controller(tip);
    QWidget window;
    auto* anchor = new QLabel("Recording", &window);
    anchor->setGeometry(20, 20, 200, 30);
    window.resize(400, 300);
    window.show();

    TipView popover(controller, TipView::Form::popover);
    popover.setAnchor(anchor);
    EXPECT_TRUE(popover.windowFlags().testFlag(Qt::FramelessWindowHint));
    popover.present();
    ASSERT_TRUE(popover.isVisible());
    EXPECT_GE(popover.y(), anchor->mapToGlobal(QPoint(0, anchor->height())).y()) << "below its anchor";
    popover.grab().save(test::galleryPath("tip-popover"));

    closeButton(popover)->click();
    EXPECT_FALSE(popover.isVisible());
    TipController later(tip);
    TipView again(later, TipView::Form::popover);
    again.setAnchor(anchor);
    again.present();
    EXPECT_FALSE(again.isVisible()) << "a dismissed tip does not come back";
}
