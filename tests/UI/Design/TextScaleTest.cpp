// The text scale, its snapping and capping, control-size stepping, and the role tables.
#include "DesignTestSupport.h"

#include "UI/Design/ControlSize.h"
#include "UI/Design/DesignFont.h"
#include "UI/Design/FloatingWidth.h"
#include "UI/Design/SymbolRole.h"
#include "UI/Design/TextRole.h"
#include "UI/Design/TextScale.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace corvane;

TEST(TextScale, SnapsTheStoredPreferenceToTheNearestLevelWithTiesToTheSmaller) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double stored;
        TextScale expected;
    } cases[] = {
        {1.0, TextScale::standard}, {1.125, TextScale::standard}, {1.13, TextScale::large},
        {1.25, TextScale::large},   {1.3, TextScale::large},      {1.375, TextScale::large},
        {1.5, TextScale::larger},   {1.75, TextScale::larger},    {1.76, TextScale::largest},
        {3.0, TextScale::largest},  {inf, TextScale::standard},   {-inf, TextScale::standard},
        {0, TextScale::standard},   {-1, TextScale::standard},    {0.9, TextScale::standard},
        {nan, TextScale::standard},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextScale::snapped(c.stored, std::nullopt), c.expected) << c.stored;
}

TEST(TextScale, CapsAtTheLimitAndKnowsOnlyItsExactFactors) {
    EXPECT_EQ(TextScale::snapped(2.0, TextScale::larger), TextScale::larger);
    EXPECT_EQ(TextScale::snapped(1.25, TextScale::larger), TextScale::large);
    EXPECT_EQ(TextScale::snapped(2.0, TextScale::largest), TextScale::largest);
    EXPECT_EQ(TextScale::snapped(1.5, TextScale::standard), TextScale::standard);

    EXPECT_EQ(TextScale::fromRaw(1.3), std::nullopt);
    EXPECT_EQ(TextScale::snapped(1.3, std::nullopt), TextScale::large);
    for (TextScale scale : TextScale::all)
        EXPECT_EQ(TextScale::fromRaw(scale.factor()), scale);
    EXPECT_EQ(TextScale::largest.factor(), 2.0);
}

TEST(TextScale, StepsControlSizesByZeroOneTwoAndTwoWithoutPassingExtraLarge) {
    using enum ControlSize;
    const struct {
        ControlSize base;
        ControlSize expected[4]; // standard, large, larger, largest
    } cases[] = {
        {mini, {mini, small, regular, regular}},
        {small, {small, regular, large, large}},
        {regular, {regular, large, extraLarge, extraLarge}},
        {large, {large, extraLarge, extraLarge, extraLarge}},
        {extraLarge, {extraLarge, extraLarge, extraLarge, extraLarge}},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(TextScale::all[i].controlSize(c.base), c.expected[i])
                << rawValue(c.base).toStdString() << " at " << TextScale::all[i].name().toStdString();
    }
    EXPECT_EQ(metrics(mini).label, TextRole::secondaryLine);
    EXPECT_EQ(metrics(regular).label, TextRole::body);
    for (int i = 1; i < 5; ++i)
        EXPECT_GT(metrics(allControlSizes[i]).minimumHeight, metrics(allControlSizes[i - 1]).minimumHeight);
}

TEST(TextRoles, SizesLineSpacingAndWeightsFollowTheScale) {
    EXPECT_EQ(TextRole::readingBody.pointSize(TextScale::larger), 22.5);
    EXPECT_EQ(TextRole::readingBody.lineSpacing(TextScale::larger), 4.5);
    EXPECT_EQ(TextRole::readingLede.pointSize(TextScale::largest), 34);
    EXPECT_EQ(TextRole::readingLede.lineSpacing(TextScale::largest), 4);
    EXPECT_EQ(TextRole::footnote.pointSize(TextScale::large), 12.5);
    EXPECT_EQ(TextRole::footnote.lineSpacing(TextScale::large), 0);
    for (TextRole role : TextRole::all) {
        if (role != TextRole::readingBody && role != TextRole::readingLede) {
            EXPECT_EQ(role.lineSpacing(TextScale::largest), 0) << role.name().toStdString();
        }
    }
    EXPECT_EQ(TextRole::all.front(), TextRole::onboardingTitle);
    EXPECT_EQ(TextRole::all.back(), TextRole::footnote);

    EXPECT_EQ(SymbolRole::noteBullet.pointSize(TextScale::standard), 5);
    EXPECT_EQ(SymbolRole::failure.pointSize(TextScale::largest), 56);
}

TEST(TextRoles, FontsAreTheDesktopFamilyAtTheRolesPixelSizeTimesTheDesktopRatio) {
    Design::overrideFontRatio(1.0);
    EXPECT_EQ(TextRole::readingHeader.font(TextScale::standard).weight(), QFont::DemiBold);
    EXPECT_EQ(TextRole::readingHeader.font(TextScale::standard, TextWeight::regular).weight(), QFont::Normal);
    EXPECT_EQ(TextRole::onboardingTitle.font(TextScale::standard).weight(), QFont::Bold);
    EXPECT_NEAR(Design::pixelSize(TextRole::readingBody.font(TextScale::larger)), 22.5, 0.01);
    EXPECT_NEAR(Design::pixelSize(SymbolRole::failure.font(TextScale::largest, TextWeight::bold)), 56, 0.01);
    EXPECT_EQ(TextRole::body.font(TextScale::standard).family(), QFont().family());

    // On a desktop whose text is 15 px, body is 15 px and every role keeps its ratio to it.
    Design::overrideFontRatio(15.0 / 13.0);
    EXPECT_NEAR(Design::pixelSize(TextRole::body.font(TextScale::standard)), 15, 0.01);
    EXPECT_NEAR(Design::pixelSize(TextRole::onboardingTitle.font(TextScale::large)), 26 * 1.25 * 15 / 13,
                0.01);
    Design::overrideFontRatio(std::nullopt);
    EXPECT_NEAR(Design::fontRatio() * 13, Design::pixelSize(QFont()), 0.01);
}

TEST(FloatingWidth, IsTheScaledBaseButNeverWiderThanTheScreenLessItsMargin) {
    EXPECT_EQ(Design::floatingWidth(340, TextScale::standard, 300.0), 268);
    EXPECT_EQ(Design::floatingWidth(340, TextScale::standard, 1440.0), 340);
    EXPECT_EQ(Design::floatingWidth(340, TextScale::largest, 1440.0), 680);
    EXPECT_EQ(Design::floatingWidth(340, TextScale::largest, std::nullopt), 680);
    const double available = QGuiApplication::primaryScreen()->availableGeometry().width();
    EXPECT_EQ(Design::floatingWidth(340, TextScale::largest), std::min(available - 32, 680.0));
}
