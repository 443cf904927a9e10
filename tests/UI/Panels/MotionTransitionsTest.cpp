// The shared transitions and one-shot effects as plans, with and without reduced motion.
#include "UI/Panels/MotionTransitions.h"
#include "UI/ManualMotion.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace corvane;

TEST(MotionTransitions, ArrivalAndRowFromTopMoveOnlyWhenMotionIsAllowed) {
    const QSizeF row(300, 24);
    const auto arrival = MotionTransition::arrival.insertion(row, Motion::state, false);
    EXPECT_EQ(arrival.fromOpacity, 0);
    EXPECT_EQ(arrival.toOpacity, 1);
    EXPECT_EQ(arrival.fromOffset, QPointF(0, 8)) << "rises 8 px";
    EXPECT_EQ(MotionTransition::arrival.insertion(row, Motion::state, true).fromOffset, QPointF());

    const TransitionPair rows = MotionTransition::rowFromTop(row, Motion::listChange, false);
    EXPECT_EQ(rows.insertion.fromOffset, QPointF(0, -24)) << "from one row height above";
    EXPECT_EQ(rows.insertion.toOffset, QPointF());
    EXPECT_EQ(rows.removal.toOffset, QPointF()) << "a removed row fades in place";
    EXPECT_EQ(rows.removal.toOpacity, 0);
    EXPECT_EQ(MotionTransition::rowFromTop(row, Motion::listChange, true).insertion.fromOffset, QPointF());

    const MotionTransition sides[] = {{QPointF(), MotionTransition::Edge::leading},
                                      {QPointF(), MotionTransition::Edge::trailing},
                                      {QPointF(1, 2), MotionTransition::Edge::bottom}};
    EXPECT_EQ(sides[0].hiddenOffset(row, false), QPointF(-300, 0));
    EXPECT_EQ(sides[1].hiddenOffset(row, false), QPointF(300, 0));
    EXPECT_EQ(sides[2].hiddenOffset(row, false), QPointF(1, 26));
}

TEST(MotionTransitions, PanelContentDelaysFollowTheWindowMotion) {
    struct Case {
        WindowMotion motion;
        double delay;
    };
    for (const Case c : {Case{WindowMotion::pillResize, 0.1}, Case{WindowMotion::promptCollapse, 0.15},
                         Case{WindowMotion::follow, 0.1}, Case{WindowMotion::instant, -0.15}}) {
        const TransitionPair swap = panelContent(c.motion, false);
        EXPECT_DOUBLE_EQ(swap.insertion.delay, c.delay);
        EXPECT_EQ(swap.insertion.animation, Motion::makeEaseOut(0.15));
        EXPECT_EQ(swap.removal.animation, Motion::makeEaseOut(0.1));
        EXPECT_EQ(swap.removal.delay, 0);
        EXPECT_EQ(panelContent(c.motion, true).insertion.delay, 0);
    }
    // Instant: the delay as long as the fade shows the new content at once.
    test::ManualMotion motion;
    QWidget parent;
    auto* content = new QWidget(&parent);
    parent.show();
    EXPECT_FALSE(playTransition(content, panelContent(WindowMotion::instant, false).insertion));
    EXPECT_EQ(MotionEffect::of(content)->combined(), TransitionLook{});
    EXPECT_TRUE(playTransition(content, panelContent(WindowMotion::pillResize, false).insertion));
    motion.clock.advance(0.09);
    EXPECT_EQ(MotionEffect::of(content)->opacity(), 0) << "waits for the window's resize";
    motion.clock.advance(0.1);
    EXPECT_GT(MotionEffect::of(content)->opacity(), 0);
    motion.settle();
    EXPECT_EQ(MotionEffect::of(content)->opacity(), 1);
    EXPECT_FALSE(MotionEffect::of(content)->isEnabled()) << "at rest it costs nothing";
}

