#include "tools/DevCommands.h"

#include "Support/App/AppPreferences.h"
#include "Support/Config/ConfigWriteStatus.h"
#include "Support/Foundation/CorvanePaths.h"
#include "Support/QA/QAHooks.h"
#include "UI/Settings/SettingsView.h"
#include "UI/ViewModels/Settings/ModelSearch.h"

#include <QTextStream>

namespace corvane::devtool {

namespace {
int settingsUsage() {
    QTextStream(stderr) << "usage: corvane-devtool settings-window [--tab N] [--png OUT]\n";
    return 64;
}
} // namespace

Registration settingsWindowCommand(
    "settings-window",
    "[--tab N] [--png OUT]  the settings window over CORVANE_HOME (offscreen with QT_QPA_PLATFORM=offscreen)",
    [](const QStringList& args) {
        int tab = 0;
        QString png;
        for (int i = 0; i < args.size(); i += 2) {
            if (i + 1 >= args.size())
                return settingsUsage();
            if (args[i] == "--tab") {
                const auto number = QAHooks::number(args[i + 1]);
                if (!number || *number < 0 || *number > 4 || *number != int(*number))
                    return settingsUsage();
                tab = int(*number);
            } else if (args[i] == "--png") {
                png = args[i + 1];
            } else {
                return settingsUsage();
            }
        }
        AppPreferences preferences(PreferenceStore::memory());
        SettingsView::Services services;
        services.preferences = &preferences;
        services.writes = &ConfigWriteStatus::shared();
        services.home = CorvanePaths::home();
        services.configPath = CorvanePaths::configFile();
        SettingsView view(std::move(services));
        view.openOnTab(tab);
        view.show();
        // Past the storage measurement and the first layout.
        return showOrSave(view, png, QStringLiteral("settings-window"));
    },
    Registration::Kind::draws);

Registration modelSearchCommand(
    "model-search", "QUERY < models.txt  the model identifiers matching the query, in display order",
    [](const QStringList& args) {
        if (args.size() != 1) {
            QTextStream(stderr) << "usage: corvane-devtool model-search QUERY < models.txt\n";
            return 64;
        }
        QTextStream in(stdin);
        QStringList models;
        while (!in.atEnd())
            if (const QString line = in.readLine().trimmed(); !line.isEmpty())
                models << line;
        QTextStream out(stdout);
        for (const QString& model : ModelSearch::models(models, args[0])) {
            const auto provider = ModelSearch::provider(model);
            out << model << "\t" << ModelSearch::modelName(model) << "\t" << provider.value_or(QString())
                << "\n";
        }
        return 0;
    });

} // namespace corvane::devtool
