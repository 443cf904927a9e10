// The Calls window in the real corvane-app on a private desktop, read and driven over AT-SPI:
// three fixture calls listed newest first, a search that narrows the list, and a call moved to
// a private Trash from its row's menu and brought back by the notice's "Undo".
#include "AppSession.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// The centre of the element on the screen, "x y".
std::optional<QStringList> where(const AppSession& desktop, qint64 pid, const QString& role,
                                 const QString& name) {
    QProcess process;
    process.setProcessEnvironment(desktop.environment());
    process.start("/usr/bin/python3", {CORVANE_SOURCE_DIR "/tests/EndToEnd/atspi_act.py",
                                       QString::number(pid), "Calls", role, name, "where"});
    if (!process.waitForFinished(10'000) || process.exitCode() != 0)
        return std::nullopt;
    const QStringList xy = QString::fromUtf8(process.readAllStandardOutput()).trimmed().split(' ');
    if (xy.size() != 2)
        return std::nullopt;
    return xy;
}

bool click(const AppSession& desktop, qint64 pid, const QString& role, const QString& name, int button = 1) {
    const auto xy = where(desktop, pid, role, name);
    return xy && desktop.runOnDesktop("xdotool", {"mousemove", "--sync", (*xy)[0], (*xy)[1], "click",
                                                  QString::number(button)});
}

// The showing elements of the role in the Calls window, by name.
QStringList inCallsWindow(const AppSession& desktop, qint64 pid, const QString& role) {
    QStringList names;
    for (const auto& window : desktop.windows(pid, 20))
        if (window.toObject().value("name").toString() == "Calls")
            names += namesWithRole(window.toObject(), role, true);
    return names;
}

// The calls the window's list shows, by their titles (a row is named "title, time · source …").
QStringList listedTitles(const AppSession& desktop, qint64 pid) {
    // Day headers are named by their label alone, or with the count of matches while searching.
    static const QRegularExpression header(QStringLiteral("^[^,]*(, \\d+ matching calls?)?$"));
    QStringList titles;
    for (const QString& item : inCallsWindow(desktop, pid, "list item"))
        if (!header.match(item).hasMatch())
            titles << item.section(", ", 0, 0);
    return titles;
}

void writeCall(const QString& home, const QString& id, const QString& startedAt, const QString& title) {
    const QByteArray meta =
        QStringLiteral(R"({"id":"%1","source":{"name":"Slack"},"title":"%3",)"
                       R"("durationSeconds":1425,"startedAt":"%2","status":"done","tracks":{}})")
            .arg(id, startedAt, title)
            .toUtf8();
    ASSERT_TRUE(writeFile(home + "/calls/" + id + "/meta.json", meta));
}

} // namespace

TEST(CallsWindowEndToEnd, ListsSearchesAndTrashesWithUndo) {
    QString whyNot;
    auto desktop = AppSession::start({}, &whyNot);
    ASSERT_TRUE(desktop) << whyNot.toStdString();
    const QString home = desktop->home();
    writeCall(home, "2026-03-12-budget", "2026-03-12T10:00:00Z", "Budget review");
    writeCall(home, "2026-03-14-standup", "2026-03-14T09:00:00Z", "Standup with the platform team");
    writeCall(home, "2026-03-13-hiring", "2026-03-13T15:30:00Z", "Hiring plan");
    const QString data = home + "/data";
    QProcess& app = desktop->launch({"-setupCompletedVersion", "1"},
                                    {{"CORVANE_TEST_URL", "corvane://call"}, {"XDG_DATA_HOME", data}});
    const qint64 pid = app.processId();
    ASSERT_TRUE(desktop->waitForWindow(pid, "Calls")) << desktop->logLines().join('\n').toStdString();

    const QStringList all{"Standup with the platform team", "Hiring plan", "Budget review"};
    ASSERT_TRUE(processEventsUntil([&] { return listedTitles(*desktop, pid) == all; }, 15'000))
        << desktop->logLines().join('\n').toStdString();
    EXPECT_TRUE(inCallsWindow(*desktop, pid, "label").contains("Select a call"))
        << inCallsWindow(*desktop, pid, "label").join(" | ").toStdString();

    // Typing into the search field narrows the list; clearing it brings every call back.
    ASSERT_TRUE(click(*desktop, pid, "text", "Search"));
    ASSERT_TRUE(desktop->runOnDesktop("xdotool", {"type", "--delay", "20", "hiring"}));
    EXPECT_TRUE(
        processEventsUntil([&] { return listedTitles(*desktop, pid) == QStringList{"Hiring plan"}; }, 15'000))
        << listedTitles(*desktop, pid).join(" | ").toStdString();
    ASSERT_TRUE(desktop->runOnDesktop("xdotool", {"key", "Escape"}));
    ASSERT_TRUE(processEventsUntil([&] { return listedTitles(*desktop, pid) == all; }, 15'000))
        << listedTitles(*desktop, pid).join(" | ").toStdString();

    // The row's menu: its last item is "Move to Trash".
    const QString folder = home + "/calls/2026-03-13-hiring";
    QString row;
    for (const QString& item : inCallsWindow(*desktop, pid, "list item"))
        if (item.startsWith("Hiring plan, "))
            row = item;
    ASSERT_FALSE(row.isEmpty());
    // The row menu is open once the application maps one more window (the popup has no AT-SPI window).
    const auto mapped = [&] {
        QProcess search;
        search.setProcessEnvironment(desktop->environment());
        search.start("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)});
        search.waitForFinished(10'000);
        return QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).size();
    };
    const int before = mapped();
    ASSERT_TRUE(click(*desktop, pid, "list item", row, 3));
    ASSERT_TRUE(processEventsUntil([&] { return mapped() > before; }, 10'000)) << before;
    ASSERT_TRUE(desktop->runOnDesktop("xdotool", {"key", "Up", "key", "Return"}));
    const QString trashed = data + "/Trash/files/2026-03-13-hiring";
    ASSERT_TRUE(
        processEventsUntil([&] { return !QFileInfo::exists(folder) && QFileInfo::exists(trashed); }, 15'000))
        << desktop->logLines().join('\n').toStdString();
    ASSERT_TRUE(processEventsUntil(
        [&] {
            return listedTitles(*desktop, pid) ==
                   QStringList{"Standup with the platform team", "Budget review"};
        },
        15'000));

    // The notice's "Undo" puts the folder back where it was.
    ASSERT_TRUE(processEventsUntil([&] { return desktop->press(pid, "Undo"); }, 5'000));
    ASSERT_TRUE(processEventsUntil([&] { return QFileInfo::exists(folder + "/meta.json"); }, 15'000))
        << desktop->logLines().join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(trashed));
    EXPECT_TRUE(processEventsUntil([&] { return listedTitles(*desktop, pid) == all; }, 15'000))
        << listedTitles(*desktop, pid).join(" | ").toStdString();
}
