#include "Command.h"

namespace corvane::cli {

const QList<Command>& commands() {
    static const QList<Command> table{initCommand(),    configValidateCommand(), processCommand(),
                                      recoverCommand(), doctorCommand(),         summaryModelsCommand()};
    return table;
}

} // namespace corvane::cli
