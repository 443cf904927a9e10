// The call detail over one call folder, offscreen, to look at a state without a running application.
#include "DevCommands.h"

#include "AppModel.h"
#include "AppModelServices.h"
#include "Platform/Simulated/SimAudioSystem.h"
#include "Store/CallStore.h"
#include "Support/App/AppPreferences.h"
#include "Support/QA/QAHooks.h"
#include "UI/Design/TextScaleRoot.h"
#include "UI/Detail/CallDetailView.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace corvane::devtool {
namespace {

int usage() {
    QTextStream(stderr) << "usage: corvane-devtool call-detail FOLDER [--tab summary|transcript] "
                           "[--width 700|1100] [--scale 1|1.25|1.5|2] [--png OUT]\n";
    return 64;
}

// The folder's files (not its subfolders) under <home>/calls/<name>.
bool copyCall(const QString& from, const QString& home, QString& id) {
    const QFileInfo folder(from);
    if (!folder.isDir())
        return false;
    id = folder.fileName();
    const QString into = home + QStringLiteral("/calls/") + id;
    if (!QDir().mkpath(into))
        return false;
    QDirIterator files(from, QDir::Files | QDir::Hidden);
    while (files.hasNext()) {
        const QString path = files.next();
        if (!QFile::copy(path, into + QLatin1Char('/') + QFileInfo(path).fileName()))
            return false;
    }
    return true;
}

Registration callDetailCommand(
    "call-detail",
    "FOLDER [--tab T] [--width W] [--scale N] [--png OUT]  the call detail of a call folder, offscreen",
    [](const QStringList& args) {
        if (args.isEmpty() || args.size() % 2 == 0)
            return usage();
        DetailTab tab = DetailTab::summary;
        int width = 1100;
        TextScale scale = TextScale::standard;
        QString png;
        for (int i = 1; i + 1 < args.size(); i += 2) {
            const QString& value = args[i + 1];
            if (args[i] == "--tab") {
                if (value == "summary")
                    tab = DetailTab::summary;
                else if (value == "transcript")
                    tab = DetailTab::transcript;
                else
                    return usage();
            } else if (args[i] == "--width") {
                const auto number = QAHooks::number(value);
                if (!number || *number < 320 || *number > 4000)
                    return usage();
                width = int(*number);
            } else if (args[i] == "--scale") {
                const auto number = QAHooks::number(value);
                const auto chosen = number ? TextScale::fromRaw(*number) : std::nullopt;
                if (!chosen)
                    return usage();
                scale = *chosen;
            } else if (args[i] == "--png") {
                png = value;
            } else {
                return usage();
            }
        }
        // A home of its own holds a copy, so nothing of the folder is ever written.
        QTemporaryDir home;
        QString id;
        if (!home.isValid() || !copyCall(args[0], home.path(), id)) {
            QTextStream(stderr) << "call-detail: cannot read the call folder " << args[0] << "\n";
            return 66;
        }
        qputenv("CORVANE_HOME", home.path().toLocal8Bit());
        SimAudioSystem audio;
        AppPreferences preferences(PreferenceStore::memory());
        preferences.setTextScale(scale.factor());
        AppModel::Services services;
        services.audio = &audio;
        services.preferences = &preferences;
        AppModel model(std::move(services));
        model.store().reload();
        model.store().settle();
        if (model.store().calls().isEmpty()) {
            QTextStream(stderr) << "call-detail: " << args[0] << " is not a call folder this version reads\n";
            return 65;
        }
        id = model.store().calls().first().id();

        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* toolbar = new QToolBar(&window);
        layout->addWidget(toolbar);
        CallDetailController::Host host;
        host.model = &model;
        CallDetailView::Services viewServices;
        viewServices.preferences = &preferences;
        viewServices.toolbar = toolbar;
        auto* detail = new CallDetailView(std::make_unique<CallDetailController>(std::move(host), id, tab),
                                          viewServices, &window);
        layout->addWidget(detail, 1);
        textScaleRoot(&window, preferences);
        window.resize(width, 700);
        window.show();
        if (png.isEmpty())
            return QApplication::exec();
        QEventLoop settle;
        QTimer::singleShot(300, &settle, &QEventLoop::quit);
        settle.exec();
        if (!window.grab().save(png)) {
            QTextStream(stderr) << "call-detail: cannot write " << png << "\n";
            return 1;
        }
        QTextStream(stdout) << "saved " << png << "\n";
        return 0;
    },
    Registration::Kind::draws);

} // namespace
} // namespace corvane::devtool
