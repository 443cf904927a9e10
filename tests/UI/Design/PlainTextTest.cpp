// Outside text shown by the plain helpers reads back literally: as a label, a tooltip, a menu item.
#include "UI/Design/PlainText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLabel>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace corvane;

TEST(PlainText, HostileTextsShowAsTheyStand) {
    const QString texts[] = {
        "<b>bold</b>", "&lt;b&gt;", "<img src=/etc/hosts width=600>", "<a href=file:///etc/passwd>link</a>",
        "Tom & Jerry", "two\nlines"};
    for (const QString& text : texts) {
        std::unique_ptr<QLabel> label(Design::plainLabel(text));
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << text.toStdString();
        EXPECT_EQ(label->text(), text);

        // What a tooltip shows is its markup's plain text.
        QTextDocument shown;
        shown.setHtml(Design::plainToolTip(text));
        EXPECT_EQ(shown.toPlainText(), text) << text.toStdString();
    }
    EXPECT_EQ(Design::plainMenuText("Tom & Jerry && co"), "Tom && Jerry &&&& co");
    EXPECT_TRUE(Design::plainToolTip({}).isEmpty());
}

// An excerpt in two lines ends with "…" exactly when the text goes on past them, and keeps to two lines.
TEST(PlainText, TwoLinesOfATextThatGoesOnEndWithAnEllipsis) {
    const QFont font;
    const double width = QFontMetricsF(font).averageCharWidth() * 30;
    const auto lines = [&](const QString& text) {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int count = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine(), ++count)
            line.setLineWidth(width);
        layout.endLayout();
        return count;
    };
    const struct {
        QString text;
        bool cut;
    } cases[] = {
        {"We went over the budget.", false},
        {"We went over the budget for the second quarter, and agreed to move the launch to May; "
         "Dana will send the new plan to everyone by Friday.",
         true},
        {QString(400, u'x'), true}, // one word wider than both lines
        {{}, false},
    };
    for (const auto& c : cases) {
        const QString shown = Design::inTwoLines(c.text, font, width);
        EXPECT_EQ(shown.endsWith(u'…'), c.cut) << shown.toStdString();
        EXPECT_TRUE(c.text.startsWith(c.cut ? shown.chopped(1) : shown)) << shown.toStdString();
        EXPECT_LE(lines(shown), 2) << shown.toStdString();
    }
}
