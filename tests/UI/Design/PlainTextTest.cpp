// Outside text shown by the plain helpers reads back literally: as a label, a tooltip, a menu item.
#include "UI/Design/PlainText.h"

#include <QLabel>
#include <QTextDocument>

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
