// The small helpers views share: clock digits, reading line spacing, accessibility.
#include "UI/Design/Accessibility.h"
#include "UI/Design/ClockText.h"
#include "UI/Design/DesignFont.h"
#include "UI/Design/ReadingText.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QSlider>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

using namespace corvane;

TEST(ClockText, EveryDigitTakesTheWidestDigitsCellSoRunningClocksDoNotJitter) {
    const QFont font = TextRole::body.font(TextScale::large);
    const double width = Design::ClockText::width("00:00", font);
    for (const char* time : {"11:11", "01:17", "59:59", "08:48"})
        EXPECT_DOUBLE_EQ(Design::ClockText::width(time, font), width) << time;
    EXPECT_LT(Design::ClockText::width("1:00:00", font), Design::ClockText::width("10:00:00", font));
}

TEST(ReadingText, ReadingBodyGetsItsLeadingAndOtherRolesNone) {
    Design::overrideFontRatio(1.0);
    QTextDocument document;
    document.setPlainText("First paragraph.\nSecond paragraph.");
    Design::applyLineSpacing(document, TextRole::readingBody, TextScale::larger);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        EXPECT_EQ(block.blockFormat().lineHeightType(), QTextBlockFormat::LineDistanceHeight);
        EXPECT_DOUBLE_EQ(block.blockFormat().lineHeight(), 4.5);
    }
    Design::applyLineSpacing(document, TextRole::topicHeader, TextScale::larger);
    EXPECT_DOUBLE_EQ(document.begin().blockFormat().lineHeight(), 0);
}

TEST(Accessibility, AStandardControlKeepsQtsOwnInterfaceAndItsActions) {
    QToolButton play;
    Design::setAccessible(&play, QAccessible::Button, "Play");
    QSlider position(Qt::Horizontal);
    Design::setAccessible(&position, QAccessible::Slider, "Playback position");
    for (QWidget* control : {static_cast<QWidget*>(&play), static_cast<QWidget*>(&position)}) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), control->accessibleName());
    }
    QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(&play)->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    EXPECT_NE(QAccessible::queryAccessibleInterface(&position)->valueInterface(), nullptr);
}

TEST(Accessibility, ACustomWidgetIsReadAsItsRoleLabelAndValue) {
    QWidget meter;
    Design::setAccessible(&meter, QAccessible::ProgressBar, "Microphone level", "Quiet");
    meter.show();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&meter);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::ProgressBar);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Microphone level");
    EXPECT_EQ(accessible->text(QAccessible::Description), "Quiet");
    EXPECT_FALSE(accessible->state().invisible);
}
