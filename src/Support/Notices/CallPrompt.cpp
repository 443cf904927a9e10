#include "Support/Notices/CallPrompt.h"

#include "Support/Foundation/L10n.h"
#include "Support/Foundation/Log.h"

#include <QPointer>

namespace corvane {

QString PromptDecision::describe() const {
    if (kind == Kind::decline)
        return QStringLiteral("decline");
    return always ? QStringLiteral("record always") : QStringLiteral("record");
}

CallPrompt::CallPrompt(Host host, QObject* parent) : QObject(parent), host_(std::move(host)) {}

std::function<void(PromptDecision)> CallPrompt::handlerFor(const WatchedApp& app) {
    return [self = QPointer<CallPrompt>(this), app](PromptDecision decision) {
        if (self)
            self->decide(app, decision);
    };
}

void CallPrompt::decide(const WatchedApp& app, PromptDecision decision) {
    if (host_.withdrawCallDetected)
        host_.withdrawCallDetected(app.bundlePrefix);
    Log::info("prompt for " + Log::value(app.name) + ": " + decision.describe());
    if (decision.kind == PromptDecision::Kind::decline)
        return;
    // A decision after the call ended, or while something records, only leaves its log line.
    if (!host_.isInCall(app) || host_.isRecording())
        return;
    if (decision.always && host_.gateIsOpen())
        setAutoRecord(true, app);
    host_.startRecording(app);
}

void CallPrompt::setAutoRecord(bool autoRecord, const WatchedApp& app) {
    const QList<WatchedApp> current = host_.watchedApps();
    QPointer<CallPrompt> self(this);
    CorvaneConfig::setAutoRecord(autoRecord, app.bundlePrefix, current, host_.configPath, host_.validate,
                                 [self](const CorvaneConfig::Result& result) {
                                     // A success is noticed by the configuration watcher.
                                     if (self && !result && self->host_.reloadConfig)
                                         self->host_.reloadConfig();
                                 });
    QList<WatchedApp> marked = current;
    for (WatchedApp& entry : marked) {
        if (entry.bundlePrefix == app.bundlePrefix)
            entry.autoRecord = autoRecord;
    }
    host_.publishWatchedApps(marked);
}

QString CallPrompt::announcement(const QString& appName, HotKey::Shortcut shortcut, bool mirrorDelivered,
                                 const std::function<QString(const QString&)>& localize) {
    const auto fill = [&](QString format, const QStringList& values) {
        // Left to right, so that a name holding "%@" is never filled in itself.
        qsizetype from = 0;
        for (const QString& value : values) {
            const qsizetype at = format.indexOf(QStringLiteral("%@"), from);
            if (at < 0)
                break;
            format.replace(at, 2, value);
            from = at + value.size();
        }
        return format;
    };
    if (shortcut != HotKey::Shortcut::off)
        return fill(localize(QStringLiteral("Call detected in %@. Press %@ to answer with the keyboard.")),
                    {appName, HotKey::spelled(shortcut, localize)});
    if (mirrorDelivered)
        return fill(localize(QStringLiteral("Call detected in %@. Open Notification Center to answer.")),
                    {appName});
    return fill(localize(QStringLiteral("Call detected in %@. Open Corvane in the menu bar to take notes.")),
                {appName});
}

} // namespace corvane
