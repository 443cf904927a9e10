// The terminal logins of the summary tools and the launch-at-login entry.
#include "tools/DevCommands.h"

#include "Platform/AutostartEntry.h"
#include "Support/Desktop/LoginItem.h"
#include "Support/Setup/SetupService.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTextStream>

namespace corvane::devtool {

namespace {
int terminalLogin(const QStringList& args) {
    QTextStream err(stderr);
    if (args.size() != 1 || (args[0] != QLatin1String("claude") && args[0] != QLatin1String("codex"))) {
        err << "usage: corvane-devtool terminal-login claude|codex\n";
        return 64;
    }
    auto& service = SetupService::shared();
    QEventLoop loop;
    bool checked = false;
    service.refresh(true, [&] {
        checked = true;
        loop.quit();
    });
    if (!checked)
        loop.exec();
    service.login(args[0] == QLatin1String("claude") ? SetupService::LoginTool::claude
                                                     : SetupService::LoginTool::codex);
    if (service.failure()) {
        err << "failure=" << service.failure()->message << "\n";
        return 1;
    }
    return 0;
}

QString stateText(LoginItemState state) {
    switch (state) {
    case LoginItemState::on:
        return QStringLiteral("on");
    case LoginItemState::off:
        return QStringLiteral("off");
    case LoginItemState::waitingForApproval:
        return QStringLiteral("waitingForApproval");
    }
    return {};
}

// The application beside this tool in the build (bin/ next to tools/), unless --app names one.
QString applicationPath(QStringList& args) {
    const qsizetype option = args.indexOf(QStringLiteral("--app"));
    if (option >= 0 && option + 1 < args.size()) {
        const QString path = QFileInfo(args[option + 1]).absoluteFilePath();
        args.remove(option, 2);
        return path;
    }
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/corvane-app"));
}

int loginItem(const QStringList& given) {
    QStringList args = given;
    const QString app = applicationPath(args);
    const QString command = args.value(0);
    if (args.size() != 1 || (command != QLatin1String("on") && command != QLatin1String("off") &&
                             command != QLatin1String("status"))) {
        QTextStream(stderr) << "usage: corvane-devtool login-item on|off|status [--app PATH]\n";
        return 64;
    }
    const auto entry = AutostartEntry::system(app);
    LoginItem item(*entry);
    if (command != QLatin1String("status"))
        item.set(command == QLatin1String("on"));
    QTextStream out(stdout);
    out << "state=" << stateText(item.state()) << "\n";
    if (item.failure())
        out << "failure=" << *item.failure() << "\n";
    return item.failure() ? 1 : 0;
}
} // namespace

Registration
    terminalLoginRegistration("terminal-login",
                              "claude|codex  run the checks, then open the tool's login script in a terminal",
                              terminalLogin);
Registration loginItemRegistration("login-item",
                                   "on|off|status [--app PATH]  launch at login (the XDG autostart entry)",
                                   loginItem);

} // namespace corvane::devtool
