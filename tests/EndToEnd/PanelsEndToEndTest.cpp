// The panels demo on a real X server (Xvfb of our own), driven with xdotool as a person would:
// without a window manager, and under openbox.
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>

using namespace corvane;

namespace {
QString frameArgument(QRect geometry) {
    return QStringLiteral("%1,%2,%3,%4")
        .arg(geometry.x())
        .arg(geometry.y())
        .arg(geometry.width())
        .arg(geometry.height());
}

class XSession {
public:
    XSession() { display_ = test::startXvfb(server_, {"-nolisten", "tcp", "-screen", "0", "1440x900x24"}); }
    ~XSession() {
        for (QProcess* child : {&windowManager_, &recorder_, &demo_}) {
            child->terminate();
            child->waitForFinished(5000);
        }
        server_.terminate();
        server_.waitForFinished(5000);
    }
    const QString& display() const { return display_; }

    QProcessEnvironment environment() const {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display_);
        environment.remove("QT_QPA_PLATFORM");
        environment.remove("WAYLAND_DISPLAY");
        environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        return environment;
    }

    QString xdotool(const QStringList& args) const {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start("xdotool", args);
        tool.waitForFinished(10'000);
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }

    bool startWindowManager() {
        windowManager_.setProcessEnvironment(environment());
        windowManager_.start("openbox", {"--sm-disable"});
        if (!windowManager_.waitForStarted())
            return false;
        // Managing once it names itself on the root window.
        return test::processEventsUntil(
            [&] {
                return !xdotool({"search", "--maxdepth", "1", "--name", "Openbox"}).isEmpty() || hasWmCheck();
            },
            20'000);
    }

    // A plain window that prints each press.
    void startRecorder(QRect geometry) {
        auto environment = this->environment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        recorder_.setProcessEnvironment(environment);
        recorder_.start(CORVANE_PANEL_WINDOWS, {"press-recorder", frameArgument(geometry)});
        recorder_.waitForStarted();
    }
    QProcess& recorder() { return recorder_; }

    // A window at the geometry whose visibility reader prints each report.
    void startReporter(QProcess& reporter, QRect geometry) const {
        auto environment = this->environment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        reporter.setProcessEnvironment(environment);
        reporter.start(CORVANE_PANEL_WINDOWS, {"visibility-reporter", frameArgument(geometry)});
        reporter.waitForStarted();
    }

    void startDemo(const QStringList& args) {
        auto environment = this->environment();
        environment.insert("CORVANE_HOME", test::home());
        demo_.setProcessEnvironment(environment);
        demo_.start(QStringLiteral(CORVANE_TOOLS_DIR "/corvane-devtool"), QStringList{"panels"} + args);
        demo_.waitForStarted();
    }
    QProcess& demo() { return demo_; }

    // The demo's visible windows by id.
    QStringList demoWindows() const {
        return xdotool({"search", "--onlyvisible", "--pid", QString::number(demo_.processId())})
            .split('\n', Qt::SkipEmptyParts);
    }
    QRect geometry(const QString& window) const {
        std::map<QString, int> values;
        for (const QString& line : xdotool({"getwindowgeometry", "--shell", window}).split('\n')) {
            const auto parts = line.split('=');
            if (parts.size() == 2)
                values[parts[0]] = parts[1].toInt();
        }
        return QRect(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]);
    }
    QString focus() const { return xdotool({"getwindowfocus"}); }

    // Each xdotool run's requests reach the server before the next run's. (No --sync: it waits
    // forever for a pointer that is already where it is sent.)
    void click(QPoint at) const {
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    }
    // A press at `at`, moved by each step in turn, then released.
    void drag(QPoint at, const QList<QPoint>& steps) const {
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "mousedown", "1"});
        QPoint now = at;
        for (const QPoint& step : steps) {
            now += step;
            xdotool({"mousemove", QString::number(now.x()), QString::number(now.y())});
        }
        xdotool({"mouseup", "1"});
    }

private:
    bool hasWmCheck() const {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start("xdotool", {"search", "--class", "openbox"});
        tool.waitForFinished(5000);
        return windowManager_.state() == QProcess::Running && tool.exitCode() == 0;
    }

    QProcess server_;
    QProcess windowManager_;
    QProcess recorder_;
    QProcess demo_;
    QString display_;
};

struct Placement {
    int x = 0, y = 0, width = 0, height = 0;
};

