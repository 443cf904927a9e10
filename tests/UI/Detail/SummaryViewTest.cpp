// The summary tab offscreen: which sections exist for a full and a minimal summary, their
// accessible names and heading roles, the provenance button; pictures of both.
#include "ViewTestSupport.h"

#include "Support/Desktop/ExternalOpener.h"
#include "Support/Desktop/Pasteboard.h"
#include "UI/Design/DesignFont.h"
#include "UI/Design/ShapeAwareButton.h"
#include "UI/Design/SymbolImage.h"
#include "UI/Design/WrappingLabel.h"
#include "UI/Detail/SummaryView.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>

#include <map>
#include <vector>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

CallSummary fullSummary() {
    CallSummary s;
    s.title = "Quarterly planning";
    s.overview = "We went over the budget for next quarter.\r\n\r\nHiring waits until the numbers settle.  ";
    s.participants = {"Bartholomew", "ana", "Chen Wei"};
    s.decisions = {"Keep the launch in May.", "Freeze hiring until July."};
    s.notes = {{"Budget", {"Finance sent new numbers.", "Travel is cut by a third."}},
               {"Hiring", {"Two roles stay open."}}};
    s.openQuestions = {"Who owns the vendor review?"};
    return s;
}

class SummaryViewTest : public testing::Test {
protected:
    void SetUp() override {
        Design::overrideFontRatio(1.0);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override {
        Design::overrideFontRatio(std::nullopt);
        QLocale::setDefault(QLocale::c());
    }
    static SummaryView::Inputs inputs(CallSummary summary) {
        SummaryView::Inputs in;
        in.summary = std::move(summary);
        in.ownerName = "Ana";
        return in;
    }
};

QStringList objectNames(QWidget& root) {
    QStringList names;
    for (auto* label : root.findChildren<QLabel*>())
        if (!label->objectName().isEmpty())
            names.append(label->objectName());
    return names;
}

TEST_F(SummaryViewTest, AFullSummaryShowsEverySectionWithHeadingsAndIds) {
    ViewHarness<SummaryView> h(inputs(fullSummary()));
    h.view().resize(800, 900);
    const auto tree = h.tree();
    QStringList headings;
    for (const auto& node : tree)
        if (node.role == "Heading")
            headings.append(node.name);
    EXPECT_EQ(headings, (QStringList{"Decisions", "Notes", "Budget", "Hiring", "Open Questions"}))
        << h.describe().toStdString();
    const auto names = objectNames(h.view());
    for (const char* id :
         {"Decisions:0", "Decisions:1", "topic:Budget", "note:Budget:1", "note:Hiring:0", "Open Questions:0"})
        EXPECT_TRUE(names.contains(id)) << id;
    const auto accessible = h.names();
    EXPECT_TRUE(accessible.contains("With ana, Bartholomew, and Chen Wei"));
    EXPECT_TRUE(accessible.contains("Hiring waits until the numbers settle."));
    EXPECT_TRUE(accessible.contains("Written by AI from the transcript. Check important details."));
    EXPECT_TRUE(accessible.contains("Process Again"));
    for (auto* label : h.view().findChildren<QLabel*>()) {
        const auto* wrapping = qobject_cast<Design::WrappingLabel*>(label);
        EXPECT_TRUE(wrapping ? wrapping->isSelectable()
                             : bool(label->textInteractionFlags() & Qt::TextSelectableByMouse))
            << label->text().toStdString();
    }
    h.snapshot("summary-full");
}

TEST_F(SummaryViewTest, DarkPicture) {
    const QPalette before = QApplication::palette();
    setAppearance(Appearance::dark);
    {
        ViewHarness<SummaryView> h(inputs(fullSummary()));
        h.view().resize(800, 600);
        h.snapshot("summary-full-dark");
    }
    QApplication::setPalette(before);
}

TEST_F(SummaryViewTest, AnOverviewOnlySummaryShowsOverviewAndProvenance) {
    CallSummary s;
    s.overview = "Just a short chat.";
    auto in = inputs(s);
    in.canProcess = false;
    in.scale = TextScale::largest;
    ViewHarness<SummaryView> h(in);
    h.view().resize(800, 600);
    EXPECT_TRUE(objectNames(h.view()).isEmpty());
    for (const auto& node : h.tree())
        EXPECT_NE(node.role, "Heading") << node.name.toStdString();
    auto buttons = h.view().findChildren<ShapeAwareButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_FALSE(buttons[0]->isEnabled()) << "disabled but shown";
    EXPECT_TRUE(buttons[0]->isVisible());
    h.snapshot("summary-minimal-largest");
}

} // namespace

