#include "Platform/BuildIdentity.h"
#include "Platform/Simulated/SimAudioScript.h"
#include "Support/Foundation/ManualClock.h"
#include "tools/DevCommands.h"

#include <QTextStream>

namespace corvane::devtool {
namespace {

Registration buildIdentityCommand(
    "build-identity",
    "[EXECUTABLE]  the identity under which the system-audio proof is kept (default: this tool)",
    [](const QStringList& args) {
        if (args.size() > 1) {
            QTextStream(stderr) << "usage: corvane-devtool build-identity [EXECUTABLE]\n";
            return 64;
        }
        const auto identity = args.isEmpty() ? BuildIdentity::current() : BuildIdentity::of(args[0]);
        if (!identity) {
            QTextStream(stderr) << "the executable cannot be read\n";
            return 66;
        }
        QTextStream(stdout) << *identity << "\n";
        return 0;
    });

Registration audioScriptCommand(
    "audio-script",
    "FILE  check a simulated audio script (CORVANE_TEST_AUDIO_SCRIPT) and list its steps in order",
    [](const QStringList& args) {
        if (args.size() != 1) {
            QTextStream(stderr) << "usage: corvane-devtool audio-script FILE\n";
            return 64;
        }
        SimAudioSystem audio;
        ManualClock clock;
        auto script = SimAudioScript::loadFile(args[0], audio, clock, clock);
        if (!script) {
            QTextStream(stderr) << script.error() << "\n";
            return 65;
        }
        QTextStream out(stdout);
        for (const auto& step : (*script)->steps())
            out << step.at << " " << step.action << "\n";
        return 0;
    });

} // namespace
} // namespace corvane::devtool