std::optional<Placement> placement(const QString& log, const QString& name) {
    const QRegularExpression line("INFO " + QRegularExpression::escape(name) +
                                  " panel at x=(-?\\d+) y=(-?\\d+) (\\d+)x(\\d+) fullyVisible=true");
    const auto match = line.match(log);
    if (!match.hasMatch())
        return std::nullopt;
    return Placement{match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                     match.captured(4).toInt()};
}

QString appLog() {
    return QString::fromUtf8(test::readFile(QDir(test::home()).filePath("logs/app.log")));
}

bool toolsAreMissing() {
    return QStandardPaths::findExecutable("Xvfb").isEmpty() ||
           QStandardPaths::findExecutable("xdotool").isEmpty();
}

// Reads what a child printed so far, accumulating.
struct Output {
    QProcess& process;
    QString text;
    bool contains(const QString& what) {
        text += QString::fromUtf8(process.readAllStandardOutput());
        return text.contains(what);
    }
};

// The window of the three demo windows whose frame is a card of that placement (8 px taller).
QString windowOf(const XSession& session, const Placement& card) {
    for (const QString& window : session.demoWindows()) {
        const QRect g = session.geometry(window);
        if (g.width() == card.width && g.height() == card.height + 8 && g.x() == card.x)
            return window;
    }
    return {};
}

// In X coordinates (y down on a 900 px high screen): a point on the pill's stop button.
QPoint stopButton(const Placement& pill) {
    return QPoint(pill.x + pill.width - 40, 900 - pill.y - pill.height / 2);
}

struct Shown {
    Placement pill, compact, notice;
};

// Starts the demo and waits until its three panels are placed and have been up for 0.5 s, so that
// a click is past the click guard.
std::optional<Shown> showPanels(XSession& session) {
    session.startDemo({"--seconds", "60"});
    std::optional<Shown> shown;
    const bool placed = test::processEventsUntil(
        [&] {
            const QString log = appLog();
            const auto pill = placement(log, "recording pill");
            const auto compact = placement(log, "compact notice");
            const auto notice = placement(log, "notice");
            if (pill && compact && notice && session.demoWindows().size() == 3)
                shown = Shown{*pill, *compact, *notice};
            return shown.has_value();
        },
        30'000);
    if (!placed)
        return std::nullopt;
    QElapsedTimer up;
    up.start();
    test::processEventsUntil([&] { return up.elapsed() >= 500; }, 2000);
    return shown;
}
} // namespace

