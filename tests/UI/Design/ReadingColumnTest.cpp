// The reading column's geometry and the width reader's reports; the two bounded layouts; the
// empty state's width, which follows the column.
#include "TestSupport.h"

#include "UI/Design/BoundedHeight.h"
#include "UI/Design/DetailWidthReader.h"
#include "UI/Design/EmptyState.h"
#include "UI/Design/ReadingColumn.h"
#include "UI/Design/ShrinkToContent.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace corvane;

TEST(ReadingColumn, WidthAndInsetFollowThePaneTheGutterAndTheScale) {
    struct Case {
        double width;
        TextScale scale;
        double gutter;
        double textWidth;
        double inset;
    };
    const Case cases[] = {
        {584, TextScale::standard, 0, 520, 32},   {1200, TextScale::standard, 96, 520, 340},
        {700, TextScale::standard, 96, 520, 128}, {200, TextScale::standard, 0, 180, 32},
        {1400, TextScale::largest, 0, 1040, 224}, {900, TextScale::larger, 0, 780, 88},
    };
    for (const auto& c : cases) {
        const ReadingColumn column{c.width, c.scale};
        EXPECT_DOUBLE_EQ(column.textWidth(c.gutter), c.textWidth) << c.width << " " << c.gutter;
        EXPECT_DOUBLE_EQ(column.textLeading(c.gutter), c.inset) << c.width << " " << c.gutter;
    }
    EXPECT_EQ(ReadingColumn{}, (ReadingColumn{584, TextScale::standard}));
}

TEST(ReadingColumn, APanePublishesItsColumnAndBlocksSitAtItsInsetAndWidth) {
    QWidget pane;
    auto* layout = new QVBoxLayout(&pane);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* block = new QLabel("Summary");
    QWidget* row = inReadingColumn(block, 96);
    layout->addWidget(row);
    EXPECT_EQ(ReadingColumn::of(block), ReadingColumn{}); // outside any pane: the default

    ReadingColumn::publish(&pane, {1200, TextScale::standard});
    pane.resize(1200, 200);
    pane.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(ReadingColumn::of(block).detailWidth, 1200);
    EXPECT_EQ(block->geometry().x(), 340);
    EXPECT_EQ(block->geometry().width(), 520);
    EXPECT_EQ(row->width(), 1200); // the row fills the pane

    ReadingColumn::publish(&pane, {700, TextScale::standard});
    pane.resize(700, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(block->geometry().x(), 128);
}

TEST(DetailWidthReader, ReportsEachNewWholePositiveWidthOnceAndLater) {
    struct Case {
        double content, x;
        int last;
        std::optional<int> report;
    };
    const Case cases[] = {
        {800, 200, 0, 600},
        {800, 200.5, 0, 600},            // 599.5 rounds away from zero
        {800.4, 200, 600, std::nullopt}, // rounds to the last report
        {200, 200, 0, std::nullopt},
        {100, 200, 0, std::nullopt},
        {1000, 0, 600, 1000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DetailWidthReader::nextReport(c.content, c.x, c.last), c.report) << c.content << " " << c.x;

    QWidget window;
    auto* sidebar = new QWidget(&window);
    auto* pane = new QWidget(&window);
    sidebar->setGeometry(0, 0, 200, 300);
    pane->setGeometry(200, 0, 600, 300);
    window.resize(800, 300);
    window.show();
    QList<double> reports;
    new DetailWidthReader(pane, [&](double width) { reports.append(width); });
    EXPECT_TRUE(reports.isEmpty()); // queued, never from inside the event that caused it
    QCoreApplication::processEvents();
    EXPECT_EQ(reports, QList<double>{600});
    window.resize(1000, 300);
    window.resize(1000, 320); // the same width again
    QCoreApplication::processEvents();
    EXPECT_EQ(reports, (QList<double>{600, 800}));
    pane->move(300, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(reports, (QList<double>{600, 800, 700}));
}

namespace {
// A child with a fixed ideal size that may grow or not.
class Sized : public QWidget {
public:
    Sized(QSize ideal, bool grows) : ideal_(ideal) {
        setSizePolicy(QSizePolicy::Preferred, grows ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    }
    QSize sizeHint() const override { return ideal_; }

private:
    QSize ideal_;
};
} // namespace

TEST(BoundedLayouts, ProposalsAndReportedSizesFollowTheirRules) {
    EXPECT_EQ(BoundedHeight::proposedHeight(400, 1000), 400);
    EXPECT_EQ(BoundedHeight::proposedHeight(400, 250), 250);
    EXPECT_EQ(BoundedHeight::proposedHeight(400, std::nullopt), 400);
    EXPECT_EQ(ShrinkToContent::reportedSize(500, 600, {300, 320}), QSizeF(500, 320));
    EXPECT_EQ(ShrinkToContent::reportedSize(500, 200, {300, 320}), QSizeF(500, 200));
    EXPECT_EQ(ShrinkToContent::reportedSize(std::nullopt, std::nullopt, {300, 320}), QSizeF(300, 320));

    QWidget empty;
    auto* none = new BoundedHeight(400, &empty);
    EXPECT_EQ(none->sizeHint(), QSize(0, 0));
    EXPECT_EQ(ShrinkToContent().sizeHint(), QSize(0, 0));

    // A growing child under the bound: offered 1000 it gets 400; a second child is left alone.
    QWidget host;
    auto* bounded = new BoundedHeight(400, &host);
    auto* child = new Sized({200, 100}, true);
    auto* extra = new Sized({50, 50}, true);
    bounded->addWidget(child);
    bounded->addWidget(extra);
    EXPECT_EQ(bounded->sizeHint().height(), 400);
    EXPECT_EQ(bounded->maximumSize().height(), 400);
    host.resize(300, 1000);
    host.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(child->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(child->size(), QSize(300, 400));
    EXPECT_NE(extra->geometry(), child->geometry()); // neither measured nor placed

    QWidget shrinkHost;
    auto* shrink = new ShrinkToContent(&shrinkHost);
    shrink->addWidget(new Sized({300, 320}, true));
    EXPECT_EQ(shrink->maximumSize().height(), 320);
    EXPECT_EQ(shrink->sizeHint(), QSize(300, 320));
}

TEST(EmptyState, ItsWidthFollowsTheColumnAndItsSymbolAndSpacingTheScale) {
    EXPECT_EQ(EmptyState::maximumWidth({200, TextScale::standard}), 180);
    EXPECT_EQ(EmptyState::maximumWidth({200, TextScale::largest}), 180);
    EXPECT_EQ(EmptyState::maximumWidth({900, TextScale::standard}), 520);
    EXPECT_EQ(EmptyState::maximumWidth({900, TextScale::larger}), 780);
    EXPECT_EQ(EmptyState::maximumWidth({}), 520);
    EXPECT_EQ(EmptyState::symbolHeight(TextScale::largest.factor()), 76);
    EXPECT_EQ(EmptyState::spacing(TextScale::largest.factor()), 16);
}
