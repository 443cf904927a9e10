#pragma once

// A private desktop for end-to-end window tests: an X server of its own (Xvfb -displayfd), a
// private session bus (a dbus-daemon of its own, optionally with a fake tray watcher on it before any
// application starts), and corvane-app launched there with a temporary home, the QA hooks and the
// tool's test double. Windows are read over AT-SPI with Debian's /usr/bin/python3.

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <optional>

namespace corvane::test {

class AppSession {
public:
    struct Options {
        // A fake org.kde.StatusNotifierWatcher on the bus, so that Qt uses the D-Bus tray.
        bool trayWatcher = false;
        // Extra variables for every launch (CORVANE_TEST_* hooks and the like).
        std::map<QString, QString> environment;
        // False: an owner's launch, with no CORVANE_HOME and no CORVANE_TEST_* variable, under a
        // temporary HOME, XDG_DATA_HOME, XDG_DATA_DIRS and XDG_CONFIG_HOME (userFolder()).
        bool qaMode = true;
        // openbox managing the session's display before any application starts, with its
        // default configuration (focus follows clicks, its own key bindings).
        bool windowManager = false;
        // The screen's size in pixels.
        QSize screen{1280, 800};
    };

    // Empty with the reason when Xvfb, dbus-daemon or python3-gi is missing.
    static std::unique_ptr<AppSession> start(const Options& options, QString* whyNot = nullptr);
    ~AppSession();

    // The private session bus every launch uses.
    QString busAddress() const { return bus_; }
    // CORVANE_HOME of every launch (the test's own temporary home); ~/Corvane outside QA mode.
    QString home() const;
    // Outside QA mode: the temporary HOME; its .local/share, .config and system data folders.
    QString userFolder() const { return runtime_.filePath("user"); }
    // What a launch runs with: DISPLAY, DBUS_SESSION_BUS_ADDRESS, a private XDG_RUNTIME_DIR,
    // CORVANE_HOME, CORVANE_CLI (the test double), CORVANE_TEST_AUDIO=simulated, the X11 plugin
    // and Qt's accessibility bridge switched on.
    QProcessEnvironment environment(const std::map<QString, QString>& extra = {}) const;

    // Starts corvane-app and leaves it running (stopped when the session ends).
    QProcess& launch(const QStringList& arguments, const std::map<QString, QString>& extra = {});
    // Runs a launch that should exit by itself; its exit code, or absent when it did not end in time.
    std::optional<int> run(const QStringList& arguments, const std::map<QString, QString>& extra = {},
                           int timeoutMs = 10'000);

    // The windows of the process over AT-SPI (role, name, children), as atspi_windows.py prints them.
    QJsonArray windows(qint64 pid, int depth = 8) const;
    // Presses the first showing button with the accessible name, over AT-SPI; whether one was found.
    bool press(qint64 pid, const QString& buttonName) const;
    // Waits until the process shows (AT-SPI state "showing") a window of the role ("frame") with the name.
    bool waitForWindow(qint64 pid, const QString& name, int timeoutMs = 15'000,
                       const QString& role = QStringLiteral("frame")) const;
    // atspi_act.py on the element of the window with the role and name ("press", "where",
    // "action:<name>"): its output, or absent when it found no such element.
    std::optional<QString> act(qint64 pid, const QString& window, const QString& role, const QString& name,
                               const QString& what) const;
    // A real pointer click (xdotool) at the centre of the element; whether it was found.
    bool click(qint64 pid, const QString& window, const QString& role, const QString& name,
               int button = 1) const;
    // The names of every showing element of the window, depth first.
    QStringList shownNames(qint64 pid, const QString& window) const;
    // Asks the windows with the title to close, as a window manager's close button would.
    bool closeWindow(const QString& title) const;
    // Runs a program on the session's desktop (xdotool and the like); whether it exited with 0.
    bool runOnDesktop(const QString& program, const QStringList& arguments) const;
    // The same, with what it printed; absent when it failed.
    std::optional<QString> outputOnDesktop(const QString& program, const QStringList& arguments) const;

    // The items the fake tray watcher saw register, one object per item: {"service", "menu"}.
    QJsonArray trayItems() const;

    // app.log's lines without their time stamps; waits for a line that contains the text.
    QStringList logLines() const;
    bool waitForLog(const QString& contains, int timeoutMs = 15'000) const;

private:
    AppSession() = default;

    QTemporaryDir runtime_;
    QString display_;
    QString bus_;
    std::unique_ptr<QProcess> xvfb_;
    std::unique_ptr<QProcess> dbus_;
    std::unique_ptr<QProcess> watcher_;
    std::unique_ptr<QProcess> windowManager_;
    std::map<QString, QString> extra_;
    bool qaMode_ = true;
    std::vector<std::unique_ptr<QProcess>> apps_;
};

// Every name under the node (one of windows()) with the role, depth first; showingOnly leaves out
// what is not on screen.
QStringList namesWithRole(const QJsonObject& node, const QString& role, bool showingOnly = false);

} // namespace corvane::test
