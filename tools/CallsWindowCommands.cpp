#include "tools/DevCommands.h"

#include "Store/CallScanCache.h"
#include "Store/CallStore.h"
#include "Store/SearchScope.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/CorvanePaths.h"
#include "Support/Foundation/TimerScheduler.h"
#include "UI/Calls/CallsWindow.h"
#include "UI/ViewModels/Calls/CallsListModel.h"

#include <QApplication>
#include <QEventLoop>
#include <QListView>
#include <QTextStream>
#include <QTimer>

namespace corvane::devtool {

namespace {
int callsListUsage() {
    QTextStream(stderr)
        << "usage: corvane-devtool calls-list [--query Q] [--scope S] [--width W] [--png OUT]\n";
    return 64;
}

// Runs the event loop until the condition holds or the time is up.
bool settle(const std::function<bool()>& done, int ms) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(20);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}
} // namespace

Registration callsListCommand(
    "calls-list",
    "[--query Q] [--scope All|Titles|Notes|Transcripts] [--width W] [--png OUT]  the Calls window's list "
    "over "
    "CORVANE_HOME, as its sidebar draws it (offscreen with QT_QPA_PLATFORM=offscreen)",
    [](const QStringList& args) {
        QString query, png;
        SearchScope scope = SearchScope::all;
        int width = 280;
        for (int i = 0; i < args.size(); i += 2) {
            if (i + 1 >= args.size())
                return callsListUsage();
            if (args[i] == "--query") {
                query = args[i + 1];
            } else if (args[i] == "--scope") {
                const auto parsed = fromRaw<SearchScope>(args[i + 1]);
                if (!parsed)
                    return callsListUsage();
                scope = *parsed;
            } else if (args[i] == "--width") {
                bool ok = false;
                width = args[i + 1].toInt(&ok);
                if (!ok || width < 120 || width > 2000)
                    return callsListUsage();
            } else if (args[i] == "--png") {
                png = args[i + 1];
            } else {
                return callsListUsage();
            }
        }
        CallStore store(std::make_shared<CallScanCache>(CorvanePaths::home() + "/calls"));
        bool scanned = false;
        QObject::connect(&store, &CallStore::scanFinished, [&] { scanned = true; });
        store.reload();
        if (!settle([&] { return scanned; }, 30'000)) {
            QTextStream(stderr) << "calls-list: the scan did not finish\n";
            return 1;
        }
        if (!query.isEmpty()) {
            store.search(query, scope);
            settle([&] { return !store.searching() && store.activeQuery() == query.trimmed(); }, 30'000);
        }
        CallsListModel::Context context;
        context.activity = [](const CallRecord&) -> CallActivity { return CallActivity::Settled{}; };
        CallsListModel model(store, Clock::system(), TimerScheduler::main(), context);
        QListView list;
        CallsWindow::setUpList(&list, model);
        list.resize(width, 720);
        list.show();
        settle([] { return false; }, 200);
        QTextStream out(stdout);
        for (int row = 0; row < model.rowCount(); ++row)
            out << model.data(model.index(row), Qt::AccessibleTextRole).toString() << "\n";
        if (png.isEmpty())
            return 0;
        if (!list.grab().save(png)) {
            QTextStream(stderr) << "calls-list: cannot write " << png << "\n";
            return 1;
        }
        out << "saved " << png << "\n";
        return 0;
    },
    Registration::Kind::draws);

} // namespace corvane::devtool
