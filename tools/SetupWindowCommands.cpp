#include "tools/DevCommands.h"

#include "Audio/LevelMonitor.h"
#include "Platform/Simulated/SimAutostartEntry.h"
#include "Support/App/AppPreferences.h"
#include "Support/Desktop/LoginItem.h"
#include "Support/Foundation/CorvanePaths.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/TimerScheduler.h"
#include "Support/QA/QAHooks.h"
#include "UI/Setup/LoginItemRow.h"
#include "UI/Setup/PrerequisiteRows.h"
#include "UI/Setup/SetupDemo.h"
#include "UI/Setup/SetupWindow.h"
#include "UI/ViewModels/Setup/LoginItemRowModel.h"
#include "UI/ViewModels/Setup/PrerequisiteRowsModel.h"
#include "UI/ViewModels/Setup/SetupState.h"
#include "UI/ViewModels/Setup/SetupWindowController.h"

#include <QTextStream>

namespace corvane::devtool {

namespace {
const QString sampleApps = QStringLiteral("Zoom, Slack and Microsoft Teams");

// The primary button of each page in each state that changes it.
void printTables(QTextStream& out) {
    out << "titles (apps: " << sampleApps << ")\n";
    for (int page = 0; page < SetupState::pageCount; ++page)
        out << "  " << page << "\t" << SetupState::title(page, sampleApps) << "\n";

    out << "microphone labels\n";
    TimerScheduler& timers = TimerScheduler::main();
    for (const auto microphone : {MicrophoneAuthorization::authorized, MicrophoneAuthorization::denied,
                                  MicrophoneAuthorization::notDetermined}) {
        SetupState state(1, microphone, NotificationRowStatus::checking, timers,
                         [microphone] { return microphone; });
        static const char* const names[] = {"authorized", "denied", "notDetermined"};
        out << "  " << names[int(microphone)] << "\t" << L10n::text(state.microphoneLabel())
            << "\tpage 1: " << L10n::text(state.primaryLabel(false)) << "\n";
    }

    out << "primary button on page 2 (call audio not verified / verified)\n";
    const std::pair<const char*, AudioCheckPhase> phases[] = {
        {"idle", AudioCheckPhase::idle()},
        {"running", AudioCheckPhase::running()},
        {"heard the call", AudioCheckPhase::finished(AudioCheckOutcome::completed({true, true}))},
        {"call silent", AudioCheckPhase::finished(AudioCheckOutcome::completed({std::nullopt, false}))},
        {"failed", AudioCheckPhase::finished(AudioCheckOutcome::failed(QStringLiteral("no sound server")))},
        {"timed out", AudioCheckPhase::finished(AudioCheckOutcome::timedOut())},
        {"cancelled by a call", AudioCheckPhase::finished(AudioCheckOutcome::cancelledByCall())},
        {"interrupted", AudioCheckPhase::finished(AudioCheckOutcome::interrupted())},
    };
    for (const auto& [name, phase] : phases) {
        const auto authorized = [] { return MicrophoneAuthorization::authorized; };
        SetupState state(2, MicrophoneAuthorization::authorized, NotificationRowStatus::checking, timers,
                         authorized);
        state.setCallAudioCheck(phase);
        out << "  " << name << "\t" << L10n::text(state.primaryLabel(false)) << "\t"
            << L10n::text(state.primaryLabel(true)) << "\n";
    }
    SetupState last(3, MicrophoneAuthorization::authorized, NotificationRowStatus::checking, timers,
                    [] { return MicrophoneAuthorization::authorized; });
    out << "primary button on page 3\t" << L10n::text(last.primaryLabel(false)) << "\n";
}

int setupWindowUsage() {
    QTextStream(stderr) << "usage: corvane-devtool setup-window [--page N] [--png OUT]\n";
    return 64;
}

PrerequisiteCheck sampleCheck(const char* name, bool ok) {
    PrerequisiteCheck check;
    check.name = QString::fromLatin1(name);
    check.ok = ok;
    return check;
}
} // namespace

Registration setupStateCommand("setup-state",
                               " the setup window's titles and button labels, per page and state",
                               [](const QStringList& args) {
                                   if (!args.isEmpty()) {
                                       QTextStream(stderr) << "usage: corvane-devtool setup-state\n";
                                       return 64;
                                   }
                                   QTextStream out(stdout);
                                   printTables(out);
                                   return 0;
                               });

Registration setupWindowCommand(
    "setup-window",
    "[--page N] [--png OUT]  the setup window on page N (1-4) over simulated services (offscreen with "
    "QT_QPA_PLATFORM=offscreen)",
    [](const QStringList& args) {
        int page = 0;
        QString png;
        for (int i = 0; i < args.size(); i += 2) {
            if (i + 1 >= args.size())
                return setupWindowUsage();
            if (args[i] == "--page") {
                const auto number = QAHooks::number(args[i + 1]);
                if (!number || *number < 1 || *number > 4 || *number != int(*number))
                    return setupWindowUsage();
                page = int(*number) - 1;
            } else if (args[i] == "--png") {
                png = args[i + 1];
            } else {
                return setupWindowUsage();
            }
        }
        AppPreferences preferences(PreferenceStore::memory());
        // A machine that has the engine and still needs its model.
        QList<PrerequisiteCheck> checks{sampleCheck("whisper-cli", true), sampleCheck("ffmpeg", true),
                                        sampleCheck("ggml-large-v3-turbo.bin", false)};
        checks.last().totalBytes = 1.6e9;

        SetupWindowController::Services s;
        s.timers = &TimerScheduler::main();
        s.liveMicrophone = [] { return MicrophoneAuthorization::authorized; };
        s.readNotificationServer = [](std::function<void(bool)> answer) { answer(true); };
        s.callActive = [] { return false; };
        s.callAudioVerified = [] { return false; };
        s.assistiveNavigation = [] { return false; };
        s.checks = [checks] { return checks; };
        s.prerequisitesAreMissing = [] { return true; };
        s.appNames = [] { return sampleApps; };
        SetupWindowController controller(std::move(s), page, std::nullopt, std::nullopt);

        SimAutostartEntry autostart;
        LoginItem item(autostart, true);
        LoginItemRowModel loginModel(item, [] { return false; });
        PrerequisiteRowsModel::Services rows;
        rows.read = [checks] {
            PrerequisiteRowsModel::Snapshot snapshot;
            snapshot.checks = checks;
            return snapshot;
        };
        PrerequisiteRowsModel rowsModel(std::move(rows));

        auto monitor = std::make_shared<LevelMonitor>([] { return std::optional<CaptureSample>(); });
        SetupWindow::Parts parts;
        parts.meter = {monitor, &preferences, nullptr, nullptr};
        parts.preferences = &preferences;
        parts.home = CorvanePaths::home();
        parts.makeDemo = [] { return new SetupDemo({}); };
        parts.loginItemRow = new LoginItemRow(loginModel);
        parts.prerequisiteRows = new PrerequisiteRows(rowsModel);
        SetupWindow window(controller, std::move(parts));
        window.resize(560, 600);
        window.show();
        controller.shown();
        return showOrSave(window, png, QStringLiteral("setup-window"));
    },
    Registration::Kind::draws);

} // namespace corvane::devtool
