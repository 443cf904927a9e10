#include "tools/DevCommands.h"

#include "Support/QA/QAVariables.h"

#include <QProcessEnvironment>
#include <QTextStream>

namespace corvane::devtool {

namespace {
Registration
    qaVariablesCommand("qa-variables",
                       "list every CORVANE_TEST_* variable, its group and how this environment reads it",
                       [](const QStringList& args) {
                           if (!args.isEmpty())
                               return usageError(QStringLiteral("qa-variables"));
                           QTextStream out(stdout);
                           const auto environment = QProcessEnvironment::systemEnvironment();
                           for (const auto& variable : QAVariables::all())
                               out << variable.name << "\t" << QAVariables::groupName(variable.group) << "\t"
                                   << QAVariables::reading(variable, environment) << "\n";
                           return 0;
                       });
} // namespace

} // namespace corvane::devtool
