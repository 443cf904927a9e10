// The list's scroll bar keeps its still parts in a picture: what it paints is what a plain scroll
// bar paints, wherever the slider stands, after a resize and in another palette.
#include "UI/Calls/CachedScrollBar.h"

#include <QImage>
#include <QPalette>

#include <gtest/gtest.h>

using namespace corvane;

namespace {
QImage picture(QScrollBar& bar) {
    return bar.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}
} // namespace

TEST(CachedScrollBar, PaintsWhatAPlainScrollBarPaints) {
    QScrollBar plain(Qt::Vertical);
    CachedScrollBar cached(Qt::Vertical);
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(40, 40, 44));
    dark.setColor(QPalette::Button, QColor(52, 52, 58));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    struct Case {
        int height;
        bool darkPalette;
    };
    for (const Case& c : {Case{720, false}, Case{300, false}, Case{300, true}}) {
        for (QScrollBar* bar : {&plain, static_cast<QScrollBar*>(&cached)}) {
            bar->setPalette(c.darkPalette ? dark : QPalette());
            bar->resize(14, c.height);
            bar->setRange(0, 700000);
            bar->setPageStep(c.height);
        }
        // Both ends (the arrows may change) and places between, in both directions.
        for (int value : {0, 700, 350000, 350700, 699300, 700000, 1400, 0}) {
            plain.setValue(value);
            cached.setValue(value);
            EXPECT_EQ(picture(cached), picture(plain)) << "height " << c.height << " value " << value;
        }
    }
}
