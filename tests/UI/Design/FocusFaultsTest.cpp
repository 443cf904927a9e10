// The picture check's focus walk finds a Tab order that does not read as the window does.
#include "ViewGeometry.h"
#include "ViewTestSupport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

QStringList backwards(const QStringList& faults) {
    return faults.filter(QStringLiteral("back along a row"));
}

TEST(FocusFaults, TabAlongARowFollowsTheWindowsDirection) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QWidget window;
        window.setLayoutDirection(direction);
        auto* row = new QHBoxLayout(&window);
        QList<QPushButton*> buttons;
        for (const char* name : {"One", "Two", "Three"}) {
            buttons << new QPushButton(QString::fromLatin1(name));
            row->addWidget(buttons.last());
        }
        window.show();
        QApplication::processEvents();
        EXPECT_TRUE(backwards(focusFaults(window)).isEmpty()) << "in the order they were laid out";

        // Against the row's reading order: a person would meet Three first.
        QWidget::setTabOrder(buttons[2], buttons[1]);
        QWidget::setTabOrder(buttons[1], buttons[0]);
        EXPECT_FALSE(backwards(focusFaults(window)).isEmpty()) << int(direction);
    }
}

} // namespace
} // namespace corvane::test
