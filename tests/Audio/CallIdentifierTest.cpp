#include "Audio/CallIdentifier.h"

#include "Store/CallFolder.h"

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

TEST(CallIdentifier, ALongSourceGivesWayInTheSlugSoEveryIdIsAFolderNameTheToolAccepts) {
    const QDateTime local(QDate(2026, 3, 4), QTime(9, 5, 0), Qt::LocalTime);
    const Date startedAt = dateFromSecondsSince1970(local.toSecsSinceEpoch());
    const auto tail = [] { return 0xabcdefu; };
    const struct {
        QString source;
        QString slugStart;
    } cases[] = {
        {QString("Very Long App Name ").repeated(15) + QString(15, 'x'), "very-long-app-name-very-"},
        {QString(300, 'a'), "aaaa"},
        // Numbers of another script take several bytes each; none is cut in half.
        {QString::fromUtf8("٣").repeated(200), QString::fromUtf8("٣٣")},
        {QString("a").repeated(104) + "-b", QString("a").repeated(104)},
    };
    for (const auto& c : cases) {
        const QString id = CallIdentifier::make(startedAt, c.source, tail);
        EXPECT_LE(id.toUtf8().size(), CallFolder::maximumRecordedIdBytes) << id.toStdString();
        EXPECT_TRUE(CallFolder::checkName(id)) << id.toStdString();
        EXPECT_TRUE(id.startsWith("2026-03-04-0905-" + c.slugStart)) << id.toStdString();
        EXPECT_TRUE(id.endsWith("-abcdef")) << id.toStdString();
        EXPECT_FALSE(id.contains("--")) << id.toStdString();
        EXPECT_FALSE(id.contains(QChar::ReplacementCharacter)) << id.toStdString();
    }
    // A short source is not touched.
    EXPECT_EQ(CallIdentifier::make(startedAt, "Slack", tail), "2026-03-04-0905-slack-abcdef");
}

TEST(CallFolderRule, OneRuleNamesWhyAnIdIsRefused) {
    const std::pair<QString, const char*> cases[] = {
        {"2026-03-04-0905-slack-abcdef", nullptr},
        {QString::fromUtf8("2026-03-04-0905-٣-abcdef"), nullptr},
        {QString(255, 'x'), nullptr},
        {"", "is empty"},
        {"../x", "contains \"/\""},
        {".processing.lock", "begins with \".\""},
        {"-rf", "begins with \"-\""},
        {QString("a") + QChar(0x1b) + "b", "contains the control character U+001B"},
        {QString(256, 'x'), "is 256 bytes long, longer than the 255 a folder name may have"},
        {QString::fromUtf8("é").repeated(128),
         "is 256 bytes long, longer than the 255 a folder name may have"},
    };
    for (const auto& [id, reason] : cases) {
        const auto checked = CallFolder::checkName(id);
        EXPECT_EQ(checked.has_value(), reason == nullptr) << id.toStdString();
        if (reason) {
            EXPECT_EQ(checked.error().toStdString(), reason) << id.toStdString();
        }
        EXPECT_EQ(CallFolder::isSafeComponent(id), reason == nullptr);
    }
    EXPECT_EQ(CallFolder::path("/calls", "a/b").error(), "\"a/b\" is not a call id: it contains \"/\".");
    EXPECT_EQ(*CallFolder::path("/calls", "a-b"), "/calls/a-b");
}