TEST(MotionTransitions, SectionsStaggerUpToTheSixthAndCelebrationsGrowUnlessReduced) {
    EXPECT_EQ(sectionArrival(0, true, false).delay, 0);
    EXPECT_DOUBLE_EQ(sectionArrival(5, true, false).delay, 0.2);
    EXPECT_DOUBLE_EQ(sectionArrival(9, true, false).delay, 0.2) << "the stagger stops growing";
    EXPECT_EQ(sectionArrival(9, true, false).animation, Motion::arrive);
    EXPECT_EQ(sectionArrival(9, true, false).fromOffset, QPointF(0, 8));
    EXPECT_EQ(sectionArrival(9, true, true).delay, 0);
    EXPECT_EQ(sectionArrival(9, true, true).animation, Motion::reduced);
    EXPECT_EQ(sectionArrival(9, true, true).fromOffset, QPointF());
    EXPECT_EQ(sectionArrival(2, false, false).toOpacity, 0);

    EXPECT_EQ(celebration(true, false).fromScale, 0.9);
    EXPECT_EQ(celebration(true, false).animation, Motion::celebrate);
    EXPECT_EQ(celebration(true, true).fromScale, 1);
    EXPECT_EQ(celebration(true, true).animation, Motion::reduced);

    EXPECT_EQ(listReflow(false), Motion::listChange);
    EXPECT_EQ(listReflow(true), std::nullopt);
    EXPECT_EQ(symbolReplaceTransition(true), SymbolReplacement::crossFade);
    EXPECT_EQ(symbolReplaceTransition(false), SymbolReplacement::symbolEffect);
    EXPECT_EQ(bounceOnce(true, false), Bounce::down);
    EXPECT_EQ(bounceOnce(false, true), std::nullopt);
    EXPECT_EQ(imageBounceOnce(false), (std::vector<Keyframe>{{2, 0.15}, {0, 0.3}}));
    EXPECT_TRUE(imageBounceOnce(true).empty());
    EXPECT_EQ(motionAlternative(true, 1, 2), 1);
    EXPECT_EQ(moveOrFadeIdentity(7, 3, false).second, std::nullopt) << "the same view moves";
    EXPECT_EQ(moveOrFadeIdentity(7, 3, true).second, 3) << "a new view at the new place";
}

TEST(MotionTransitions, PlaybackGlidesSmallStepsAndJumpsSeeks) {
    PlaybackTickGlide glide;
    EXPECT_EQ(glide.change(10.0, false), std::nullopt) << "the first value after none jumps";
    EXPECT_EQ(glide.change(10.1, false), Motion::track);
    EXPECT_EQ(glide.change(40.1, false), std::nullopt) << "a seek jumps";
    EXPECT_EQ(glide.change(40.2, true), std::nullopt) << "reduced motion";
    EXPECT_EQ(glide.change(std::nullopt, false), std::nullopt);
    EXPECT_EQ(glide.change(40.3, false), std::nullopt) << "after no position";
    EXPECT_EQ(glide.change(40.4, false), Motion::track);
}

TEST(MotionTransitions, APlayedPlanMovesThePictureNotTheWidgetAndGoesOnFromWhereItWasInterrupted) {
    test::ManualMotion motion;
    QWidget parent;
    parent.resize(200, 100);
    auto* content = new QWidget(&parent);
    content->setGeometry(10, 20, 100, 30);
    parent.show();
    int completions = 0;
    const TransitionPlan in = MotionTransition::arrival.insertion(QSizeF(100, 30), Motion::arrive, false);
    playTransition(content, in, [&] { ++completions; });
    const MotionEffect* effect = MotionEffect::find(content);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->combined(), (TransitionLook{0, QPointF(0, 8), 1}));
    motion.clock.advance(Motion::arrive.duration() / 3);
    const TransitionLook midway = effect->combined();
    EXPECT_GT(midway.opacity, 0);
    EXPECT_LT(midway.offset.y(), 8);
    EXPECT_EQ(content->pos(), QPoint(10, 20)) << "the layout's place stays";

    // Going again before it arrived: from where it is, and the arrival completes.
    const TransitionPlan out = MotionTransition::arrival.removal(QSizeF(100, 30), Motion::exit, false);
    playTransition(content, out, [&] { ++completions; });
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(effect->combined(), midway);
    motion.settle();
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(effect->combined(), (TransitionLook{0, QPointF(0, 8), 1}));
    EXPECT_EQ(motion.clock.pendingTimers(), 0);
}

