#include "GateTestLog.h"
#include "SettingsFixtures.h"
#include "TestSupport.h"

#include "Platform/Linux/LinuxTerminalLauncher.h"
#include "Platform/Simulated/SimDesktopOpener.h"
#include "Platform/Simulated/SimTerminalLauncher.h"
#include "Support/Desktop/ExternalOpener.h"
#include "Support/Setup/Prerequisites.h"
#include "Support/Setup/SetupService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace corvane;
using test::printing;

namespace {
QString toolCheck(const char* name, const QString& path) {
    return QString(R"({"event":"check","name":"%1","ok":true,"path":"%2"})").arg(name, path);
}

// A service whose checks came from the tool's double, over a simulated terminal and desktop, with
// the application's data folder inside the test's home.
class TerminalLogin : public testing::Test {
protected:
    void SetUp() override {
        qputenv("XDG_DATA_HOME", (test::home() + "/data").toUtf8());
        ExternalOpener::setBackend(&desktop);
        ExternalOpener::overrideQAMode(false);
        service.setTerminalLauncher(&terminal);
    }
    void TearDown() override {
        ExternalOpener::overrideQAMode(std::nullopt);
        ExternalOpener::setBackend(nullptr);
        qunsetenv("XDG_DATA_HOME");
    }
    void check(const QStringList& lines) {
        tool.setStep(printing(lines));
        bool done = false;
        service.refresh(true, [&] { done = true; });
        ASSERT_TRUE(test::processEventsUntil([&] { return done; }));
    }
    static QString scriptPath(const char* name) { return test::home() + "/data/Tavlo/Corvane/" + name; }

    test::FakeSetupTool tool;
    SetupService service;
    SimTerminalLauncher terminal;
    SimDesktopOpener desktop;
};
} // namespace

TEST(LoginScript, QuotesTheToolPathAsOneWord) {
    EXPECT_EQ(SetupService::loginScript("/opt/it's here/claude", "auth login"),
              "#!/bin/sh\n"
              "export PATH='/opt/it'\\''s here':\"$PATH\"\n"
              "exec '/opt/it'\\''s here/claude' auth login\n");
}

