// Outside text placed in a line of our own keeps its direction to itself.
#include "Support/Foundation/OutsideText.h"
#include "Support/Foundation/Durations.h"
#include "Support/Foundation/L10n.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {
const QString fsi(QChar(0x2068)), pdi(QChar(0x2069)), rlo(QChar(0x202e)), rli(QChar(0x2067));
} // namespace

TEST(OutsideText, OnlyTextThatTurnsTheLineIsIsolatedAndItsIsolatesAreBalanced) {
    struct Case {
        QString text, isolated;
    };
    const QString arabic = QString::fromUtf8("اجتماع");
    for (const Case& c : {
             Case{"Zoom", "Zoom"},
             Case{"", ""},
             Case{QString::fromUtf8("Café 会议"), QString::fromUtf8("Café 会议")},
             Case{arabic, fsi + arabic + pdi},
             Case{"Zo" + rlo + "om", fsi + "Zo" + rlo + "om" + pdi},
             // An unclosed isolate gets its close; a stray close would end ours and is dropped.
             Case{"a" + rli + "b", fsi + "a" + rli + "b" + pdi + pdi},
             Case{pdi + rlo + "x", fsi + rlo + "x" + pdi},
         })
        EXPECT_EQ(OutsideText::isolated(c.text), c.isolated) << c.text.toStdString();

    EXPECT_EQ(OutsideText::withoutDirectionControls("Zo" + rlo + "om" + rli + pdi + arabic), "Zoom" + arabic);
}

TEST(OutsideText, FilledTextsAndLinesIsolateTheirValues) {
    const QString hostile = "Zo" + rlo + "om";
    EXPECT_EQ(L10n::filled("Recording %@", {hostile}), "Recording " + fsi + hostile + pdi);
    EXPECT_EQ(L10n::filled("Recording %@", {"Zoom"}), "Recording Zoom");
    EXPECT_EQ(Durations::line({QString("9:05 AM"), hostile, QString("30 min")}),
              QString::fromUtf8("9:05 AM · ") + fsi + hostile + pdi + QString::fromUtf8(" · 30 min"));
}
