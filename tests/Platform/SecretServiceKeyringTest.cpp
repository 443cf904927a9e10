// The Secret Service backend against a real gnome-keyring on a private bus of the test's own.
#include "TestSupport.h"

#include "Platform/Keyring.h"
#include "Support/Config/SummaryKeys.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

using namespace corvane;

namespace {
// The secret, or a text naming the keyring's error.
std::optional<QByteArray> secret(const std::expected<std::optional<QByteArray>, QString>& read) {
    if (!read)
        return "error: " + read.error().toUtf8();
    return *read;
}

const char* busConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// A session bus without service activation (so nothing starts by itself), optionally with an
// unlocked gnome-keyring on it. This process's own bus address points at it, so each test that
// uses it must be the first in its process to touch D-Bus (CTest runs every test on its own).
class PrivateBus {
public:
    explicit PrivateBus(bool withKeyring) {
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
            return;
        test::writeFile(dir_.filePath("bus.conf"), busConfig);
        QProcess daemon;
        daemon.start("dbus-daemon", {"--config-file=" + dir_.filePath("bus.conf"), "--fork",
                                     "--print-address=1", "--print-pid=1"});
        if (!daemon.waitForFinished(10000) || daemon.exitCode() != 0)
            return;
        const QStringList lines =
            QString::fromUtf8(daemon.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        if (lines.size() < 2)
            return;
        address_ = lines[0].trimmed();
        busPid_ = lines[1].trimmed().toInt();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
        if (withKeyring)
            startKeyring();
    }
    ~PrivateBus() {
        if (keyringPid_ > 0)
            ::kill(keyringPid_, SIGTERM);
        if (busPid_ > 0)
            ::kill(busPid_, SIGTERM);
    }

    bool running() const { return busPid_ > 0; }
    bool keyringRunning() const { return keyringPid_ > 0; }
    // The environment for a child: this bus, a home of the test's own, and no harness variables.
    QProcessEnvironment childEnvironment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& name : environment.keys()) {
            if (name.startsWith("CORVANE_"))
                environment.remove(name);
        }
        environment.insert("HOME", dir_.filePath("home"));
        environment.insert("XDG_RUNTIME_DIR", dir_.filePath("run"));
        environment.insert("XDG_DATA_HOME", dir_.filePath("home/.local/share"));
        environment.insert("DBUS_SESSION_BUS_ADDRESS", address_);
        return environment;
    }

private:
    void startKeyring() {
        if (QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty())
            return;
        QDir().mkpath(dir_.filePath("home"));
        QDir().mkpath(dir_.filePath("run"));
        QFile::setPermissions(dir_.filePath("run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcess keyring;
        keyring.setProcessEnvironment(childEnvironment());
        // --unlock reads the new login keyring's password from standard input and leaves it open.
        keyring.start("gnome-keyring-daemon", {"--unlock", "--components=secrets"});
        keyring.write("corvane-test");
        keyring.closeWriteChannel();
        if (!keyring.waitForFinished(10000))
            return;
        auto bus = QDBusConnection::connectToBus(address_, "corvane-test-probe");
        const bool owned = test::processEventsUntil(
            [&] { return bus.interface()->isServiceRegistered("org.freedesktop.secrets").value(); }, 10000);
        if (owned)
            keyringPid_ = int(bus.interface()->servicePid("org.freedesktop.secrets").value());
        QDBusConnection::disconnectFromBus("corvane-test-probe");
    }

    QTemporaryDir dir_;
    QString address_;
    int busPid_ = 0;
    int keyringPid_ = 0;
};

// Runs the developer tool in the bus's environment, optionally feeding standard input.
QString devtool(const PrivateBus& bus, const QStringList& args, const QByteArray& input = {},
                const QProcessEnvironment* environment = nullptr) {
    QProcess tool;
    tool.setProcessEnvironment(environment ? *environment : bus.childEnvironment());
    tool.start(CORVANE_TOOLS_DIR "/corvane-devtool", args);
    tool.write(input);
    tool.closeWriteChannel();
    tool.waitForFinished(20000);
    return QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError()).trimmed();
}

QString itemLabels(const PrivateBus& bus, const QString& account) {
    QProcess search;
    search.setProcessEnvironment(bus.childEnvironment());
    search.start("secret-tool", {"search", "--all", "service", SummaryKeys::service(), "account", account});
    search.waitForFinished(10000);
    QStringList labels;
    for (const auto& line : QString::fromUtf8(search.readAllStandardOutput()).split('\n')) {
        if (line.startsWith("label = "))
            labels << line.mid(8);
    }
    return labels.join('|');
}
} // namespace

