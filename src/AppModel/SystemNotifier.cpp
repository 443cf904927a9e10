#include "AppModel/SystemNotifier.h"

#include "Platform/NotificationCenter.h"
#include "Support/App/AppPreferences.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/Log.h"

#include <QCryptographicHash>
#include <QPointer>

namespace corvane {

namespace {
const QString defaultAction = QStringLiteral("default");
const QString copySummary = QStringLiteral("corvane.copy.summary");
const QString retry = QStringLiteral("corvane.retry");
const QString takeNotes = QStringLiteral("corvane.take.notes");
const QString notNow = QStringLiteral("corvane.not.now");

// The click, plus the category's buttons.
QList<NotificationAction> actionsOf(Notifier::Category category) {
    QList<NotificationAction> actions{{defaultAction, QString()}};
    switch (category) {
    case Notifier::Category::ready:
        actions.append({copySummary, L10n::text("Copy Summary")});
        break;
    case Notifier::Category::failure:
        actions.append({retry, L10n::text("Try Again")});
        break;
    case Notifier::Category::callDetected:
        actions.append({takeNotes, L10n::text("Take Notes")});
        actions.append({notNow, L10n::text("Not Now")});
        break;
    case Notifier::Category::status:
        break;
    }
    return actions;
}
} // namespace

SystemNotifier::SystemNotifier(NotificationCenter& center, Clock& clock, AppPreferences& preferences,
                               Environment environment, QObject* parent)
    : QObject(parent), center_(center), clock_(clock), preferences_(preferences),
      environment_(std::move(environment)) {
    QPointer self(this);
    center_.actionInvoked = [self](uint serverID, const QString& actionKey, const QString&) {
        if (self)
            self->route(serverID, actionKey);
    };
    center_.closed = [self](uint serverID) {
        if (self)
            self->forget(serverID);
    };
    connect(&center_, &NotificationCenter::statusChanged, this, [this] {
        // A new server (or none) shows none of the old one's notifications.
        routes_.clear();
        shownByIdentifier_.clear();
        for (Prompt& prompt : prompts_)
            prompt.serverID.reset();
        emit serverStatusChanged();
    });
}

SystemNotifier::~SystemNotifier() {
    center_.actionInvoked = nullptr;
    center_.closed = nullptr;
}

NotificationServerStatus SystemNotifier::serverStatus() const {
    return center_.status();
}

bool SystemNotifier::serverAvailable() const {
    return center_.status().available;
}

QString SystemNotifier::identifier(Category category, const QString& reference, const QString& title) {
    const QString joined = rawValue(category) + QChar(0) + reference + QChar(0) + title;
    return QStringLiteral("corvane.") +
           QString::fromLatin1(QCryptographicHash::hash(joined.toUtf8(), QCryptographicHash::Sha256).toHex());
}

void SystemNotifier::requestAuthorization() {
    QPointer self(this);
    center_.refreshStatus([self](const std::expected<NotificationServerStatus, QString>& status) {
        if (!self)
            return;
        if (!status) {
            Log::error(QStringLiteral("notification authorization failed: ") + Log::value(status.error()));
        } else if (!status->available && !self->reportedUnauthorized_) {
            self->reportedUnauthorized_ = true;
            Log::info(QStringLiteral("notifications are not authorized"));
        }
    });
}

bool SystemNotifier::suppressed(const std::optional<QString>& callID) const {
    return callID && handlers_.shouldSuppressCall && handlers_.shouldSuppressCall(*callID);
}

void SystemNotifier::post(const NoticeEvent& event, std::optional<QString> callID,
                          std::optional<QString> eventID, std::optional<NoticeAction> action) {
    if (suppressed(callID))
        return;
    const Category category = event.category();
    const QString title = L10n::text(event.titleKey());
    const QString body = event.body();
    const QString reference = eventID ? *eventID : callID ? *callID : QStringLiteral("status");
    const QString id = identifier(category, reference, QString::fromLatin1(event.titleKey()));
    if (!deduplicator_.accept(id, eventID.has_value(), clock_.hostTimeNanos()))
        return;

    const bool focused = center_.status().inhibited.value_or(false);
    if (!preferences_.systemNotificationsOnly() && !focused && handlers_.onInAppNotice)
        handlers_.onInAppNotice({title, body, callID, category, std::move(action)});

    QPointer self(this);
    center_.refreshStatus([self, category, title, body, id, callID](const auto& status) {
        if (!self || !status || !status->available || self->suppressed(callID))
            return;
        NotificationRequest request;
        request.identifier = id;
        request.title = title;
        request.body = body;
        request.actions = callID ? actionsOf(category) : actionsOf(Category::status);
        if (const auto shown = self->shownByIdentifier_.find(id); shown != self->shownByIdentifier_.end())
            request.replaces = *shown;
        self->center_.add(request, [self, id, callID](const std::expected<uint, QString>& serverID) {
            if (!self)
                return;
            if (!serverID) {
                Log::error(QStringLiteral("posting notification failed: ") + Log::value(serverID.error()));
                return;
            }
            self->routes_.insert(*serverID, {id, callID, std::nullopt});
            self->shownByIdentifier_.insert(id, *serverID);
        });
    });
}

void SystemNotifier::postCallDetected(const QString& appID, const QString& appName, bool accessibilityEnabled,
                                      std::function<void(bool delivered)> completion) {
    const bool wanted = accessibilityEnabled ||
                        (environment_.screenReaderRunning && environment_.screenReaderRunning()) ||
                        (environment_.shortcutMissing && environment_.shortcutMissing());
    if (!wanted)
        return completion(false);
    withdrawCallDetected(appID);
    const QUuid generation = QUuid::createUuid();
    prompts_.insert(appID, {generation, std::nullopt});
    const auto current = [appID, generation](SystemNotifier* self) {
        const auto prompt = self->prompts_.constFind(appID);
        return prompt != self->prompts_.cend() && prompt->generation == generation;
    };

    QPointer self(this);
    center_.refreshStatus([=](const auto& status) {
        if (!self || !status || !status->available || !status->has(QStringLiteral("actions")) ||
            !current(self))
            return completion(false);
        const QString id = identifier(Category::callDetected,
                                      appID + QLatin1Char(':') + generation.toString(QUuid::WithoutBraces),
                                      QStringLiteral("prompt"));
        NotificationRequest request;
        request.identifier = id;
        request.title = L10n::filled("Call Detected in %@", {appName});
        request.body = L10n::text("Take notes for this call?");
        request.actions = actionsOf(Category::callDetected);
        self->center_.add(request, [=](const std::expected<uint, QString>& serverID) {
            if (!self)
                return completion(false);
            if (!serverID)
                Log::error(QStringLiteral("posting call prompt notification failed: ") +
                           Log::value(serverID.error()));
            if (!current(self)) {
                // Superseded while in flight: take our own notification away again.
                if (serverID)
                    self->center_.close(*serverID);
                return completion(false);
            }
            if (!serverID)
                return completion(false);
            self->prompts_[appID].serverID = *serverID;
            self->routes_.insert(*serverID, {id, std::nullopt, appID});
            completion(true);
        });
    });
}

void SystemNotifier::withdrawCallDetected(const QString& appID) {
    const auto prompt = prompts_.find(appID);
    if (prompt == prompts_.end())
        return;
    const std::optional<uint> serverID = prompt->serverID;
    prompts_.erase(prompt);
    if (serverID) {
        routes_.remove(*serverID);
        center_.close(*serverID);
    }
}

void SystemNotifier::withdrawAllCallDetected() {
    const QList<QString> apps = prompts_.keys();
    for (const QString& appID : apps)
        withdrawCallDetected(appID);
}

void SystemNotifier::forget(uint serverID) {
    const auto route = routes_.constFind(serverID);
    if (route == routes_.cend())
        return;
    if (shownByIdentifier_.value(route->identifier) == serverID)
        shownByIdentifier_.remove(route->identifier);
    routes_.erase(route);
}

void SystemNotifier::route(uint serverID, const QString& actionKey) {
    const auto found = routes_.constFind(serverID);
    if (found == routes_.cend())
        return;
    const Route route = *found;
    const auto run = [](const auto& handler, const auto&... arguments) {
        if (handler)
            handler(arguments...);
    };
    if (route.appID) {
        if (actionKey == takeNotes)
            run(handlers_.onTakeNotes, *route.appID);
        else if (actionKey == notNow)
            run(handlers_.onDeclineCall, *route.appID);
        else if (actionKey == defaultAction)
            run(handlers_.onOpenDetectedCall, *route.appID);
    } else if (route.callID) {
        if (actionKey == copySummary)
            run(handlers_.onCopySummary, *route.callID);
        else if (actionKey == retry)
            run(handlers_.onRetryCall, *route.callID);
        else if (actionKey == defaultAction)
            run(handlers_.onOpenCall, *route.callID);
    } else if (actionKey == defaultAction) {
        run(handlers_.onOpenStatus);
    }
}

} // namespace corvane
