#include "tools/DevCommands.h"

#include "Platform/GlobalHotKey.h"
#include "Platform/SleepMonitor.h"
#include "Support/App/UrlRoutes.h"
#include "Support/Desktop/HotKey.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

namespace corvane::devtool {

namespace {

std::optional<double> seconds(const QStringList& args, qsizetype index, double fallback) {
    if (args.size() <= index)
        return fallback;
    bool ok = false;
    const double value = args[index].toDouble(&ok);
    return ok && value > 0 ? std::optional(value) : std::nullopt;
}

Registration
    hotKeyCommand("hotkey",
                  "[SHORTCUT] [SECONDS]  grab the shortcut (a stored preference text) and print each press",
                  [](const QStringList& args) {
                      const QString stored = args.value(0, QStringLiteral("optionCommandA"));
                      const auto limit = seconds(args, 1, 30);
                      if (args.size() > 2 || !limit)
                          return usageError("hotkey [SHORTCUT] [SECONDS]");
                      const auto backend = GlobalHotKey::system();
                      HotKey hotKey(*backend, [stored] { return stored; });
                      QTextStream out(stdout);
                      hotKey.registerAction([&out] { out << "pressed\n" << Qt::flush; });
                      out << "shortcut=" << rawValue(*hotKey.registered())
                          << " effective=" << rawValue(hotKey.effective()) << "\n"
                          << Qt::flush;
                      if (hotKey.effective() == HotKey::Shortcut::off)
                          return 69;
                      QTimer::singleShot(int(*limit * 1000), qApp, &QCoreApplication::quit);
                      return QCoreApplication::exec();
                  });

Registration sleepWatchCommand(
    "sleep-watch", "[SECONDS]  hold sleep back as a recording does and print PrepareForSleep as it comes",
    [](const QStringList& args) {
        const auto limit = seconds(args, 0, 60);
        if (args.size() > 1 || !limit)
            return usageError("sleep-watch [SECONDS]");
        const auto monitor = SleepMonitor::system();
        QTextStream out(stdout);
        QObject::connect(monitor.get(), &SleepMonitor::willSleep, [&] {
            out << "will sleep, releasing the hold\n" << Qt::flush;
            monitor->releaseSleep();
        });
        QObject::connect(monitor.get(), &SleepMonitor::didWake, [&] {
            out << "woke, holding again\n" << Qt::flush;
            monitor->holdSleep();
        });
        QObject::connect(monitor.get(), &SleepMonitor::holdFailed, [&](const QString& message) {
            out << "hold refused: " << message << "\n" << Qt::flush;
        });
        monitor->holdSleep();
        QTimer::singleShot(int(*limit * 1000), qApp, &QCoreApplication::quit);
        return QCoreApplication::exec();
    });

Registration
    urlRouteCommand("url-route", "URL  print where a corvane:// link leads", [](const QStringList& args) {
        if (args.size() != 1)
            return usageError("url-route URL");
        const UrlRoute route = UrlRoutes::route(QUrl(args[0]));
        QTextStream out(stdout);
        switch (route.kind) {
        case UrlRoute::Kind::startRecording:
            out << "start recording, source \"" << route.sourceName << "\"\n";
            break;
        case UrlRoute::Kind::stopRecording:
            out << "stop recording\n";
            break;
        case UrlRoute::Kind::showCall:
            out << "show call " << route.callID.value_or(QStringLiteral("(selection unchanged)")) << "\n";
            break;
        case UrlRoute::Kind::openCalls:
            out << "open the Calls window\n";
            break;
        }
        return 0;
    });
} // namespace

} // namespace corvane::devtool
