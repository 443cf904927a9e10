#include "AppSession.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

namespace corvane::test {

namespace {
const QString python = QStringLiteral("/usr/bin/python3");

QString script(const char* name) {
    return QStringLiteral(CORVANE_TESTS_DIR "/EndToEnd/") + QLatin1String(name);
}

void stop(QProcess* process) {
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(3000)) {
        process->kill();
        process->waitForFinished(3000);
    }
}

// Reads the first line a process prints on standard output.
std::optional<QString> firstLine(QProcess& process, int timeoutMs) {
    QByteArray out;
    const bool ok = processEventsUntil(
        [&] {
            out += process.readAllStandardOutput();
            return out.contains('\n') || process.state() == QProcess::NotRunning;
        },
        timeoutMs);
    if (!ok || !out.contains('\n'))
        return std::nullopt;
    return QString::fromUtf8(out.left(out.indexOf('\n'))).trimmed();
}
} // namespace

std::unique_ptr<AppSession> AppSession::start(const Options& options, QString* whyNot) {
    const auto refuse = [whyNot](const QString& reason) {
        if (whyNot)
            *whyNot = reason;
        return std::unique_ptr<AppSession>();
    };
    for (const QString& tool :
         {QStringLiteral("/usr/bin/Xvfb"), QStringLiteral("/usr/bin/dbus-daemon"), python})
        if (!QFileInfo(tool).isExecutable())
            return refuse(tool + " is missing (scripts/bootstrap installs it)");

    std::unique_ptr<AppSession> session(new AppSession);
    session->extra_ = options.environment;
    session->qaMode_ = options.qaMode;
    QFile::setPermissions(session->runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The server picks a free display and tells it on the descriptor: never a fixed number.
    session->xvfb_ = std::make_unique<QProcess>();
    session->display_ = startXvfb(
        *session->xvfb_,
        {"-screen", "0", QStringLiteral("%1x%2x24").arg(options.screen.width()).arg(options.screen.height()),
         "-nolisten", "tcp"});
    if (session->display_.isEmpty())
        return refuse("Xvfb did not start");

    // A bus of the session's own, stopped with it: a daemon run directly dies with the test, where
    // one under dbus-run-session outlived a terminated launcher (with its accessibility bus).
    session->dbus_ = std::make_unique<QProcess>();
    auto busEnvironment = QProcessEnvironment::systemEnvironment();
    busEnvironment.insert("DISPLAY", session->display_);
    busEnvironment.insert("XDG_RUNTIME_DIR", session->runtime_.path());
    session->dbus_->setProcessEnvironment(busEnvironment);
    session->dbus_->start(QStringLiteral("/usr/bin/dbus-daemon"),
                          {"--session", "--nofork", "--print-address=1"});
    const auto bus = firstLine(*session->dbus_, 15'000);
    if (!bus || bus->isEmpty())
        return refuse("the session bus did not start");
    session->bus_ = *bus;

    if (options.windowManager) {
        if (QStandardPaths::findExecutable("openbox").isEmpty() ||
            QStandardPaths::findExecutable("xdotool").isEmpty())
            return refuse("openbox or xdotool is missing (scripts/bootstrap installs them)");
        session->windowManager_ = std::make_unique<QProcess>();
        auto wmEnvironment = busEnvironment;
        wmEnvironment.insert("DBUS_SESSION_BUS_ADDRESS", session->bus_);
        wmEnvironment.insert("HOME", session->runtime_.path());
        session->windowManager_->setProcessEnvironment(wmEnvironment);
        session->windowManager_->start("openbox",
                                       {"--sm-disable", "--config-file", "/etc/xdg/openbox/rc.xml"});
        // Managing once it names its check window on the root window.
        const bool managing = processEventsUntil(
            [&] {
                return session->windowManager_->state() == QProcess::Running &&
                       session->runOnDesktop("xdotool", {"search", "--class", "openbox"});
            },
            20'000);
        if (!managing)
            return refuse("openbox did not start managing the display");
    }

    if (options.trayWatcher) {
        session->watcher_ = std::make_unique<QProcess>();
        session->watcher_->setProcessEnvironment(session->environment());
        session->watcher_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        session->watcher_->start(
            python, {script("fake_status_notifier_watcher.py"), session->runtime_.filePath("tray.jsonl")});
        if (firstLine(*session->watcher_, 15'000) != QStringLiteral("ready"))
            return refuse("the fake tray watcher did not start");
    }
    return session;
}

AppSession::~AppSession() {
    for (auto& app : apps_)
        stop(app.get());
    stop(watcher_.get());
    stop(windowManager_.get());
    stop(dbus_.get());
    stop(xvfb_.get());
}

QString AppSession::home() const {
    return qaMode_ ? test::home() : userFolder() + "/Corvane";
}

QProcessEnvironment AppSession::environment(const std::map<QString, QString>& extra) const {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display_);
    environment.insert("DBUS_SESSION_BUS_ADDRESS", bus_);
    environment.insert("XDG_RUNTIME_DIR", runtime_.path());
    if (qaMode_) {
        environment.insert("CORVANE_HOME", home());
        environment.insert("CORVANE_TEST_AUDIO", "simulated");
    } else {
        environment.remove("CORVANE_HOME");
        for (const QString& name : environment.keys()) {
            if (name.startsWith("CORVANE_TEST_"))
                environment.remove(name);
        }
        QDir().mkpath(userFolder() + "/system");
        environment.insert("HOME", userFolder());
        environment.insert("XDG_DATA_HOME", userFolder() + "/.local/share");
        environment.insert("XDG_CONFIG_HOME", userFolder() + "/.config");
        environment.insert("XDG_DATA_DIRS", userFolder() + "/system");
    }
    environment.insert("CORVANE_CLI", CORVANE_FIXTURES_DIR "/fake-corvane");
    environment.insert("FAKE_JOURNAL", home() + "/journal.jsonl");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    environment.insert("NO_AT_BRIDGE", "0");
    environment.remove("WAYLAND_DISPLAY");
    for (const auto& [name, value] : extra_)
        environment.insert(name, value);
    for (const auto& [name, value] : extra)
        environment.insert(name, value);
    return environment;
}

QProcess& AppSession::launch(const QStringList& arguments, const std::map<QString, QString>& extra) {
    auto app = std::make_unique<QProcess>();
    app->setProcessEnvironment(environment(extra));
    app->setProcessChannelMode(QProcess::ForwardedChannels);
    app->start(CORVANE_BIN_DIR "/corvane-app", arguments);
    app->waitForStarted();
    apps_.push_back(std::move(app));
    return *apps_.back();
}

std::optional<int> AppSession::run(const QStringList& arguments, const std::map<QString, QString>& extra,
                                   int timeoutMs) {
    QProcess& app = launch(arguments, extra);
    if (!processEventsUntil([&] { return app.state() == QProcess::NotRunning; }, timeoutMs))
        return std::nullopt;
    return app.exitStatus() == QProcess::NormalExit ? std::optional(app.exitCode()) : std::nullopt;
}

QJsonArray AppSession::windows(qint64 pid, int depth) const {
    QProcess reader;
    reader.setProcessEnvironment(environment());
    reader.start(python, {script("atspi_windows.py"), QString::number(pid), QString::number(depth)});
    if (!reader.waitForFinished(20'000) || reader.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
}

bool AppSession::press(qint64 pid, const QString& buttonName) const {
    QProcess presser;
    presser.setProcessEnvironment(environment());
    presser.start(python, {script("atspi_press.py"), QString::number(pid), buttonName});
    return presser.waitForFinished(20'000) && presser.exitStatus() == QProcess::NormalExit &&
           presser.exitCode() == 0;
}

bool AppSession::runOnDesktop(const QString& program, const QStringList& arguments) const {
    return outputOnDesktop(program, arguments).has_value();
}

std::optional<QString> AppSession::outputOnDesktop(const QString& program,
                                                   const QStringList& arguments) const {
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    if (!process.waitForFinished(10'000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

namespace {
void collectNames(const QJsonObject& node, const QString& role, bool showingOnly, QStringList& names) {
    if (node.value("role").toString() == role && (!showingOnly || node.value("showing").toBool()))
        names << node.value("name").toString();
    for (const auto& child : node.value("children").toArray())
        collectNames(child.toObject(), role, showingOnly, names);
}
} // namespace

QStringList namesWithRole(const QJsonObject& node, const QString& role, bool showingOnly) {
    QStringList names;
    collectNames(node, role, showingOnly, names);
    return names;
}

bool AppSession::waitForWindow(qint64 pid, const QString& name, int timeoutMs, const QString& role) const {
    return processEventsUntil(
        [&] {
            for (const auto& window : windows(pid)) {
                const QJsonObject object = window.toObject();
                if (object.value("name").toString() == name && object.value("role").toString() == role &&
                    object.value("showing").toBool())
                    return true;
            }
            return false;
        },
        timeoutMs);
}

std::optional<QString> AppSession::act(qint64 pid, const QString& window, const QString& role,
                                       const QString& name, const QString& what) const {
    QProcess actor;
    actor.setProcessEnvironment(environment());
    actor.start(python, {script("atspi_act.py"), QString::number(pid), window, role, name, what});
    if (!actor.waitForFinished(20'000) || actor.exitStatus() != QProcess::NormalExit || actor.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(actor.readAllStandardOutput()).trimmed();
}

bool AppSession::click(qint64 pid, const QString& window, const QString& role, const QString& name,
                       int button) const {
    const auto centre = act(pid, window, role, name, QStringLiteral("where"));
    const QStringList xy = centre ? centre->split(' ') : QStringList();
    return xy.size() == 2 &&
           runOnDesktop("xdotool", {"mousemove", "--sync", xy[0], xy[1], "click", QString::number(button)});
}

namespace {
void collectShowing(const QJsonObject& node, QStringList& names) {
    if (!node.value("showing").toBool(true))
        return;
    if (const QString name = node.value("name").toString(); !name.isEmpty())
        names << name;
    for (const auto& child : node.value("children").toArray())
        collectShowing(child.toObject(), names);
}
} // namespace

QStringList AppSession::shownNames(qint64 pid, const QString& window) const {
    QStringList names;
    for (const auto& each : windows(pid, 40))
        if (each.toObject().value("name").toString() == window)
            collectShowing(each.toObject(), names);
    return names;
}

bool AppSession::closeWindow(const QString& title) const {
    QProcess closer;
    closer.setProcessEnvironment(environment());
    closer.start(python, {script("x11_close.py"), title});
    return closer.waitForFinished(10'000) && closer.exitCode() == 0;
}

QJsonArray AppSession::trayItems() const {
    QJsonArray items;
    for (const QByteArray& line : readFile(runtime_.filePath("tray.jsonl")).split('\n')) {
        if (!line.trimmed().isEmpty())
            items.append(QJsonDocument::fromJson(line).object());
    }
    return items;
}

QStringList AppSession::logLines() const {
    QStringList lines;
    for (const QString& line :
         QString::fromUtf8(readFile(home() + "/logs/app.log")).split('\n', Qt::SkipEmptyParts))
        lines << line.section(' ', 1);
    return lines;
}

bool AppSession::waitForLog(const QString& contains, int timeoutMs) const {
    return processEventsUntil([&] { return !logLines().filter(contains).isEmpty(); }, timeoutMs);
}

} // namespace corvane::test
