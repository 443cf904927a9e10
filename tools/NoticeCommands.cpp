#include "tools/DevCommands.h"

#include "AppModel/SystemNotifier.h"
#include "Platform/NotificationCenter.h"
#include "Support/App/AppPreferences.h"
#include "Support/Foundation/Clock.h"
#include "Support/Notices/NoticeEvent.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <QTimer>

#include <expected>

namespace corvane::devtool {

namespace {
std::optional<QString> optionalText(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// One event as a JSON object: {"event": "notesReady", "title": "Budget", "actionItems": 1, "duration": 45}.
std::expected<NoticeEvent, QString> eventFrom(const QByteArray& line) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (!document.isObject())
        return std::unexpected(QStringLiteral("not a JSON object: ") + error.errorString());
    const QJsonObject o = document.object();
    const QString name = o.value(QLatin1String("event")).toString();
    const QString text = o.value(QLatin1String("text")).toString();
    if (name == QLatin1String("notesReady")) {
        const QJsonValue duration = o.value(QLatin1String("duration"));
        return NoticeEvent::notesReady(
            o.value(QLatin1String("title")).toString(), o.value(QLatin1String("actionItems")).toInt(),
            duration.isDouble() ? std::optional(duration.toDouble()) : std::nullopt);
    }
    if (name == QLatin1String("notesFailed")) {
        Failure failure;
        failure.title = o.value(QLatin1String("failureTitle")).toString();
        return NoticeEvent::notesFailed(failure);
    }
    if (name == QLatin1String("recordingFailed"))
        return NoticeEvent::recordingFailed(text);
    if (name == QLatin1String("recordingStoppedAfterSilence"))
        return NoticeEvent::recordingStoppedAfterSilence(o.value(QLatin1String("minutes")).toInt());
    if (name == QLatin1String("recordingStoppedAtLimit"))
        return NoticeEvent::recordingStoppedAtLimit(o.value(QLatin1String("hours")).toInt());
    if (name == QLatin1String("recordingRecovered"))
        return NoticeEvent::recordingRecovered(text);
    if (name == QLatin1String("recordingNotFinalized"))
        return NoticeEvent::recordingNotFinalized(text);
    if (name == QLatin1String("processingCouldNotStart"))
        return NoticeEvent::processingCouldNotStart(optionalText(o, "reason"));
    if (name == QLatin1String("importFailed"))
        return NoticeEvent::importFailed(optionalText(o, "reason"));
    const std::pair<const char*, NoticeEvent> plain[] = {
        {"notEnoughSpace", NoticeEvent::notEnoughSpace()},
        {"audioSaved", NoticeEvent::audioSaved()},
        {"processingPaused", NoticeEvent::processingPaused()},
        {"finishingAudioCheck", NoticeEvent::finishingAudioCheck()},
        {"audioCheckStopping", NoticeEvent::audioCheckStopping()},
    };
    for (const auto& [key, event] : plain) {
        if (name == QLatin1String(key))
            return event;
    }
    return std::unexpected(QStringLiteral("unknown event: ") + name);
}

Registration noticeTextCommand(
    "notice-text", " read events as JSON lines on stdin and print each one's title, body and category",
    [](const QStringList& args) {
        if (!args.isEmpty()) {
            QTextStream(stderr) << "usage: corvane-devtool notice-text < events.jsonl\n";
            return 64;
        }
        QTextStream out(stdout), err(stderr);
        QTextStream in(stdin);
        int bad = 0;
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (line.isEmpty())
                continue;
            const auto event = eventFrom(line.toUtf8());
            if (!event) {
                err << event.error() << "\n";
                ++bad;
                continue;
            }
            out << event->titleKey() << "\t" << event->body() << "\t" << rawValue(event->category()) << "\n";
        }
        return bad ? 65 : 0;
    });

Registration notifyCommand(
    "notify",
    "EVENT-JSON [CALL-ID] [SECONDS]  post one event through the session's server; print each routed action",
    [](const QStringList& args) {
        if (args.isEmpty() || args.size() > 3) {
            QTextStream(stderr) << "usage: corvane-devtool notify EVENT-JSON [CALL-ID] [SECONDS]\n";
            return 64;
        }
        const auto event = eventFrom(args[0].toUtf8());
        if (!event) {
            QTextStream(stderr) << event.error() << "\n";
            return 65;
        }
        const std::optional<QString> callID = args.size() > 1 ? std::optional(args[1]) : std::nullopt;
        const double seconds = args.size() > 2 ? args[2].toDouble() : 30;
        const auto center = NotificationCenter::session();
        AppPreferences preferences(PreferenceStore::memory());
        SystemNotifier notifier(*center, Clock::system(), preferences, {});
        QTextStream out(stdout);
        const auto print = [&out](const char* what) {
            return [&out, what](const QString& id) { out << what << " " << id << "\n" << Qt::flush; };
        };
        Notifier::Handlers handlers;
        handlers.onOpenCall = print("open call");
        handlers.onCopySummary = print("copy summary");
        handlers.onRetryCall = print("retry");
        handlers.onOpenStatus = [&out] { out << "open status\n" << Qt::flush; };
        notifier.setHandlers(std::move(handlers));
        notifier.post(*event, callID, std::nullopt, std::nullopt);
        QTimer::singleShot(int(std::max(seconds, 1.0) * 1000), qApp, &QCoreApplication::quit);
        return QCoreApplication::exec();
    });
} // namespace

} // namespace corvane::devtool
