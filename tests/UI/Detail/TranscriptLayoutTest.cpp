// The transcript's blocks, gutter and labels, read from the value and from a filled document.
#include "UI/Detail/TranscriptLayout.h"

#include "UI/Design/DesignFont.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

CallTranscript::Segment segment(QString speaker, QString text, QString track = "system", double start = 0) {
    return {start, start + 1, std::move(speaker), std::move(track), std::move(text)};
}

CallTranscript transcript(QList<CallTranscript::Segment> segments) {
    CallTranscript t;
    t.segments = std::move(segments);
    return t;
}

class TranscriptLayoutTest : public testing::Test {
protected:
    void SetUp() override { Design::overrideFontRatio(1.0); }
    void TearDown() override { Design::overrideFontRatio(std::nullopt); }
};

TEST_F(TranscriptLayoutTest, NamedTurnsSpacingAndTheOthersLabel) {
    struct Case {
        const char* name;
        QList<CallTranscript::Segment> segments;
        QList<bool> named;
        QList<QString> labels;
        QList<double> spacing;
    } cases[] = {
        {"none", {}, {}, {}, {}},
        {"A A B",
         {segment("A", "a"), segment("A", "b"), segment("B", "c")},
         {true, false, true},
         {"A", "", "B"},
         {0, 0, 24}},
        {"A B A",
         {segment("A", "a"), segment("B", "b"), segment("A", "c")},
         {true, true, true},
         {"A", "B", "A"},
         {0, 24, 24}},
        {"Others on both tracks",
         {segment("Others", "a", "system"), segment("Others", "b", "mic")},
         {true, false},
         {"Others", ""},
         {0, 0}},
        {"one speaker on two tracks",
         {segment("Bo", "a", "mic"), segment("Bo", "b", "system")},
         {true, false},
         {"Bo", ""},
         {0, 0}},
        {"an empty name", {segment("", "a")}, {true}, {""}, {0}},
    };
    for (const auto& c : cases) {
        const TranscriptLayout layout(transcript(c.segments), std::nullopt, TextScale::standard);
        EXPECT_EQ(layout.namedTurns, c.named) << c.name;
        ASSERT_EQ(layout.paragraphs.size(), c.labels.size()) << c.name;
        for (qsizetype i = 0; i < c.labels.size(); ++i) {
            EXPECT_EQ(layout.paragraphs[i].label, c.labels[i]) << c.name << " " << i;
            EXPECT_EQ(layout.paragraphs[i].spacingBefore, c.spacing[i]) << c.name << " " << i;
        }
    }
    const TranscriptLayout empty(transcript({}), std::nullopt, TextScale::standard);
    EXPECT_EQ(empty.gutterWidth, 96);
    EXPECT_TRUE(empty.ranges.isEmpty());
    EXPECT_EQ(TranscriptLayout(transcript({}), std::nullopt, TextScale::largest).gutterWidth, 192);
}

TEST_F(TranscriptLayoutTest, RangesMatchTheFilledDocumentsBlocks) {
    const auto t = transcript({segment("Ana", "Hello there.\nSecond line", "mic"),
                               segment("Ana", "More 😀 text"), segment("Others", "Reply")});
    for (const std::optional<QString>& disclosure : {std::optional<QString>(), std::optional<QString>(""),
                                                     std::optional<QString>("Recording stopped early.")}) {
        const TranscriptLayout layout(t, disclosure, TextScale::standard);
        QTextDocument document;
        layout.fill(document, QApplication::palette());
        const int offset = (disclosure && !disclosure->isEmpty()) ? int(disclosure->size()) + 1 : 0;
        ASSERT_EQ(layout.ranges.size(), 3);
        EXPECT_EQ(layout.ranges[0].position, offset);
        EXPECT_EQ(document.blockCount(), 3 + (offset ? 1 : 0)) << "one block per turn, no empty last block";
        for (int i = 0; i < 3; ++i) {
            const auto block = document.findBlock(layout.ranges[i].position);
            EXPECT_EQ(block.position(), layout.ranges[i].position);
            EXPECT_EQ(block.length(), layout.ranges[i].length);
            EXPECT_EQ(block.userState(), i);
        }
        if (offset) {
            EXPECT_EQ(document.firstBlock().userState(), -1) << "the disclosure carries no turn";
        }
        EXPECT_EQ(document.findBlock(layout.ranges[0].position).blockFormat().topMargin(), 0)
            << "turn 0 has no spacing before, with a disclosure too";
        EXPECT_TRUE(document.findBlock(layout.ranges[1].position).text().startsWith(u'\t'));
        EXPECT_TRUE(document.toPlainText().contains("Ana\tHello"))
            << "the label before the words, for readers";
    }
}

