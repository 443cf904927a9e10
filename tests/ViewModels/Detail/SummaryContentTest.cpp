// The summary's overview paragraphs, participants line and arrival order.
#include "UI/ViewModels/Detail/SummaryContent.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace corvane;

TEST(SummaryContent, OverviewSplitsAtEveryLineBreakAndDropsBlankPieces) {
    struct Case {
        QString overview;
        QStringList paragraphs;
    } cases[] = {
        {"A\r\n\r\nB  ", {"A", "B"}},
        {"\n \t\r\n\u2029", {}},
        {"One\u2028Two\rThree\u0085Four", {"One", "Two", "Three", "Four"}},
        {"\t Keep  inner  spaces \t", {"Keep  inner  spaces"}},
        {"%@ and %1", {"%@ and %1"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SummaryContent::paragraphs(c.overview), c.paragraphs) << c.overview.toStdString();
}

TEST(SummaryContent, ParticipantsPutTheOwnerFirstInTheLocalesListForm) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    CallSummary summary;
    summary.participants = {"X", "me", "Y"};
    EXPECT_EQ(SummaryContent::participantsLine(summary, "Me"), "With me, X, and Y")
        << "the owner's entry in its own spelling";
    summary.participants = {"X", "Y"};
    EXPECT_EQ(SummaryContent::participantsLine(summary, "Me"), "With X and Y");
    summary.participants = {"%@"};
    EXPECT_EQ(SummaryContent::participantsLine(summary, "Me"), "With %@");
    summary.participants = {};
    EXPECT_EQ(SummaryContent::participantsLine(summary, "Me"), "");
    QLocale::setDefault(before);
}

TEST(SummaryContent, ArrivalPositionsShareTheLastPlace) {
    using S = SummaryContent::Section;
    const S sections[] = {S::overview, S::participants,  S::decisions, S::actionItems,
                          S::topics,   S::openQuestions, S::provenance};
    const int positions[] = {0, 1, 2, 3, 4, 5, 5};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(SummaryContent::arrivalPosition(sections[i]), positions[i]);
}