TEST(LoginScript, TheShellRunsTheToolWithItsFolderFirstOnThePath) {
    const QString folder = test::home() + "/it's a \"tool\" $HOME";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString tool = folder + "/claude";
    test::writeFile(tool, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" \"${PATH%%:*}\"\n");
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString script = test::home() + "/login.sh";
    test::writeFile(script, SetupService::loginScript(tool, "auth login"));

    QProcess syntax;
    syntax.start("/bin/sh", {"-n", script});
    ASSERT_TRUE(syntax.waitForFinished());
    EXPECT_EQ(syntax.exitCode(), 0);

    QProcess run;
    run.start("/bin/sh", {script});
    ASSERT_TRUE(run.waitForFinished());
    EXPECT_EQ(QString::fromUtf8(run.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              (QStringList{tool, "auth", "login", folder}));
}

TEST_F(TerminalLogin, WritesTheScriptPrivatelyAndHandsItsPathToTheTerminal) {
    const QString claude = test::home() + "/bin dir/claude";
    ASSERT_NO_FATAL_FAILURE(check({toolCheck("codex", "/usr/local/bin/codex"), toolCheck("claude", claude)}));
    const QString script = scriptPath("Log in to Claude.command");
    service.login(SetupService::LoginTool::claude);
    EXPECT_EQ(test::readFile(script), SetupService::loginScript(claude, "auth login"));
    EXPECT_EQ(QFileInfo(script).permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    ASSERT_EQ(terminal.started.size(), 1);
    EXPECT_EQ(terminal.started[0], (QStringList{"x-terminal-emulator", "-e", script}));

    // Changed in between: written and made private again.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    test::writeFile(script, "echo tampered\n");
    service.login(SetupService::LoginTool::claude);
    EXPECT_EQ(test::readFile(script), SetupService::loginScript(claude, "auth login"));
    EXPECT_EQ(QFileInfo(script).permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);

    service.login(SetupService::LoginTool::codex);
    EXPECT_EQ(test::readFile(scriptPath("Log in to Codex.command")),
              SetupService::loginScript("/usr/local/bin/codex", "login"));
    EXPECT_EQ(terminal.started.size(), 3);
    EXPECT_EQ(service.failure(), std::nullopt);
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(TerminalLogin, WithoutAToolPathClaudeOpensItsSetupPageAndCodexDoesNothing) {
    ASSERT_NO_FATAL_FAILURE(check({R"({"event":"check","name":"claude","ok":false,"detail":"Not found"})"}));
    service.login(SetupService::LoginTool::codex);
    EXPECT_FALSE(QFileInfo::exists(test::home() + "/data/Tavlo/Corvane"));
    EXPECT_TRUE(desktop.opened.isEmpty());
    service.login(SetupService::LoginTool::claude);
    EXPECT_EQ(desktop.opened, QList<QUrl>{Prerequisites::claudeSetupPage()});
    EXPECT_TRUE(terminal.started.isEmpty());
}

TEST_F(TerminalLogin, AQAInstanceWritesTheScriptButOpensNothing) {
    ExternalOpener::overrideQAMode(true);
    ASSERT_NO_FATAL_FAILURE(check({toolCheck("claude", "/usr/bin/claude")}));
    service.login(SetupService::LoginTool::claude);
    EXPECT_TRUE(QFileInfo::exists(scriptPath("Log in to Claude.command")));
    EXPECT_TRUE(terminal.started.isEmpty());
    EXPECT_EQ(test::appLogLines().filter("qa mode: refused to open").size(), 1);
}

TEST_F(TerminalLogin, FailuresAreTheServicesFailure) {
    ASSERT_NO_FATAL_FAILURE(check({toolCheck("claude", "/usr/bin/claude")}));
    terminal.hasTerminal = false;
    service.login(SetupService::LoginTool::claude);
    EXPECT_EQ(service.failure(),
              (SetupFailure{SetupFailure::Kind::other,
                            "Corvane could not find a terminal program to run the login."}));

    // The data folder cannot be made: a file stands where it should be.
    service.setFailure(std::nullopt);
    terminal.hasTerminal = true;
    ASSERT_TRUE(QDir(test::home() + "/data").removeRecursively());
    ASSERT_TRUE(test::writeFile(test::home() + "/data", "not a folder"));
    service.login(SetupService::LoginTool::claude);
    ASSERT_TRUE(service.failure());
    EXPECT_EQ(service.failure()->kind, SetupFailure::Kind::other);
    EXPECT_TRUE(service.failure()->message.contains(test::home() + "/data/Tavlo/Corvane"));
    EXPECT_TRUE(terminal.started.isEmpty());
}

TEST(LinuxTerminalLauncher, TheFirstInstalledTerminalGetsTheScriptAsOneArgument) {
    const QString script = "/home/a/Log in to Claude.command";
    const struct {
        QStringList installed;
        std::optional<QStringList> expected;
    } cases[] = {
        {{"xterm", "konsole", "gnome-terminal", "x-terminal-emulator"},
         QStringList{"/usr/bin/x-terminal-emulator", "-e", script}},
        {{"xterm", "gnome-terminal"}, QStringList{"/usr/bin/gnome-terminal", "--", script}},
        {{"xterm", "konsole"}, QStringList{"/usr/bin/konsole", "-e", script}},
        {{"xterm"}, QStringList{"/usr/bin/xterm", "-e", script}},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.installed.join(' ').toStdString());
        EXPECT_EQ(LinuxTerminalLauncher::command(script,
                                                 [&](const QString& name) {
                                                     return c.installed.contains(name) ? "/usr/bin/" + name
                                                                                       : QString();
                                                 }),
                  c.expected);
    }
}

TEST(TerminalLoginEndToEnd, TheDevtoolStartsTheTerminalWithTheScriptPath) {
    // Outside QA mode: a home of its own and none of the QA variables.
    const QString home = test::home() + "/user";
    const QString bin = test::home() + "/bin";
    ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(bin));
    const QString recorded = test::home() + "/terminal-args";
    test::writeFile(bin + "/x-terminal-emulator", ("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + recorded +
                                                   ".part'\nmv '" + recorded + ".part' '" + recorded + "'\n")
                                                      .toUtf8());
    QFile::setPermissions(bin + "/x-terminal-emulator",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment environment;
    environment.insert("HOME", home);
    environment.insert("PATH", bin + ":/usr/bin:/bin");
    environment.insert("CORVANE_CLI", test::FakeCorvane::path());
    environment.insert("FAKE_SCENARIO", QString(R"({"doctor": {"lines": [%1]}})")
                                            .arg(QString(R"("{\"event\":\"check\",\"name\":\"claude\",)"
                                                         R"(\"ok\":true,\"path\":\"/usr/bin/claude\"}")")));
    QProcess devtool;
    devtool.setProcessEnvironment(environment);
    devtool.start(CORVANE_TOOLS_DIR "/corvane-devtool", {"terminal-login", "claude"});
    ASSERT_TRUE(devtool.waitForFinished(30000));
    EXPECT_EQ(devtool.exitCode(), 0) << devtool.readAllStandardError().toStdString();
    ASSERT_TRUE(test::processEventsUntil([&] { return QFileInfo::exists(recorded); }));
    const QString script = home + "/.local/share/Tavlo/Corvane/Log in to Claude.command";
    EXPECT_EQ(QString::fromUtf8(test::readFile(recorded)).split('\n', Qt::SkipEmptyParts),
              (QStringList{"-e", script}));
    EXPECT_EQ(test::readFile(script), SetupService::loginScript("/usr/bin/claude", "auth login"));
}
