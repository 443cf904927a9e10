#include "tools/DevCommands.h"

#include "Platform/ScreenReaderStatus.h"
#include "Support/App/AppPreferences.h"
#include "UI/Design/SharedViewsGallery.h"
#include "UI/Design/TextScaleRoot.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

namespace corvane::devtool {

namespace {} // namespace

Registration viewsCommand(
    "views", "[--seconds S] [--png DIR]  the shared views in their fixture states, in one window",
    [](const QStringList& args) {
        double seconds = 30;
        QString folder;
        for (int i = 0; i < args.size(); i += 2) {
            if (i + 1 >= args.size())
                return usageError("views [--seconds S] [--png DIR]");
            if (args[i] == "--seconds") {
                const auto number = showingSeconds(args[i + 1]);
                if (!number)
                    return usageError("views [--seconds S] [--png DIR]");
                seconds = *number;
            } else if (args[i] == "--png") {
                folder = args[i + 1];
            } else {
                return usageError("views [--seconds S] [--png DIR]");
            }
        }
        AppPreferences preferences(PreferenceStore::memory());
        const auto screenReader = ScreenReaderStatus::session();
        const auto print = [](const QString& line) {
            QTextStream out(stdout);
            out << line << "\n";
            out.flush();
        };
        SharedViewsGallery gallery(
            {Clock::system(), TimerScheduler::main(), preferences, screenReader.get(), print});
        textScaleRoot(&gallery, preferences);
        gallery.show();
        if (!folder.isEmpty()) {
            if (!QDir().mkpath(folder)) {
                QTextStream(stderr) << "views: cannot make " << folder << "\n";
                return 1;
            }
            // Past the arrival of the notice.
            QEventLoop settle;
            QTimer::singleShot(600, &settle, &QEventLoop::quit);
            settle.exec();
            for (const auto& [name, view] : gallery.views()) {
                const QString path = QDir(folder).filePath(name + ".png");
                if (!view->grab().save(path)) {
                    QTextStream(stderr) << "views: cannot write " << path << "\n";
                    return 1;
                }
            }
            gallery.grab().save(QDir(folder).filePath("gallery.png"));
            print(QStringLiteral("saved %1 pictures in %2").arg(gallery.views().size()).arg(folder));
        }
        print(QStringLiteral("showing the shared views for %1 s").arg(seconds));
        QTimer::singleShot(static_cast<int>(seconds * 1000), qApp, &QApplication::quit);
        return QApplication::exec();
    },
    Registration::Kind::draws);

} // namespace corvane::devtool
