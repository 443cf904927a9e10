#include "tools/DevCommands.h"

#include "Huddle/HuddleRoster.h"
#include "Huddle/SlackHuddleLogFollower.h"
#include "Platform/Simulated/SimulatedAccessibility.h"
#include "Support/Foundation/ManualClock.h"
#include "Support/Foundation/Timestamps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

namespace corvane::devtool {

namespace {
QString describe(const HuddleLifecycle& lifecycle) {
    return QStringLiteral("current=%1 remoteAttendees=%2 joining=%3")
        .arg(lifecycle.current ? lifecycle.current->text() : QStringLiteral("none"))
        .arg(lifecycle.remoteAttendees)
        .arg(lifecycle.joining ? lifecycle.joining->text() : QStringLiteral("none"));
}

// Every line of the file through the parser and the lifecycle, as if each had just been read.
int huddleLog(const QStringList& args) {
    QTextStream out(stdout);
    if (args.size() != 1) {
        QTextStream(stderr) << "usage: corvane-devtool huddle-log FILE\n";
        return 64;
    }
    QFile file(args[0]);
    if (!file.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "cannot read " << args[0] << "\n";
        return 66;
    }
    HuddleLifecycle lifecycle;
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        QByteArray bytes = file.readLine();
        if (bytes.endsWith('\n'))
            bytes.chop(1);
        const auto event = SlackHuddleLog::event(QString::fromUtf8(bytes));
        if (!event)
            continue;
        const QString what = std::visit(
            [](const auto& e) -> QString {
                if constexpr (std::is_same_v<std::decay_t<decltype(e)>, SlackHuddleLog::State>)
                    return QStringLiteral("state %1 %2").arg(e.word, e.huddle.text());
                else
                    return QStringLiteral("attendee isSelf=%1 present=%2")
                        .arg(e.isSelf ? "true" : "false", e.present ? "true" : "false");
            },
            *event);
        out << "line " << number << ": " << what;
        if (const auto change = lifecycle.ingest(*event, Clock::system().now()))
            out << " -> " << change->text();
        out << "\n";
    }
    out << describe(lifecycle)
        << " holdsCallStart=" << (lifecycle.holdsCallStart(Clock::system().now()) ? "yes" : "no") << "\n";
    return 0;
}

// Follows Slack's live log (the default folders, or those given) and prints each change.
int huddleFollow(const QStringList& args) {
    QTextStream out(stdout);
    const QStringList folders = args.isEmpty() ? SlackHuddleLog::candidateDirectories() : args;
    std::unique_ptr<SlackHuddleLogFollower> follower;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!follower) {
            auto created = SlackHuddleLogFollower::create(folders);
            if (!created)
                return;
            follower = std::move(*created);
            out << "following " << follower->path() << ": " << describe(follower->lifecycle()) << "\n";
        }
        for (const auto& change : follower->poll())
            out << Timestamps::string(Clock::system().now()) << " " << change.text() << "\n";
        out.flush();
    });
    timer.start(1000);
    out << "waiting for webapp-console.log in " << folders.join(", ") << " (Ctrl-C ends)\n";
    out.flush();
    return QCoreApplication::exec();
}

// The roster over a simulated Slack: one poll, then a stop; prints both files it wrote.
int huddleTiles(const QStringList& args) {
    QTextStream out(stdout);
    if (args.size() != 1) {
        QTextStream(stderr) << "usage: corvane-devtool huddle-tiles TREE.json\n";
        return 64;
    }
    auto accessibility = SimulatedAccessibility::load(args[0]);
    if (!accessibility) {
        QTextStream(stderr) << accessibility.error() << "\n";
        return 65;
    }
    QTemporaryDir folder;
    ManualClock clock;
    auto roster = HuddleRoster::start(folder.path(), {accessibility->get(), &clock, &clock});
    if (roster) {
        roster->waitUntilIdle();
        for (int i = 0; i < 2; ++i) {
            clock.advance(0.5);
            roster->waitUntilIdle();
        }
        roster->stop();
        roster->waitUntilIdle();
    }
    for (const auto& name : {HuddleRoster::journalName, HuddleRoster::diagnosticsName}) {
        QFile file(folder.path() + QLatin1Char('/') + name);
        out << "== " << name << "\n";
        if (file.open(QIODevice::ReadOnly))
            out << QString::fromUtf8(file.readAll());
    }
    return 0;
}

// The real roster against the desktop's accessibility bus, journaling into FOLDER.
int huddleRoster(const QStringList& args) {
    if (args.isEmpty() || args.size() > 2) {
        QTextStream(stderr) << "usage: corvane-devtool huddle-roster FOLDER [SECONDS]\n";
        return 64;
    }
    QDir().mkpath(args[0]);
    const double seconds = args.size() == 2 ? args[1].toDouble() : 30.0;
    auto roster = HuddleRoster::start(args[0]);
    if (!roster) {
        QTextStream(stdout) << "no roster; see " << args[0] << "/" << HuddleRoster::diagnosticsName << "\n";
        return 1;
    }
    QTimer::singleShot(int(seconds * 1000), [&] {
        roster->stopAndWait(2.0);
        QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}

Registration logCommand("huddle-log", "FILE  the huddle events and changes of a Slack webapp-console.log",
                        huddleLog);
Registration followCommand("huddle-follow",
                           "[FOLDER...]  follow Slack's live huddle log and print each change", huddleFollow);
Registration tilesCommand("huddle-tiles",
                          "TREE.json  the huddle roster's journal and notes over a simulated Slack",
                          huddleTiles);
Registration rosterCommand("huddle-roster",
                           "FOLDER [SECONDS]  run the huddle roster against this desktop's Slack",
                           huddleRoster);
} // namespace

} // namespace corvane::devtool
