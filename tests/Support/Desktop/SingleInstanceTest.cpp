// The hand-off from a later launch to the running instance: the socket's place, its folder, the
// message codec and the channel itself.
#include "GateTestLog.h"
#include "TestSupport.h"

#include "Platform/PeerCredentials.h"
#include "Support/Desktop/InstanceChannel.h"
#include "Support/Desktop/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>
#include <unistd.h>

using namespace corvane;

namespace {
const qint64 me = PeerCredentials::currentUserId();

// Claims from another thread while this one runs the event loop, as a second process would.
InstanceChannel::Claim claimElsewhere(const QString& path, const SingleInstance::Message& message,
                                      int timeoutMs = 3000) {
    auto claim = std::async(std::launch::async, [&] {
        auto result = InstanceChannel::claim(path, message, timeoutMs);
        // The channel of a thread that ends cannot listen; only the outcome matters here.
        result.channel.reset();
        return result;
    });
    test::processEventsUntil(
        [&] { return claim.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10'000);
    return claim.get();
}

// Sends raw bytes to the channel and returns what came back once it closed.
QByteArray sendRaw(const QString& path, const QByteArray& bytes) {
    QLocalSocket socket;
    socket.connectToServer(path);
    EXPECT_TRUE(socket.waitForConnected(1000));
    socket.write(bytes);
    socket.flush();
    QByteArray answer;
    test::processEventsUntil([&] {
        answer += socket.readAll();
        return socket.state() == QLocalSocket::UnconnectedState;
    });
    return answer + socket.readAll();
}
} // namespace

TEST(SingleInstance, TheSocketIsKeyedByTheCanonicalHomeInAPrivateFolder) {
    EXPECT_EQ(SingleInstance::socketFolder("/run/user/1000", "/tmp", 1000), "/run/user/1000/corvane");
    EXPECT_EQ(SingleInstance::socketFolder("", "/tmp", 1000), "/tmp/corvane-1000");
    const QString a = SingleInstance::socketPath("/f", "/home/a/Corvane");
    EXPECT_TRUE(a.startsWith("/f/"));
    EXPECT_TRUE(a.endsWith(".socket"));
    EXPECT_EQ(QFileInfo(a).completeBaseName().size(), 16);
    EXPECT_NE(a, SingleInstance::socketPath("/f", "/home/b/Corvane"));
    EXPECT_EQ(a, SingleInstance::socketPath("/f", "/home/a/Corvane"));

    // A home reached through a link is the same home.
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/real");
    QFile::link(dir.path() + "/real", dir.path() + "/link");
    EXPECT_EQ(SingleInstance::canonicalHome(dir.path() + "/link"),
              SingleInstance::canonicalHome(dir.path() + "/real"));
}

TEST(SingleInstance, TheFolderIsMadePrivateAndAnotherUsersFolderIsRefused) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/corvane";
    ASSERT_TRUE(SingleInstance::prepareFolder(folder, me));
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, QFile::Permissions())
        << "group and others have no access";

    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                      QFile::ExeOther);
    ASSERT_TRUE(SingleInstance::prepareFolder(folder, me));
    EXPECT_FALSE(QFileInfo(folder).permissions() & QFile::ReadOther);

    // Another user's folder (seen through the user id it is checked against).
    const auto refused = SingleInstance::prepareFolder(folder, me + 1);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().contains("belongs to another user")) << refused.error().toStdString();
    test::writeFile(dir.path() + "/file", "x");
    EXPECT_FALSE(SingleInstance::prepareFolder(dir.path() + "/file", me));
    if (geteuid() == 0) {
        // As root a real foreign owner can be made.
        ASSERT_EQ(chown(folder.toLocal8Bit().constData(), 65534, 65534), 0);
        EXPECT_FALSE(SingleInstance::prepareFolder(folder, me));
    }
}

