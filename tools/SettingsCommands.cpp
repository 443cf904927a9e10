#include "tools/DevCommands.h"

#include "Platform/DesktopApps.h"
#include "Support/L10n.h"
#include "Support/QAMode.h"
#include "Support/SummaryKeys.h"
#include "Support/SummaryServices.h"

#include <QFile>
#include <QTextStream>

namespace corvane::devtool {

namespace {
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
