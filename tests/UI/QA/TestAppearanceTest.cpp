#include "UI/QA/TestAppearance.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

using namespace corvane;

TEST(TestAppearance, OnlyTheExactNamesChangeThePalette) {
    const QPalette before = QApplication::palette();
    for (const char* other : {"Dark", "LIGHT", "", "auto"}) {
        EXPECT_FALSE(TestAppearance::apply(other)) << other;
        EXPECT_EQ(QApplication::palette(), before) << other;
    }
    ASSERT_TRUE(TestAppearance::apply("dark"));
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 80);
    EXPECT_GT(QApplication::palette().color(QPalette::WindowText).lightness(), 200);
    ASSERT_TRUE(TestAppearance::apply("light"));
    EXPECT_GT(QApplication::palette().color(QPalette::Window).lightness(), 150);
    QApplication::setPalette(before);
}