TEST(MotionTransitions, ALeavingContentFadesAsAPictureAndTheBounceAndReplacementReturnToRest) {
    test::ManualMotion motion;
    QWidget parent;
    parent.resize(200, 100);
    auto* old = new QWidget(&parent);
    old->setGeometry(0, 0, 80, 24);
    parent.show();
    QPointer<QWidget> picture =
        leaveAsPicture(old, MotionTransition::arrival.removal({}, Motion::state, false));
    delete old;
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->geometry(), QRect(0, 0, 80, 24));
    EXPECT_EQ(picture->accessibleName(), QString());
    motion.settle();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(picture) << "gone once faded";

    auto* symbol = new QWidget(&parent);
    symbol->setGeometry(0, 0, 24, 24);
    symbol->show();
    EXPECT_TRUE(playBounce(symbol, false, false));
    motion.clock.advance(0.15);
    EXPECT_NEAR(MotionEffect::find(symbol)->combined().offset.y(), -2, 0.05) << "up 2 at 0.15 s";
    motion.settle();
    EXPECT_EQ(MotionEffect::find(symbol)->combined(), TransitionLook{});
    EXPECT_FALSE(playBounce(symbol, false, true)) << "no bounce under reduced motion";

    QPixmap before(24, 24);
    before.fill(Qt::red);
    EXPECT_TRUE(playReplacement(symbol, before, ReplaceEffect::downUp, false));
    const MotionEffect* effect = MotionEffect::find(symbol);
    EXPECT_TRUE(effect->hasLeaving());
    EXPECT_EQ(effect->combined().opacity, 0);
    motion.clock.advance(0.1);
    EXPECT_GT(effect->leavingLook().offset.y(), 0) << "the old one goes down";
    EXPECT_GT(effect->combined().offset.y(), 0) << "the new one comes up from below";
    motion.settle();
    EXPECT_FALSE(effect->hasLeaving());
    EXPECT_FALSE(effect->isEnabled());

    EXPECT_TRUE(playReplacement(symbol, before, ReplaceEffect::downUp, true));
    motion.clock.advance(0.05);
    EXPECT_EQ(effect->leavingLook().offset, QPointF()) << "a cross-fade in place under reduced motion";
    EXPECT_EQ(effect->leavingLook().scale, 1);
    EXPECT_GT(effect->combined().opacity, 0);
    EXPECT_LT(effect->combined().opacity, 1);
    motion.settle();
    EXPECT_EQ(motion.clock.pendingTimers(), 0);
}

// The picture a replacement fades out stands over what lies behind the widget (a hovered button's
// fill): what the widget does not paint stays clear, and what it paints is there.
TEST(MotionTransitions, APictureOfAWidgetLeavesWhatItDoesNotPaintClear) {
    QWidget parent;
    parent.resize(120, 40);
    QPalette red = parent.palette();
    red.setColor(QPalette::Window, Qt::red);
    parent.setPalette(red);
    auto* label = new QLabel(QStringLiteral("||"), &parent);
    label->setGeometry(0, 0, 60, 30);
    parent.show();
    const QImage picture = pictureOf(label).toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.pixelColor(picture.width() - 1, picture.height() - 1).alpha(), 0);
    bool painted = false;
    for (int y = 0; y < picture.height() && !painted; ++y)
        for (int x = 0; x < picture.width() && !painted; ++x)
            painted = picture.pixelColor(x, y).alpha() > 0;
    EXPECT_TRUE(painted) << "the text is in the picture";
}