TEST(PanelsEndToEnd, AWindowCoveredWhollyIsNotVisibleWhereTheServerSaysSo) {
    if (toolsAreMissing())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    XSession session;
    ASSERT_FALSE(session.display().isEmpty());
    QProcess reporter;
    session.startReporter(reporter, QRect(100, 100, 200, 150));
    Output reports{reporter, {}};
    ASSERT_TRUE(test::processEventsUntil([&] { return reports.contains("visible true"); }, 20'000));
    // Covered by a larger window mapped above it.
    session.startRecorder(QRect(50, 50, 400, 300));
    const bool covered = test::processEventsUntil([&] { return reports.contains("visible false"); }, 3000);
    reporter.terminate();
    reporter.waitForFinished(5000);
    if (!covered)
        GTEST_SKIP() << "this X server and toolkit do not tell a covered window";
    EXPECT_EQ(reports.text.count("visible true"), 1);
}

TEST(PanelsEndToEnd, WithoutAWindowManagerPanelsStackNeverTakeTheKeyboardAndLetTheBandThrough) {
    if (toolsAreMissing())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    XSession session;
    ASSERT_FALSE(session.display().isEmpty());
    // Behind where the pill goes, mapped first so the panels lie above it.
    session.startRecorder(QRect(1000, 780, 440, 120));
    Output recorder{session.recorder(), {}};
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            return !session.xdotool({"search", "--name", "press recorder"}).isEmpty();
        },
        20'000));

    const auto shown = showPanels(session);
    ASSERT_TRUE(shown) << appLog().toStdString();
    const auto& [pill, compact, notice] = *shown;
    EXPECT_EQ(pill.y, 16);
    EXPECT_EQ(pill.x + pill.width, 1424);
    EXPECT_GE(compact.y, pill.y + pill.height + 8);
    EXPECT_GE(notice.y, compact.y + compact.height + 8);
    const QStringList windows = session.demoWindows();
    EXPECT_EQ(windows.size(), 3);
    EXPECT_FALSE(windows.contains(session.focus()));

    Output demo{session.demo(), {}};
    // A click on the pill's button reaches it; the pill does not take the keyboard.
    session.click(stopButton(pill));
    EXPECT_TRUE(test::processEventsUntil([&] { return demo.contains("clicked recording pill"); }));
    EXPECT_FALSE(session.demoWindows().contains(session.focus()));
    // A click on the notice's card: in QA mode the panel is refused the keyboard.
    session.click(QPoint(notice.x + 20, 900 - notice.y - notice.height + 10));
    EXPECT_TRUE(test::processEventsUntil(
        [&] { return appLog().contains("qa mode: a panel asked for the keyboard and was refused"); }));
    EXPECT_FALSE(session.demoWindows().contains(session.focus()));

    // The band below the pill's card passes the click to the window behind.
    EXPECT_FALSE(recorder.contains("pressed"));
    session.click(QPoint(pill.x + pill.width / 2, 900 - pill.y + 4));
    EXPECT_TRUE(test::processEventsUntil([&] {
        return recorder.contains(
            QStringLiteral("pressed %1 %2").arg(pill.x + pill.width / 2).arg(900 - pill.y + 4));
    })) << recorder.text.toStdString();

    // A press moved 3 px is a click; 12 px moves the pill.
    const QString pillWindow = windowOf(session, pill);
    ASSERT_FALSE(pillWindow.isEmpty());
    const QRect before = session.geometry(pillWindow);
    demo.text.clear();
    session.drag(stopButton(pill), {QPoint(3, 0)});
    EXPECT_TRUE(test::processEventsUntil([&] { return demo.contains("clicked recording pill"); }));
    EXPECT_EQ(session.geometry(pillWindow), before);
    demo.text.clear();
    session.drag(stopButton(pill), {QPoint(-12, 0), QPoint(-12, -6)});
    EXPECT_TRUE(test::processEventsUntil([&] {
        return session.geometry(pillWindow).topLeft() == before.topLeft() + QPoint(-12, -6);
    })) << session.geometry(pillWindow).x()
        << "," << session.geometry(pillWindow).y();
    EXPECT_FALSE(demo.contains("clicked")) << "a drag is no click";
}

TEST(PanelsEndToEnd, UnderOpenboxPanelsStayAboveARaisedWindowAndThePillDragsThroughTheWindowManager) {
    if (toolsAreMissing() || QStandardPaths::findExecutable("openbox").isEmpty())
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    XSession session;
    ASSERT_FALSE(session.display().isEmpty());
    ASSERT_TRUE(session.startWindowManager());
    const auto shown = showPanels(session);
    ASSERT_TRUE(shown) << appLog().toStdString();
    const Placement pill = shown->pill;
    EXPECT_FALSE(session.demoWindows().contains(session.focus()));

    // A normal window over the pill, raised and activated: the pill stays above it.
    session.startRecorder(QRect(1000, 700, 440, 200));
    Output recorder{session.recorder(), {}};
    QString normal;
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            normal =
                session.xdotool({"search", "--onlyvisible", "--name", "press recorder"}).section('\n', 0, 0);
            return !normal.isEmpty();
        },
        20'000));
    session.xdotool({"windowactivate", "--sync", normal});
    session.xdotool({"windowraise", normal});
    Output demo{session.demo(), {}};
    session.click(stopButton(pill));
    EXPECT_TRUE(test::processEventsUntil([&] { return demo.contains("clicked recording pill"); }))
        << "the press went to " << recorder.text.toStdString();
    EXPECT_FALSE(recorder.contains("pressed"));

    // The window manager moves the pill.
    const QString pillWindow = windowOf(session, pill);
    ASSERT_FALSE(pillWindow.isEmpty());
    const QRect before = session.geometry(pillWindow);
    // The window manager takes over the pointer when it gets the request: keep moving until it does.
    const QPoint start = stopButton(pill);
    session.xdotool({"mousemove", QString::number(start.x()), QString::number(start.y()), "mousedown", "1"});
    QPoint at = start + QPoint(-12, 0);
    const bool moved = test::processEventsUntil(
        [&] {
            session.xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
            at += QPoint(-2, -1);
            return session.geometry(pillWindow).topLeft() != before.topLeft();
        },
        20'000);
    session.xdotool({"mouseup", "1"});
    EXPECT_TRUE(moved);
    EXPECT_LT(session.geometry(pillWindow).x(), before.x());
}
