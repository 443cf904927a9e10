#include "Command.h"

namespace corvane::cli {

const QList<Command>& commands() {
    static const QList<Command> table{initCommand(),    configValidateCommand(), recoverCommand(),
                                      importCommand(),  doctorCommand(),         summaryModelsCommand(),
                                      processCommand(), setupCommand()};
    return table;
}

} // namespace corvane::cli