namespace {

TEST_F(SummaryViewTest, EndlessParagraphsWrapInTheColumnAndAreCutOnScreenOnly) {
    // A summary service gone wrong: a word of ten thousand characters, and a megabyte of words.
    const QString word(10'000, QLatin1Char('x'));
    const QString megabyte = QStringLiteral("word ").repeated(200'000) + "the end.";
    auto summary = fullSummary();
    summary.overview = word + "\n\n" + megabyte;
    summary.decisions = {word};
    ViewHarness<SummaryView> h(inputs(summary));
    h.view().resize(800, 900);
    ViewHarness<SummaryView>::settle();
    EXPECT_LT(h.view().minimumSizeHint().width(), 800) << "no word widens the view";
    Design::WrappingLabel* longest = nullptr;
    int wordLabels = 0;
    for (auto* label : h.view().findChildren<Design::WrappingLabel*>()) {
        EXPECT_LE(label->width(), 800) << label->text().left(20).toStdString();
        if (label->text() == word)
            ++wordLabels;
        if (label->text() == megabyte)
            longest = label;
    }
    EXPECT_EQ(wordLabels, 2) << "the overview's word and the decision";
    ASSERT_NE(longest, nullptr) << "the label keeps the whole text";
    EXPECT_LT(longest->shownText().size(), 25'000);
    EXPECT_TRUE(longest->shownText().endsWith(QChar(0x2026)));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(longest)->text(QAccessible::Name), megabyte);

    // Selecting all of it and copying gives all of it.
    for (const int key : {int(Qt::Key_A), int(Qt::Key_C)}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
        QApplication::sendEvent(longest, &press);
    }
    TextBoard& board =
        ExternalOpener::qaModeIsActive() ? Pasteboard::privateBoard() : Pasteboard::generalBoard();
    EXPECT_EQ(board.text(), megabyte);
}

TEST_F(SummaryViewTest, BulletsHangInTheGutterAndTheirTextLinesUpWithTheParagraphs) {
    for (auto scale : {TextScale::standard, TextScale::largest}) {
        auto in = inputs(fullSummary());
        in.scale = scale;
        ViewHarness<SummaryView> h(in);
        h.view().resize(900, 1400);
        ViewHarness<SummaryView>::settle();
        QLabel* paragraph = nullptr;
        QLabel* item = nullptr;
        for (auto* label : h.view().findChildren<QLabel*>()) {
            if (label->text() == "Hiring waits until the numbers settle.")
                paragraph = label;
            if (label->objectName() == "Decisions:0")
                item = label;
        }
        ASSERT_TRUE(paragraph && item);
        const int paragraphX = paragraph->mapTo(&h.view(), QPoint(0, 0)).x();
        EXPECT_EQ(item->mapTo(&h.view(), QPoint(0, 0)).x(), paragraphX);
        auto* bullet = item->parentWidget()->findChild<SymbolImage*>();
        ASSERT_TRUE(bullet);
        const int bulletRight = bullet->mapTo(&h.view(), QPoint(bullet->width(), 0)).x();
        EXPECT_NEAR(paragraphX - bulletRight, 12 * scale.factor(), 1)
            << "the bullet's frame ends a gap before";
        EXPECT_LE(bullet->mapTo(&h.view(), QPoint(0, 0)).x(), paragraphX - 12 * scale.factor());
        EXPECT_GE(bullet->mapTo(&h.view(), QPoint(0, 0)).x(), paragraphX - 40 * scale.factor());
    }
}

} // namespace

namespace {

TEST_F(SummaryViewTest, EveryTextFollowsTheTextScaleOfItsInputs) {
    // The view may sit under no text-scale root (the devtool, these tests): its inputs' scale holds.
    struct Text {
        const char* label; // its text, or its object name
        TextRole role;
    };
    const std::vector<Text> texts{
        {"Hiring waits until the numbers settle.", TextRole::readingLede},
        {"Decisions", TextRole::readingHeader},
        {"Decisions:0", TextRole::readingBody},
        {"topic:Budget", TextRole::topicHeader},
        {"With ana, Bartholomew, and Chen Wei", TextRole::meta},
        {"Written by AI from the transcript. Check important details.", TextRole::footnote}};
    std::map<std::string, double> standardSize;
    for (auto scale : {TextScale::standard, TextScale::largest}) {
        auto in = inputs(fullSummary());
        in.scale = scale;
        ViewHarness<SummaryView> h(in);
        h.view().resize(900, scale == TextScale::largest ? 1000 : 600);
        ViewHarness<SummaryView>::settle();
        for (const auto& [name, role] : texts) {
            QLabel* found = nullptr;
            for (auto* label : h.view().findChildren<QLabel*>())
                if (label->text() == name || label->objectName() == name)
                    found = label;
            ASSERT_TRUE(found) << name;
            const double size = Design::pixelSize(found->font());
            EXPECT_NEAR(size, role.pixelSize(scale), 0.5) << name;
            if (scale == TextScale::standard)
                standardSize[name] = size;
            else
                EXPECT_GT(size, standardSize[name] * 1.5) << name << " grows with the scale";
        }
        if (scale == TextScale::largest)
            h.snapshot("summary-full-largest");
    }
}

} // namespace
