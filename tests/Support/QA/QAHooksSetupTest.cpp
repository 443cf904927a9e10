#include "Support/QA/QAHooks.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(QAHooks, SetupHooksFollowTheirParseRules) {
    struct PageCase {
        const char* value;
        int page;
    };
    for (const PageCase c :
         {PageCase{nullptr, 0}, PageCase{"", 0}, PageCase{"0", 0}, PageCase{"-3", 0}, PageCase{"1", 0},
          PageCase{"2", 1}, PageCase{"+3", 2}, PageCase{"4", 3}, PageCase{"9", 3}, PageCase{" 2", 0},
          PageCase{"2.0", 0}, PageCase{"x", 0}, PageCase{"+-2", 0}, PageCase{"99999999999999999999", 0}}) {
        if (c.value)
            qputenv("CORVANE_TEST_SETUP_PAGE", c.value);
        else
            qunsetenv("CORVANE_TEST_SETUP_PAGE");
        EXPECT_EQ(QAHooks::setupPageToOpen(), c.page) << (c.value ? c.value : "unset");
    }
    qunsetenv("CORVANE_TEST_SETUP_PAGE");

    struct StatusCase {
        const char* value;
        std::optional<NotificationRowStatus> status;
    };
    for (const StatusCase c :
         {StatusCase{"ask", NotificationRowStatus::canAsk}, StatusCase{"on", NotificationRowStatus::on},
          StatusCase{"off", NotificationRowStatus::off}, StatusCase{"On", std::nullopt},
          StatusCase{"", std::nullopt}, StatusCase{"checking", std::nullopt}}) {
        qputenv("CORVANE_TEST_NOTIFICATION_STATUS", c.value);
        EXPECT_EQ(QAHooks::forcedNotificationStatus(), c.status) << c.value;
    }
    qunsetenv("CORVANE_TEST_NOTIFICATION_STATUS");
}
