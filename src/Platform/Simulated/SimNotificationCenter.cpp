#include "Platform/Simulated/SimNotificationCenter.h"

#include "Support/Foundation/Log.h"

namespace corvane {

SimNotificationCenter::SimNotificationCenter(QObject* parent) : NotificationCenter(parent) {
    status_.available = true;
    status_.serverName = QStringLiteral("simulated");
    status_.capabilities = {QStringLiteral("body"), QStringLiteral("actions")};
}

void SimNotificationCenter::setStatus(NotificationServerStatus status) {
    if (status == status_)
        return;
    status_ = std::move(status);
    if (!status_.available)
        shown_.clear();
    emit statusChanged();
}

void SimNotificationCenter::refreshStatus(StatusCompletion completion) {
    if (!failure_.isEmpty())
        return completion(std::unexpected(failure_));
    completion(status_);
}

void SimNotificationCenter::add(const NotificationRequest& request, AddCompletion completion) {
    if (holds_) {
        held_.append({request, std::move(completion)});
        return;
    }
    deliver(request, completion);
}

void SimNotificationCenter::deliver(const NotificationRequest& request, const AddCompletion& completion) {
    if (!failure_.isEmpty())
        return completion(std::unexpected(failure_));
    if (!status_.available)
        return completion(std::unexpected(QStringLiteral("no notification server is running")));
    const uint id = request.replaces && shown_.contains(*request.replaces) ? *request.replaces : nextID_++;
    shown_.insert(id);
    added_.append({request, id});
    if (logsAdds_)
        Log::info(QStringLiteral("qa mode: kept the notification \"%1\" in the process")
                      .arg(Log::value(request.title)));
    completion(id);
}

void SimNotificationCenter::releaseHeld() {
    const auto held = std::exchange(held_, {});
    for (const auto& [request, completion] : held)
        deliver(request, completion);
}

void SimNotificationCenter::close(uint serverID) {
    closed_.append(serverID);
    shown_.remove(serverID);
}

bool SimNotificationCenter::invoke(uint serverID, const QString& actionKey, bool fromServer) {
    if (!fromServer || !shown_.contains(serverID))
        return false;
    if (actionInvoked)
        actionInvoked(serverID, actionKey, {});
    return true;
}

bool SimNotificationCenter::closeFromServer(uint serverID, bool fromServer) {
    if (!fromServer || !shown_.remove(serverID))
        return false;
    if (closed)
        closed(serverID);
    return true;
}

} // namespace corvane
