// corvane-app on a private desktop with a tray host: a recording started by a link shows the
// recording pill, one accessible element whose "Stop" action ends the recording, while the tray
// item's tooltip tells what is recorded and a click on the item opens the menu-bar panel, whose
// hero carries the first-recording tip on a fresh home, once.
#include "AppSession.h"
#include "TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// The first element named with the prefix, over AT-SPI; with an action, runs it.
std::optional<QJsonObject> named(const AppSession& desktop, qint64 pid, const QString& prefix,
                                 const QString& action = {}) {
    QProcess reader;
    reader.setProcessEnvironment(desktop.environment());
    QStringList arguments{CORVANE_SOURCE_DIR "/tests/EndToEnd/atspi_named.py", QString::number(pid), prefix};
    if (!action.isEmpty())
        arguments << action;
    reader.start("/usr/bin/python3", arguments);
    if (!reader.waitForFinished(20'000) || reader.exitCode() != 0)
        return std::nullopt;
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

QString trayItem(const AppSession& desktop, const QString& service, const QString& what = {}) {
    QProcess reader;
    reader.setProcessEnvironment(desktop.environment());
    QStringList arguments{CORVANE_SOURCE_DIR "/tests/EndToEnd/sni_tooltip.py", service};
    if (!what.isEmpty())
        arguments << what;
    reader.start("/usr/bin/python3", arguments);
    if (!reader.waitForFinished(20'000) || reader.exitCode() != 0)
        return {};
    return QString::fromUtf8(reader.readAllStandardOutput());
}

// The service of the first tray item the watcher saw; empty when none came.
QString firstTrayService(const AppSession& desktop) {
    if (!processEventsUntil([&] { return !desktop.trayItems().isEmpty(); }, 20'000))
        return {};
    return desktop.trayItems().first().toObject().value("service").toString();
}

// Whether the item's tooltip comes to contain the part; `tip` is the last one read.
bool tipContains(const AppSession& desktop, const QString& service, const QString& part, QString& tip) {
    return processEventsUntil(
        [&] {
            tip = trayItem(desktop, service);
            return tip.contains(part);
        },
        20'000);
}

QJsonObject onlyCallMeta(const QString& home) {
    const auto calls = QDir(home + "/calls").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (calls.size() != 1)
        return {};
    return QJsonDocument::fromJson(readFile(home + "/calls/" + calls[0] + "/meta.json")).object();
}

// A desktop with a tray host whose every launch records at once, from a link, on the microphone.
std::unique_ptr<AppSession> recordingDesktop(QString& whyNot) {
    auto desktop = AppSession::start(
        {.trayWatcher = true,
         .environment = {{"CORVANE_TEST_URL", "corvane://record/start?source=Zoom"},
                         {"CORVANE_TEST_AUDIO_SCRIPT", CORVANE_FIXTURES_DIR "/app/microphone-only.json"}}},
        &whyNot);
    if (desktop)
        writeFile(desktop->home() + "/config.json", "{}");
    return desktop;
}

} // namespace

TEST(MenuBarEndToEnd, ALinksRecordingShowsThePillWhoseStopActionEndsItAndTheTrayTellsIt) {
    QString whyNot;
    auto desktop = recordingDesktop(whyNot);
    ASSERT_TRUE(desktop) << whyNot.toStdString();
    QProcess& app = desktop->launch({"-setupCompletedVersion", "1"});

    ASSERT_TRUE(desktop->waitForLog("recording pill panel at x="))
        << desktop->logLines().join('\n').toStdString();
    const QStringList placed = desktop->logLines().filter("recording pill panel at x=");
    ASSERT_EQ(placed.size(), 1) << placed.join('\n').toStdString();
    EXPECT_TRUE(placed[0].contains("fullyVisible=true")) << placed[0].toStdString();

    std::optional<QJsonObject> pill;
    ASSERT_TRUE(processEventsUntil(
        [&] {
            pill = named(*desktop, app.processId(), "Recording Zoom, ");
            return pill.has_value();
        },
        20'000))
        << desktop->logLines().join('\n').toStdString();
    EXPECT_EQ(pill->value("count").toInt(), 1) << "the pill is one element";
    EXPECT_EQ(pill->value("actions").toArray().toVariantList(),
              QVariantList({"Stop", "Copy Notice for the Thread", "Hide Until Next Recording"}));

    const QString service = firstTrayService(*desktop);
    ASSERT_FALSE(service.isEmpty());
    QString tip;
    EXPECT_TRUE(tipContains(*desktop, service, "Recording Zoom", tip)) << tip.toStdString();

    // A click on the tray item opens the panel, whose footer offers to stop and quit.
    trayItem(*desktop, service, "activate");
    ASSERT_TRUE(desktop->waitForLog("menu-bar panel: opened at"))
        << desktop->logLines().join('\n').toStdString();
    EXPECT_TRUE(processEventsUntil(
        [&] { return named(*desktop, app.processId(), "Stop Recording and Quit").has_value(); }, 20'000));
    EXPECT_TRUE(named(*desktop, app.processId(), "Your microphone level").has_value())
        << "the hero's meter is there";

    ASSERT_TRUE(named(*desktop, app.processId(), "Recording Zoom, ", "Stop"));
    ASSERT_TRUE(processEventsUntil(
        [&] { return onlyCallMeta(desktop->home()).value("endedBy").toString() == "stop"; }, 20'000))
        << desktop->logLines().join('\n').toStdString();
}

// On a fresh home the first recording's panel carries the tip on the hero's meter, in the Linux
// wording; the next launch's recording, with the same tips remembered in the home, shows none.
TEST(MenuBarEndToEnd, TheFirstRecordingTipShowsOnTheHerosMeterOnceAndNeverAgain) {
    QString whyNot;
    auto desktop = recordingDesktop(whyNot);
    ASSERT_TRUE(desktop) << whyNot.toStdString();
    const QString tip = "Your desktop's sound settings show which apps are using audio capture.";

    const auto openPanelWhileRecording = [&](QProcess& app) {
        EXPECT_TRUE(processEventsUntil(
            [&] { return named(*desktop, app.processId(), "Recording Zoom, ").has_value(); }, 20'000))
            << desktop->logLines().join('\n').toStdString();
        EXPECT_TRUE(processEventsUntil([&] { return !desktop->trayItems().isEmpty(); }, 20'000));
        const QString service = desktop->trayItems().last().toObject().value("service").toString();
        const int opened = int(desktop->logLines().filter("menu-bar panel: opened at").size());
        EXPECT_TRUE(processEventsUntil(
            [&] {
                trayItem(*desktop, service, "activate");
                return int(desktop->logLines().filter("menu-bar panel: opened at").size()) > opened;
            },
            20'000));
        EXPECT_TRUE(processEventsUntil(
            [&] { return named(*desktop, app.processId(), "Your microphone level").has_value(); }, 20'000))
            << "the hero's meter is there";
    };

    QProcess& first = desktop->launch({"-setupCompletedVersion", "1"});
    openPanelWhileRecording(first);
    std::optional<QJsonObject> shown;
    EXPECT_TRUE(processEventsUntil(
        [&] {
            shown = named(*desktop, first.processId(), tip);
            return shown.has_value();
        },
        20'000))
        << desktop->logLines().join('\n').toStdString();
    EXPECT_TRUE(named(*desktop, first.processId(), "Close Tip").has_value());
    ASSERT_TRUE(named(*desktop, first.processId(), "Recording Zoom, ", "Stop"));
    ASSERT_TRUE(processEventsUntil(
        [&] { return onlyCallMeta(desktop->home()).value("endedBy").toString() == "stop"; }, 20'000));
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(20'000));
    const QJsonObject remembered =
        QJsonDocument::fromJson(readFile(desktop->home() + "/tips/tips.json")).object();
    EXPECT_EQ(remembered.value("FirstRecordingTip").toInt(), 1) << "in the QA home's own tip store";

    // The next launch records again; its tips are the same home's.
    QDir(desktop->home() + "/calls").removeRecursively();
    QProcess& second = desktop->launch({"-setupCompletedVersion", "1"});
    openPanelWhileRecording(second);
    EXPECT_FALSE(named(*desktop, second.processId(), tip).has_value()) << "shown once, never again";
    ASSERT_TRUE(named(*desktop, second.processId(), "Recording Zoom, ", "Stop"));
}

TEST(MenuBarEndToEnd, AHostileSourceNameAndRecentTitleShowLiterallyInThePillTheTrayAndThePanel) {
    QString whyNot;
    // "<b>Zoom</b> & co", as any program can name a recording with a link.
    auto desktop = AppSession::start(
        {.trayWatcher = true,
         .environment = {{"CORVANE_TEST_URL",
                          "corvane://record/start?source=%3Cb%3EZoom%3C%2Fb%3E%20%26%20co"},
                         {"CORVANE_TEST_AUDIO_SCRIPT", CORVANE_FIXTURES_DIR "/app/microphone-only.json"}}},
        &whyNot);
    ASSERT_TRUE(desktop) << whyNot.toStdString();
    writeFile(desktop->home() + "/config.json", "{}");
    // An earlier call among the recent ones, titled with thousands of nested tables.
    const QString title = "<b>" + QString("<table><tr><td>").repeated(3000);
    writeFile(desktop->home() + "/calls/2026-03-13-tables/meta.json",
              QJsonDocument(QJsonObject{{"id", "2026-03-13-tables"},
                                        {"title", title},
                                        {"source", QJsonObject{{"name", "Zoom"}}},
                                        {"startedAt", "2026-03-13T09:00:00Z"},
                                        {"durationSeconds", 30},
                                        {"status", "done"},
                                        {"tracks", QJsonObject{}}})
                  .toJson());
    QProcess& app = desktop->launch({"-setupCompletedVersion", "1"});

    const QString source = "<b>Zoom</b> & co";
    EXPECT_TRUE(processEventsUntil(
        [&] { return named(*desktop, app.processId(), "Recording " + source + ", ").has_value(); }, 20'000))
        << "the pill reads the literal name\n"
        << desktop->logLines().join('\n').toStdString();

    const QString service = firstTrayService(*desktop);
    ASSERT_FALSE(service.isEmpty());
    QString tip;
    EXPECT_TRUE(tipContains(*desktop, service, "Recording &lt;b&gt;Zoom&lt;/b&gt; &amp; co", tip))
        << "hosts render the tooltip as markup: the name goes escaped\n"
        << tip.toStdString();

    // The panel lists the call with the tables; it opens and the application stays up.
    trayItem(*desktop, service, "activate");
    ASSERT_TRUE(desktop->waitForLog("menu-bar panel: opened at"))
        << desktop->logLines().join('\n').toStdString();
    EXPECT_TRUE(
        processEventsUntil([&] { return named(*desktop, app.processId(), title).has_value(); }, 20'000))
        << "the recent call reads its literal title";
    EXPECT_EQ(app.state(), QProcess::Running);
    ASSERT_TRUE(named(*desktop, app.processId(), "Recording " + source + ", ", "Stop"));
}
