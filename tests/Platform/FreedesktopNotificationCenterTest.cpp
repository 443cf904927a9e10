// The freedesktop backend against python3-dbusmock's notification daemon on a private bus.
#include "NotificationServerMock.h"

#include "Platform/Linux/FreedesktopNotificationCenter.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace corvane;
using test::NotificationServerMock;

namespace {
std::optional<NotificationServerStatus> refreshed(NotificationCenter& center) {
    std::optional<std::expected<NotificationServerStatus, QString>> result;
    center.refreshStatus([&](const auto& status) { result = status; });
    test::processEventsUntil([&] { return result.has_value(); }, 20'000);
    if (!result || !*result)
        return std::nullopt;
    return **result;
}

std::expected<uint, QString> added(NotificationCenter& center, const NotificationRequest& request) {
    std::optional<std::expected<uint, QString>> result;
    center.add(request, [&](const auto& id) { result = id; });
    test::processEventsUntil([&] { return result.has_value(); }, 20'000);
    return result.value_or(std::unexpected(QString("no answer")));
}

NotificationRequest request(QString title, QString body) {
    NotificationRequest r;
    r.title = std::move(title);
    r.body = std::move(body);
    r.actions = {{"default", ""}, {"corvane.copy.summary", "Copy Summary"}};
    return r;
}
} // namespace

TEST(FreedesktopNotificationCenter, ActsOnlyOnTheServersSignalsForItsOwnIds) {
    if (test::dbusmockIsMissing())
        GTEST_SKIP() << "dbus-daemon or python3-dbusmock is not installed";
    NotificationServerMock server("body actions");
    ASSERT_TRUE(server.isReady());
    FreedesktopNotificationCenter center(server.client());
    QStringList heard;
    center.actionInvoked = [&](uint id, const QString& key, const QString&) {
        heard << QString("%1 %2").arg(id).arg(key);
    };
    center.closed = [&](uint id) { heard << QString("%1 closed").arg(id); };

    const auto status = refreshed(center);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->available);
    EXPECT_EQ(status->serverName, "mock-notify");
    EXPECT_EQ(status->capabilities, (QStringList{"body", "actions"}));
    EXPECT_FALSE(status->inhibited);
    EXPECT_FALSE(center.owner().isEmpty());

    const auto id = added(center, request("Call Notes Ready", "Budget & <b>plans</b>"));
    ASSERT_TRUE(id) << id.error().toStdString();
    const auto notify = server.calls("Notify");
    ASSERT_EQ(notify.size(), 1);
    EXPECT_EQ(notify[0].value(0).toString(), "Corvane");
    EXPECT_EQ(notify[0].value(1).toUInt(), 0u);
    EXPECT_EQ(notify[0].value(2).toString(), "corvane");
    EXPECT_EQ(notify[0].value(3).toString(), "Call Notes Ready");
    // No markup announced: the text goes as it is.
    EXPECT_EQ(notify[0].value(4).toString(), "Budget & <b>plans</b>");
    EXPECT_EQ(notify[0].value(5).toStringList(),
              (QStringList{"default", "", "corvane.copy.summary", "Copy Summary"}));
    EXPECT_EQ(qdbus_cast<QVariantMap>(notify[0].value(6)).value("desktop-entry").toString(), "corvane");
    EXPECT_EQ(notify[0].value(7).toInt(), -1);

    server.otherInvokes(*id, "corvane.copy.summary");
    server.serverInvokes(*id + 100, "corvane.copy.summary");
    server.serverInvokes(*id, "corvane.copy.summary");
    ASSERT_TRUE(test::processEventsUntil([&] { return !heard.isEmpty(); }, 20'000));
    server.otherInvokes(*id, "default");
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, QStringList{QString("%1 corvane.copy.summary").arg(*id)});

    center.close(*id);
    ASSERT_TRUE(test::processEventsUntil([&] { return heard.size() == 2; }, 20'000));
    EXPECT_EQ(heard.last(), QString("%1 closed").arg(*id));
    EXPECT_EQ(server.calls("CloseNotification").size(), 1);
    // Forgotten once closed.
    server.serverInvokes(*id, "default");
    server.otherInvokes(*id, "default");
    QCoreApplication::processEvents();
    EXPECT_EQ(heard.size(), 2);
}

TEST(FreedesktopNotificationCenter, EveryServerShowsTheTextsLiterally) {
    if (test::dbusmockIsMissing())
        GTEST_SKIP() << "dbus-daemon or python3-dbusmock is not installed";
    const QString hostile[] = {"<b>" + QString("<table><tr><td>").repeated(3000),
                               "<img src=/etc/hosts width=600>", R"(<a href="file:///etc/passwd">&</a>)",
                               "&lt;b&gt;", "Tom & Jerry"};
    for (const char* capabilities : {"body body-markup actions", "body actions"}) {
        NotificationServerMock server(capabilities);
        ASSERT_TRUE(server.isReady());
        FreedesktopNotificationCenter center(server.client());
        ASSERT_TRUE(refreshed(center));
        const bool markup = QString(capabilities).contains("body-markup");
        for (const QString& text : hostile)
            ASSERT_TRUE(added(center, request(text, text)));
        const auto notify = server.calls("Notify");
        ASSERT_EQ(notify.size(), std::size(hostile));
        for (qsizetype i = 0; i < notify.size(); ++i) {
            // The summary is plain text on every server; the body is markup where the server says so.
            EXPECT_EQ(notify[i].value(3).toString(), hostile[i]) << capabilities;
            QString body = notify[i].value(4).toString();
            // What a markup server shows of it: the entities read back, no element anywhere.
            if (markup) {
                EXPECT_FALSE(body.contains('<')) << body.left(40).toStdString();
                body.replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&");
            }
            EXPECT_EQ(body, hostile[i]) << capabilities;
        }
    }
}

TEST(FreedesktopNotificationCenter, NoServerIsAStatusNotAnError) {
    if (test::dbusmockIsMissing())
        GTEST_SKIP() << "dbus-daemon or python3-dbusmock is not installed";
    NotificationServerMock server("");
    ASSERT_TRUE(server.isReady());
    FreedesktopNotificationCenter center(server.client());
    const auto status = refreshed(center);
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->available);
    EXPECT_FALSE(added(center, request("Title", "Body")));
}