TEST(SingleInstance, OnlyCorvaneLinksTravelAndTheCodecRefusesWhatItCannotTrust) {
    // Launch arguments such as preference overrides are never forwarded.
    const auto links = SingleInstance::linksIn({"-setupCompletedVersion", "1", "--simulated-audio",
                                                "corvane://record/start?source=Zoom", "https://example.com",
                                                "corvane://call/abc", "/tmp/x.m4a", "CORVANE://record/stop"});
    // Schemes are case-insensitive.
    ASSERT_EQ(links.size(), 3);
    EXPECT_EQ(links[0].toString(), "corvane://record/start?source=Zoom");
    EXPECT_EQ(links[1].toString(), "corvane://call/abc");
    EXPECT_EQ(links[2].toString(), "corvane://record/stop");

    const SingleInstance::Message message{links, "token_TIME42"};
    const auto line = SingleInstance::encode(message);
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->endsWith('\n'));
    EXPECT_EQ(line->count('\n'), 1);
    const auto back = SingleInstance::decode(*line);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->message, message);
    EXPECT_EQ(back->droppedLinks, 0);

    const auto foreign =
        SingleInstance::decode(R"({"urls": ["corvane://record/stop", "file:///etc/passwd"]})");
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->message.urls, QList<QUrl>{QUrl("corvane://record/stop")});
    EXPECT_EQ(foreign->droppedLinks, 1);

    for (const QByteArray& bad :
         {QByteArray("not json"), QByteArray("[1]"), QByteArray(R"({"urls": "x"})"),
          QByteArray(R"({"urls": [1]})"), QByteArray(R"({"urls": [], "activationToken": 3})"),
          QByteArray(64 * 1024 + 1, ' ')})
        EXPECT_FALSE(SingleInstance::decode(bad)) << bad.left(40).toStdString();

    QList<QUrl> many;
    for (int i = 0; i < 2000; ++i)
        many << QUrl("corvane://call/" + QString(40, 'x'));
    EXPECT_FALSE(SingleInstance::encode({many, {}}));

    EXPECT_TRUE(SingleInstance::peerIsTrusted(me, me));
    EXPECT_FALSE(SingleInstance::peerIsTrusted(me + 1, me));
    EXPECT_FALSE(SingleInstance::peerIsTrusted(std::nullopt, me));
}

TEST(SingleInstance, ALaterLaunchHandsItsLinksOverInOrderAndIsAnswered) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/home.socket";
    auto first = InstanceChannel::claim(path, {});
    ASSERT_EQ(first.kind, InstanceChannel::Claim::Kind::listening) << first.reason.toStdString();
    std::vector<SingleInstance::Message> received;
    QObject::connect(first.channel.get(), &InstanceChannel::received,
                     [&](const SingleInstance::Message& message) { received.push_back(message); });

    const QList<QUrl> three{QUrl("corvane://record/start?source=Zoom"), QUrl("corvane://call/a"),
                            QUrl("corvane://record/stop")};
    EXPECT_EQ(claimElsewhere(path, {three, "id_TIME7"}).kind, InstanceChannel::Claim::Kind::handedOver);
    EXPECT_EQ(claimElsewhere(path, {}).kind, InstanceChannel::Claim::Kind::handedOver);
    ASSERT_TRUE(test::processEventsUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received[0].urls, three);
    EXPECT_EQ(received[0].activationToken, "id_TIME7");
    EXPECT_TRUE(received[1].urls.isEmpty());
}

TEST(SingleInstance, MalformedOversizedOrSilentMessagesAreDroppedAndTheChannelLivesOn) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/home.socket";
    auto first = InstanceChannel::claim(path, {});
    ASSERT_EQ(first.kind, InstanceChannel::Claim::Kind::listening);
    int received = 0;
    QObject::connect(first.channel.get(), &InstanceChannel::received, [&] { ++received; });

    EXPECT_EQ(sendRaw(path, "{\"urls\": 5}\n"), QByteArray());
    EXPECT_EQ(sendRaw(path, QByteArray(70 * 1024, 'x')), QByteArray());
    EXPECT_EQ(received, 0);
    const QStringList errors = test::appLogLines().filter("ERROR dropped a message from a second launch: ");
    EXPECT_EQ(errors.size(), 2) << errors.join('\n').toStdString();

    EXPECT_EQ(sendRaw(path, "{\"urls\": [\"corvane://record/stop\"]}\n"), QByteArray("ok\n"));
    EXPECT_EQ(received, 1);
}

TEST(SingleInstance, ASocketLeftByACrashedInstanceIsTakenOverAndAHungOneIsNotJoined) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/home.socket";
    {
        // A bound socket file that nobody listens on any more, as after kill -9.
        QLocalServer crashed;
        crashed.setSocketOptions(QLocalServer::UserAccessOption);
        ASSERT_TRUE(crashed.listen(path));
        crashed.close();
        test::writeFile(path, "");
    }
    auto taken = InstanceChannel::claim(path, {});
    EXPECT_EQ(taken.kind, InstanceChannel::Claim::Kind::listening) << taken.reason.toStdString();
    taken.channel.reset();

    // A listener that never answers: the later launch gives up instead of becoming a second instance.
    QLocalServer hung;
    QLocalServer::removeServer(path);
    ASSERT_TRUE(hung.listen(path));
    const auto claim = InstanceChannel::claim(path, {}, 300);
    EXPECT_EQ(claim.kind, InstanceChannel::Claim::Kind::noAnswer);
    EXPECT_EQ(claim.channel, nullptr);
}
