#include "tools/DevCommands.h"

#include "Pipeline/RecoveryEvent.h"
#include "Pipeline/RecoverySweep.h"
#include "Support/Setup/Failure.h"

#include <QTextStream>

namespace corvane::devtool {

namespace {
QString actionText(const std::optional<Failure::Action>& action) {
    if (!action)
        return QStringLiteral("none");
    QString text = rawValue(action->kind) + QStringLiteral(" (") + action->title() + QLatin1Char(')');
    if (!action->installCommand.isEmpty())
        text += QStringLiteral(": ") + action->installCommand;
    return text;
}

QString severityText(Failure::Severity severity) {
    switch (severity) {
    case Failure::Severity::failed:
        return QStringLiteral("failed");
    case Failure::Severity::waiting:
        return QStringLiteral("waiting");
    case Failure::Severity::notFinished:
        return QStringLiteral("notFinished");
    }
    return {};
}

Registration classifyCommand(
    "classify-error", "[--claude-login-missing] TEXT  the failure the application makes of a tool's error",
    [](const QStringList& args) {
        QStringList rest = args;
        const bool loginMissing = rest.removeAll(QStringLiteral("--claude-login-missing")) > 0;
        if (rest.size() > 1) {
            QTextStream(stderr) << "usage: corvane-devtool classify-error [--claude-login-missing] TEXT\n";
            return 64;
        }
        const Failure failure =
            Failure::from(rest.isEmpty() ? std::nullopt : std::optional(rest.front()), loginMissing);
        QTextStream out(stdout);
        out << "kind=" << rawValue(failure.kind) << "\n"
            << "severity=" << severityText(failure.severity) << "\n"
            << "title=" << failure.title << "\n"
            << "explanation=" << failure.explanation << "\n"
            << "primary=" << actionText(failure.primary) << "\n"
            << "secondary=" << actionText(failure.secondary) << "\n";
        return 0;
    });

Registration recoveryNoticeCommand(
    "recovery-notice", " read recover --json lines on standard input; print the Recording Recovered notice",
    [](const QStringList& args) {
        if (!args.isEmpty()) {
            QTextStream(stderr) << "usage: corvane-devtool recovery-notice < lines\n";
            return 64;
        }
        QTextStream in(stdin);
        RecoverySweep sweep;
        int events = 0;
        while (!in.atEnd()) {
            if (const auto event = RecoveryEvent::parse(in.readLine())) {
                ++events;
                sweep.record(*event);
            }
        }
        QTextStream out(stdout);
        out << "events=" << events << "\n";
        const auto notice = sweep.notice();
        if (!notice) {
            out << "notice=none\n";
            return 1;
        }
        out << "text=" << notice->text << "\n"
            << "callID=" << notice->callID.value_or(QStringLiteral("none")) << "\n"
            << "eventID=" << notice->eventID << "\n";
        return 0;
    });
} // namespace

} // namespace corvane::devtool
