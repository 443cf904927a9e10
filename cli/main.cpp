// corvane: the command line tool that the application hands call folders and settings to.
#include "Command.h"
#include "Output.h"
#include "StopSignal.h"

#include "Platform/SystemLog.h"
#include "Support/Foundation/Log.h"

#include <QCoreApplication>

using namespace corvane::cli;

namespace {

QString overview() {
    QString text = QStringLiteral("usage: corvane <command> [arguments]\n\ncommands:\n");
    for (const Command& command : commands())
        text += QStringLiteral("  %1\n      %2\n").arg(command.usage, command.summary);
    text +=
        QStringLiteral("\nThe home is CORVANE_HOME, else ~/Corvane. corvane <command> --help tells more.");
    return text;
}

bool asksForHelp(const QStringList& args) {
    return args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"));
}

// The command whose words begin the arguments; the longest match wins.
const Command* find(const QStringList& args) {
    const Command* found = nullptr;
    for (const Command& command : commands()) {
        if (args.mid(0, command.words.size()) == command.words &&
            (!found || command.words.size() > found->words.size()))
            found = &command;
    }
    return found;
}

} // namespace

int main(int argc, char** argv) {
    corvane::Log::setSystemSink(&corvane::SystemLog::write);
    QCoreApplication app(argc, argv);
    StopSignal::install();
    QStringList args = app.arguments().mid(1);

    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h") ||
        args.first() == QLatin1String("help")) {
        if (args.size() > 1 && args.first() == QLatin1String("help"))
            args = args.mid(1) << QStringLiteral("--help");
        else {
            Output::text(overview());
            return args.isEmpty() ? Status::usage : Status::ok;
        }
    }
    const Command* command = find(args);
    if (!command)
        return Output::fail(QStringLiteral("\"%1\" is not a corvane command; corvane --help lists them.")
                                .arg(args.mid(0, 2).join(QLatin1Char(' '))),
                            Status::usage);
    const QStringList rest = args.mid(command->words.size());
    Output::setJson(rest.contains(QStringLiteral("--json")));
    if (asksForHelp(rest)) {
        Output::text(QStringLiteral("usage: corvane %1\n\n%2").arg(command->usage, command->help));
        return Status::ok;
    }
    return command->run(rest);
}
