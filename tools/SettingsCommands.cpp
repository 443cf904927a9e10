#include "tools/DevCommands.h"

#include "Platform/DesktopApps.h"
#include "Support/Config/SummaryKeys.h"
#include "Support/Config/SummaryServices.h"
#include "Support/Foundation/L10n.h"
#include "Support/QA/QAMode.h"
#include "Support/Setup/Prerequisites.h"
#include "Support/Setup/SetupService.h"
#include "UI/ViewModels/Settings/SettingsState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <QThread>

namespace corvane::devtool {

namespace {
// Runs the event loop until the condition holds (the tool's runs and config writes complete there).
bool waitFor(const std::function<bool()>& condition, int limitMs = 60000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

QString optionalText(const std::optional<QString>& text) {
    return text ? QStringLiteral("\"") + *text + QStringLiteral("\"") : QStringLiteral("-");
}

void printSettings(const SettingsState& settings) {
    QTextStream out(stdout);
    out << "ownerName=" << settings.ownerName() << "\n"
        << "vocabulary=" << settings.vocabulary() << "\n"
        << "language=" << settings.language() << "\n"
        << "transcription=" << settings.transcriptionBackend() << " model=" << settings.transcriptionModel()
        << " server=" << settings.serverURL() << "\n"
        << "models=" << settings.models().join(QStringLiteral(", ")) << "\n"
        << "summaryService=" << rawValue(settings.currentSummaryService())
        << " backend=" << settings.summaryBackend() << " address=" << settings.summaryServerURL()
        << " model=" << settings.summaryModel() << "\n"
        << "summaryKeyVariable=" << optionalText(settings.summaryKeyVariable())
        << " hasSummaryKey=" << (settings.hasSummaryKey() ? "true" : "false") << "\n"
        << "promptTimeout=" << settings.promptTimeout() << "\n";
    for (const auto& app : settings.watchedApps())
        out << "watched=" << app.name << " " << app.bundlePrefix << (app.enabled ? " enabled" : " disabled")
            << (app.autoRecord ? " autoRecord" : "") << "\n";
    out << "storage=" << settings.storageSize() << "\n"
        << "error=" << optionalText(settings.error()) << "\n";
}

int settingsCommand(const QStringList& args) {
    QTextStream err(stderr);
    SettingsState settings;
    if (args.size() == 2 && args[0] == QLatin1String("service")) {
        const auto service = fromRaw<SummaryService>(args[1]);
        if (!service) {
            err << "unknown service " << args[1] << "\n";
            return 64;
        }
        settings.setSummaryService(*service);
    } else if (args.size() == 2 && args[0] == QLatin1String("owner")) {
        settings.setDraft(SettingsState::Draft::ownerName, args[1]);
        settings.commit(SettingsState::Draft::ownerName);
    } else if (args.size() == 2 && args[0] == QLatin1String("timeout")) {
        settings.setPromptTimeout(args[1].toDouble());
    } else if (!args.isEmpty()) {
        err << "usage: corvane-devtool settings [service NAME | owner NAME | timeout SECONDS]\n";
        return 64;
    }
    settings.measureStorage();
    waitFor([&] {
        return settings.writesInFlight() == 0 && !settings.loadingSummaryModels() &&
               settings.storageSize() != L10n::text("Calculating…");
    });
    printSettings(settings);
    if (!settings.summaryModels().isEmpty() || settings.summaryModelsProblem())
        QTextStream(stdout) << "summaryModels=" << settings.summaryModels().join(QStringLiteral(", "))
                            << " problem=" << optionalText(settings.summaryModelsProblem()) << "\n";
    return settings.error() ? 1 : 0;
}

int setupCheckCommand(const QStringList&) {
    auto& service = SetupService::shared();
    bool done = false;
    service.refresh(true, [&] { done = true; });
    waitFor([&] { return done; });
    QTextStream out(stdout);
    for (const auto& row :
         Prerequisites::rows(service.checks(), service.downloading(), service.paused(), service.failure())) {
        out << (row.ok ? "ok   " : "MISS ") << row.title;
        if (row.detail)
            out << " — " << *row.detail;
        if (row.action)
            out << " [" << row.action->label() << (row.action->payload.isEmpty() ? "" : ": ")
                << row.action->payload << "]";
        out << "\n";
    }
    if (service.failure())
        out << "failure=" << service.failure()->message << "\n";
    return service.prerequisitesAreMissing() || service.failure() ? 1 : 0;
}

Registration settingsRegistration("settings",
                                  "[service NAME | owner NAME | timeout SECONDS]  the settings model: "
                                  "load, optionally change one setting, print",
                                  settingsCommand);
Registration setupCheckRegistration("setup-check", "run the tool's checks and print the setup rows",
                                    setupCheckCommand);

int keysUsage() {
    QTextStream(stderr)
        << "usage: corvane-devtool keys set VARIABLE   (the key is read from standard input)\n"
           "       corvane-devtool keys get VARIABLE [--reveal]\n"
           "       corvane-devtool keys remove VARIABLE\n"
           "       corvane-devtool keys list\n";
    return 64;
}

int keys(const QStringList& args) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.value(0) == QLatin1String("list") && args.size() == 1) {
        out << (QAMode::isActive() ? "store=memory\n" : "store=keyring\n");
        for (const auto& variable : SummaryServices::everyKeyVariable())
            out << variable << "=" << (SummaryKeys::key(variable) ? "stored" : "none") << "\n";
        return 0;
    }
    if (args.size() < 2)
        return keysUsage();
    const QString& command = args[0];
    const QString& variable = args[1];
    if (command == QLatin1String("set") && args.size() == 2) {
        // Standard input, so the key never shows in the process list or the shell history.
        QFile input;
        if (!input.open(stdin, QIODevice::ReadOnly))
            return 1;
        auto saved = SummaryKeys::save(QString::fromUtf8(input.readAll()), variable);
        if (!saved) {
            err << saved.error() << "\n";
            return 1;
        }
        out << variable << "=stored\n";
        return 0;
    }
    if (command == QLatin1String("get") && args.size() <= 3) {
        const bool reveal = args.value(2) == QLatin1String("--reveal");
        if (args.size() == 3 && !reveal)
            return keysUsage();
        const auto key = SummaryKeys::key(variable);
        if (!key) {
            out << variable << "=none\n";
            return 1;
        }
        out << variable << "=" << (reveal ? *key : QStringLiteral("stored")) << "\n";
        return 0;
    }
    if (command == QLatin1String("remove") && args.size() == 2) {
        auto removed = SummaryKeys::remove(variable);
        if (!removed) {
            err << removed.error() << "\n";
            return 1;
        }
        out << variable << "=none\n";
        return 0;
    }
    return keysUsage();
}

Registration keysCommand("keys", "set|get|remove|list  the summary API keys (in memory in QA mode)", keys);

Registration servicesCommand(
    "summary-services", "[BACKEND BASEURL]  the summary services, or the one a stored pair maps to",
    [](const QStringList& args) {
        QTextStream out(stdout);
        if (args.size() == 2) {
            out << rawValue(SummaryServices::current(args[0], args[1])) << "\n";
            return 0;
        }
        if (!args.isEmpty()) {
            QTextStream(stderr) << "usage: corvane-devtool summary-services [BACKEND BASEURL]\n";
            return 64;
        }
        for (SummaryService service : SummaryServices::allCases()) {
            out << rawValue(service) << "\t" << L10n::text(SummaryServices::title(service)) << "\t"
                << SummaryServices::backend(service) << "\t"
                << SummaryServices::defaultBaseURL(service).value_or(QStringLiteral("-")) << "\t"
                << SummaryServices::keyVariable(service).value_or(QStringLiteral("-")) << "\n";
        }
        return 0;
    });

Registration desktopAppsCommand("desktop-apps",
                                "the applications that Add App… offers: name, identifier, file",
                                [](const QStringList&) {
                                    QTextStream out(stdout);
                                    for (const auto& app : DesktopApps::system()->installed())
                                        out << app.name << "\t" << app.identifier << "\t" << app.desktopFile
                                            << "\n";
                                    return 0;
                                });
} // namespace

} // namespace corvane::devtool
