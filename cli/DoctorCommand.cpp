#include "Command.h"
#include "DoctorChecks.h"
#include "Output.h"
#include "StopSignal.h"

#include "Support/Foundation/CorvanePaths.h"

namespace corvane::cli {

namespace {

int run(const QStringList& args) {
    for (const QString& arg : args)
        if (arg != QLatin1String("--json"))
            return Output::fail(QStringLiteral("doctor takes only --json; see corvane doctor --help."),
                                Status::usage);
    // A missing home is no error here: it only means nothing is set up yet.
    const QList<PrerequisiteCheck> checks = DoctorChecks::run(CorvanePaths::home());
    if (StopSignal::requested())
        return StopSignal::exitStatus();
    for (const PrerequisiteCheck& check : checks)
        Output::event(DoctorChecks::toJson(check), DoctorChecks::inWords(check));
    return Status::ok;
}

} // namespace

Command doctorCommand() {
    return {
        {QStringLiteral("doctor")},
        QStringLiteral("doctor [--json]"),
        QStringLiteral("check what processing calls needs"),
        QStringLiteral(
            "Checks each prerequisite of the current settings (with --json, one \"check\" line each): the\n"
            "transcription engine, ffmpeg and ffprobe, the model file in <home>/models, the summary\n"
            "service (claude or codex and their logins, API keys in the environment, the model,\n"
            "a server of your own) and config.json itself. Keys are never printed."),
        run};
}

} // namespace corvane::cli
