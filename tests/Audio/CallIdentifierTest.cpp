#include "Audio/CallIdentifier.h"

#include <QDateTime>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace corvane;

TEST(CallIdentifier, SlugKeepsAsciiLettersAndNumbers) {
    const std::pair<const char*, const char*> cases[] = {
        {"Slack", "slack"},
        {"Google Meet", "google-meet"},
        {"zoom.us", "zoom-us"},
        {"Café Call!", "caf-call"},
        {"Cafe\u0301 Call", "caf-call"},
        {"Team 42", "team-42"},
        {"!!!", ""},
        {"", ""},
        {"  --a--b--  ", "a-b"},
        {"Раунд ٣", "٣"},
        {"../../etc/passwd", "etc-passwd"},
    };
    for (const auto& [name, slug] : cases)
        EXPECT_EQ(CallIdentifier::slug(QString::fromUtf8(name)), QString::fromUtf8(slug)) << name;
}

TEST(CallIdentifier, StartsWithTheLocalTimeAndEndsWithSixHexDigits) {
    const QDateTime local(QDate(2026, 3, 4), QTime(9, 5, 59), Qt::LocalTime);
    const Date startedAt = dateFromSecondsSince1970(local.toSecsSinceEpoch());
    EXPECT_EQ(CallIdentifier::make(startedAt, "Slack", [] { return 0x0f3a9cu; }),
              "2026-03-04-0905-slack-0f3a9c");
    EXPECT_EQ(CallIdentifier::make(startedAt, "!!!", [] { return 0u; }), "2026-03-04-0905--000000");

    const QString drawn = CallIdentifier::make(startedAt, "Slack");
    EXPECT_TRUE(QRegularExpression(R"(^2026-03-04-0905-slack-[0-9a-f]{6}$)").match(drawn).hasMatch())
        << drawn.toStdString();
}
