// The roll of a changed number on a manual clock: it reaches the new text, repaints only the
// cells that move, and under reduced motion the new text simply replaces the old.
#include "UI/Design/NumericTextTransition.h"
#include "UI/Design/ClockText.h"
#include "UI/ManualMotion.h"

#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

using namespace corvane;

namespace {
struct Counter : QWidget {
    NumericTextTransition roll{this};
    QString text = QStringLiteral("01:08");
    std::vector<QRect> painted;

    void change(const QString& next) {
        const QString shown = text;
        text = next;
        update();
        roll.change(shown, next);
    }
    void paintEvent(QPaintEvent* event) override {
        painted.push_back(event->rect());
        QPainter painter(this);
        roll.paintClock(painter, rect(), text, font(), Qt::AlignLeft | Qt::AlignVCenter);
    }
};
} // namespace

TEST(NumericTextTransition, RollsOnlyTheChangedCellsToTheNewTextOrReplacesItUnderReducedMotion) {
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduced motion" : "motion");
        test::ManualMotion motion;
        motion.desktop.setReducesMotion(reduce);
        Counter counter;
        counter.resize(200, 40);
        counter.show();
        QCoreApplication::processEvents();
        counter.painted.clear();

        counter.change(QStringLiteral("01:09"));
        EXPECT_EQ(counter.roll.isRolling(), !reduce);
        QCoreApplication::processEvents();
        // Half way through the roll both digits show, and a frame repaints the last cell alone.
        for (int i = 0; i < 4 && !reduce; ++i) {
            motion.clock.advance(TransitionPlayer::frameInterval);
            QCoreApplication::processEvents();
        }
        if (!reduce) {
            EXPECT_EQ(counter.roll.previous(), "01:08");
            ASSERT_GE(counter.painted.size(), 2u);
            const QRect frame = counter.painted.back();
            const auto cells = Design::ClockText::positions(counter.text, counter.font());
            EXPECT_TRUE(frame.contains(QPoint(int(cells[4]) + 1, counter.height() / 2)))
                << "the cell of the last digit";
            EXPECT_GT(frame.left(), int(cells[1])) << "only the moving cell repaints";
            // Painted alone, away from the device's origin, the moving cell shows what a whole
            // paint shows there.
            const QPoint at(57, 3);
            QImage whole(counter.size() + QSize(60, 10), QImage::Format_ARGB32_Premultiplied);
            whole.fill(Qt::white);
            QImage part = whole;
            counter.render(&whole, at);
            counter.render(&part, at + frame.topLeft(), QRegion(frame));
            int inked = 0;
            for (int y = frame.top(); y <= frame.bottom(); ++y)
                for (int x = frame.left(); x <= frame.right(); ++x) {
                    ASSERT_EQ(part.pixel(at + QPoint(x, y)), whole.pixel(at + QPoint(x, y))) << x << "," << y;
                    inked += whole.pixel(at + QPoint(x, y)) != whole.pixel(at + frame.topLeft());
                }
            EXPECT_GT(inked, 0) << "the cell holds a digit";
        }
        const int framesBefore = int(counter.painted.size());
        motion.settle();
        QCoreApplication::processEvents();
        EXPECT_FALSE(counter.roll.isRolling());
        EXPECT_EQ(counter.roll.progress(), 1);
        if (!reduce)
            EXPECT_GT(int(counter.painted.size()), framesBefore) << "the roll's end repaints at rest";
        else
            EXPECT_LE(counter.painted.size(), 1u) << "the new text is painted once, without frames";
    }
}
