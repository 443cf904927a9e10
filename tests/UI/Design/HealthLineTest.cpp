// The health line's messages and its one button for each pill row, and its three wordings.
#include "TestSupport.h"
#include "ViewTestSupport.h"

#include "UI/Design/HealthAction.h"
#include "UI/Design/HealthLine.h"

#include <QAccessible>
#include <QLabel>

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::shownToolTip;
using Wording = HealthLineModel::Wording;

namespace {
const QString longError = "The call audio track could not be started because the sound server refused the "
                          "monitor stream; check that the output device still exists.";
}

TEST(HealthLineModel, MessagesAndTheButtonForEachRow) {
    struct Case {
        PillRow row;
        QString shortMessage;
        QString longMessage;
        QString action;
        bool microphone;
    };
    const Case cases[] = {
        {PillRow::attentionRow(Lane::call, LaneState::Attention::captureError("Track failed")),
         "Track failed", "Track failed", "Check Setup…", false},
        {PillRow::attentionRow(Lane::you, LaneState::Attention::microphoneDenied()),
         "Microphone access is off", "Microphone access is off", "Fix…", true},
        {PillRow::attentionRow(Lane::you, LaneState::Attention::none()), "", "", "Check Setup…", false},
        {PillRow::verification(), "Verify call audio",
         "Call audio has not been verified. If others have spoken, check setup.", "Check Setup…", false},
        {PillRow::countdown(30), "", "", "Check Setup…", false},
        {PillRow::consentRow(ConsentRow::offered), "", "", "Check Setup…", false},
    };
    for (const auto& c : cases) {
        int setup = 0;
        int microphone = 0;
        HealthLineModel model(c.row, {[&] { ++setup; }, [&] { ++microphone; }});
        SCOPED_TRACE(c.shortMessage.toStdString());
        EXPECT_EQ(model.shortMessage(), c.shortMessage);
        EXPECT_EQ(model.longMessage(), c.longMessage);
        EXPECT_EQ(model.actionTitle(), c.action);
        model.trigger();
        EXPECT_EQ(microphone, c.microphone ? 1 : 0);
        EXPECT_EQ(setup, c.microphone ? 0 : 1);
    }
}

TEST(HealthLine, TheThreeWordingsShowTheMessageAndTheButton) {
    int setup = 0;
    HealthLineModel model(PillRow::attentionRow(Lane::call, LaneState::Attention::captureError(longError)),
                          {[&] { ++setup; }, {}});
    HealthLine shortLine(model, Wording::shortLine);
    HealthLine longLine(model, Wording::longLine);
    HealthLine messageOnly(model, Wording::messageOnly);
    EXPECT_EQ(shortLine.shownText(), longError);
    EXPECT_EQ(longLine.shownText(), longError);
    ASSERT_NE(shortLine.action(), nullptr);
    EXPECT_EQ(shortLine.action()->text(), "Check Setup…");
    EXPECT_EQ(messageOnly.action(), nullptr);
    messageOnly.resize(160, 30);
    EXPECT_NE(messageOnly.shownText(), longError);
    EXPECT_TRUE(messageOnly.shownText().endsWith(QChar(0x2026)));
    EXPECT_EQ(shownToolTip(messageOnly.message()->toolTip()), longError);
    shortLine.action()->click();
    EXPECT_EQ(setup, 1);

    model.setRow(PillRow::attentionRow(Lane::you, LaneState::Attention::microphoneDenied()));
    EXPECT_EQ(shortLine.action()->text(), "Fix…");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(shortLine.action())->text(QAccessible::Name), "Fix…");
    EXPECT_EQ(shortLine.shownText(), "Microphone access is off");
}