TEST_F(TranscriptLayoutTest, LabelSitsInTheGutterAndTheTextStartsAtIt) {
    const auto t =
        transcript({segment("Ana", "Words that wrap over more than one line of the reading column, so that "
                                   "the second line's start shows the indent.")});
    for (auto scale : {TextScale::standard, TextScale::largest}) {
        const TranscriptLayout layout(t, std::nullopt, scale);
        QTextDocument document;
        layout.fill(document, QApplication::palette());
        document.setTextWidth(layout.gutterWidth + 300 * scale.factor());
        const auto block = document.firstBlock();
        const double left = document.documentLayout()->blockBoundingRect(block).left();
        auto* lines = block.layout();
        ASSERT_GE(lines->lineCount(), 2);
        const double origin = left + lines->position().x();
        EXPECT_NEAR(origin + lines->lineAt(0).cursorToX(0), 0, 0.5) << "label at the inset";
        EXPECT_NEAR(origin + lines->lineAt(0).cursorToX(4), layout.gutterWidth, 0.5)
            << "text at inset + gutter";
        EXPECT_NEAR(origin + lines->lineAt(1).x(), layout.gutterWidth, 0.5) << "wrapped lines at the gutter";
    }
}

TEST_F(TranscriptLayoutTest, LongNamesAreCutWholeAndKeepTheirNameAsToolTip) {
    const QString longName = "Maximiliane Wolkenstein-Oberhausen";
    const TranscriptLayout layout(transcript({segment(longName, "a"), segment("Bo", "b")}), std::nullopt,
                                  TextScale::standard);
    EXPECT_EQ(layout.gutterWidth, 160) << "never past the largest gutter";
    const auto& cut = layout.paragraphs[0];
    EXPECT_TRUE(cut.label.endsWith(QChar(0x2026)));
    EXPECT_FALSE(cut.label.chopped(1).endsWith(u' '));
    EXPECT_TRUE(longName.startsWith(cut.label.chopped(1)));
    EXPECT_EQ(cut.toolTip, longName);
    EXPECT_TRUE(layout.paragraphs[1].toolTip.isEmpty());
    EXPECT_LE(QFontMetricsF(layout.labelFont).horizontalAdvance(cut.label), 160 - 8);
    EXPECT_EQ(
        TranscriptLayout(transcript({segment(longName, "a")}), std::nullopt, TextScale::largest).gutterWidth,
        320);

    const QFont font = layout.labelFont;
    const QFontMetricsF metrics(font);
    struct Case {
        QString label;
        QString kept; // what the cut must begin with, ellipsis aside
    } cases[] = {
        {"Zoë Ångström-Lindqvist the third", "Zo"},
        {"Ana " + QString::fromUtf8("👩‍👩‍👧‍👦").repeated(6), "Ana"},
        {"Rene\u0301e Rene\u0301e Rene\u0301e Rene\u0301e", "Ren"},
    };
    for (const auto& c : cases) {
        const double width = metrics.horizontalAdvance(c.label) / 2;
        const QString fitted = TranscriptLayout::fitting(c.label, font, width);
        EXPECT_TRUE(fitted.endsWith(QChar(0x2026))) << c.label.toStdString();
        const QString body = fitted.chopped(1);
        EXPECT_TRUE(body.startsWith(c.kept)) << fitted.toStdString();
        EXPECT_FALSE(body.endsWith(QChar(0x200d))) << "never inside a joined emoji";
        EXPECT_FALSE(body.endsWith(u'e') && c.label.mid(body.size(), 1) == QString(QChar(0x301)))
            << "never between a letter and its accent";
        EXPECT_LE(metrics.horizontalAdvance(fitted), width);
    }
    EXPECT_EQ(TranscriptLayout::fitting("Anything", font, 1), QString(QChar(0x2026)));
    EXPECT_EQ(TranscriptLayout::fitting("", font, 0), QString());
}

} // namespace