TEST(SecretServiceKeyring, RoundTripKeepsTheFirstLabel) {
    PrivateBus bus(true);
    if (!bus.keyringRunning())
        GTEST_SKIP() << "gnome-keyring-daemon or dbus-daemon is not installed";
    auto keyring = Keyring::system();
    const QString service = SummaryKeys::service();

    EXPECT_EQ(secret(keyring->read(service, "OPENAI_API_KEY")), std::optional<QByteArray>());
    ASSERT_TRUE(keyring->save(service, "OPENAI_API_KEY", "First label", "sk-one"));
    ASSERT_TRUE(keyring->save(service, "OPENAI_API_KEY", "Second label", "sk-two"));
    EXPECT_EQ(secret(keyring->read(service, "OPENAI_API_KEY")), std::optional<QByteArray>("sk-two"));
    if (!QStandardPaths::findExecutable("secret-tool").isEmpty()) {
        EXPECT_EQ(itemLabels(bus, "OPENAI_API_KEY"), "First label");
    }
    EXPECT_EQ(secret(keyring->read(service, "GEMINI_API_KEY")), std::optional<QByteArray>());

    EXPECT_TRUE(keyring->remove(service, "OPENAI_API_KEY"));
    EXPECT_EQ(secret(keyring->read(service, "OPENAI_API_KEY")), std::optional<QByteArray>());
    EXPECT_TRUE(keyring->remove(service, "OPENAI_API_KEY"));
}

TEST(SecretServiceKeyring, SummaryKeysOutsideQAModeUseTheKeyring) {
    PrivateBus bus(true);
    if (!bus.keyringRunning())
        GTEST_SKIP() << "gnome-keyring-daemon or dbus-daemon is not installed";
    EXPECT_EQ(devtool(bus, {"keys", "list"}).section('\n', 0, 0), "store=keyring");
    EXPECT_EQ(devtool(bus, {"keys", "set", "ANTHROPIC_API_KEY"}, "  sk-ant-123\n"),
              "ANTHROPIC_API_KEY=stored");
    EXPECT_EQ(devtool(bus, {"keys", "get", "ANTHROPIC_API_KEY", "--reveal"}), "ANTHROPIC_API_KEY=sk-ant-123");
    EXPECT_EQ(devtool(bus, {"keys", "set", "ANTHROPIC_API_KEY"}, "sk-ant-456"), "ANTHROPIC_API_KEY=stored");
    EXPECT_EQ(devtool(bus, {"keys", "get", "ANTHROPIC_API_KEY", "--reveal"}), "ANTHROPIC_API_KEY=sk-ant-456");
    if (!QStandardPaths::findExecutable("secret-tool").isEmpty()) {
        EXPECT_EQ(itemLabels(bus, "ANTHROPIC_API_KEY"), "Corvane summary API key (ANTHROPIC_API_KEY)");
    }

    // A QA instance on the same desktop neither sees nor changes the owner's keys.
    QProcessEnvironment qa = bus.childEnvironment();
    qa.insert("CORVANE_TEST_ANYTHING", "1");
    EXPECT_EQ(devtool(bus, {"keys", "get", "ANTHROPIC_API_KEY"}, {}, &qa), "ANTHROPIC_API_KEY=none");
    EXPECT_EQ(devtool(bus, {"keys", "remove", "ANTHROPIC_API_KEY"}, {}, &qa), "ANTHROPIC_API_KEY=none");
    EXPECT_EQ(devtool(bus, {"keys", "get", "ANTHROPIC_API_KEY", "--reveal"}), "ANTHROPIC_API_KEY=sk-ant-456");

    EXPECT_EQ(devtool(bus, {"keys", "remove", "ANTHROPIC_API_KEY"}), "ANTHROPIC_API_KEY=none");
    EXPECT_EQ(devtool(bus, {"keys", "get", "ANTHROPIC_API_KEY"}), "ANTHROPIC_API_KEY=none");
}

TEST(SecretServiceKeyring, WithoutASecretServiceSavingFailsClearly) {
    PrivateBus bus(false);
    if (!bus.running())
        GTEST_SKIP() << "dbus-daemon is not installed";
    SummaryKeys::Store store(Keyring::system(), false);
    auto saved = store.save("sk-nowhere", "OPENAI_API_KEY");
    ASSERT_FALSE(saved);
    EXPECT_TRUE(saved.error().startsWith("No keyring is available")) << saved.error().toStdString();
    EXPECT_FALSE(saved.error().contains("sk-nowhere"));
    EXPECT_EQ(store.key("OPENAI_API_KEY"), std::nullopt);
    EXPECT_FALSE(store.remove("OPENAI_API_KEY"));
}
