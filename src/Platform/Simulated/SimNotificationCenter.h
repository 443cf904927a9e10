#pragma once

#include "Platform/NotificationCenter.h"

#include <QList>
#include <QSet>

namespace corvane {

// A notification server inside the process: records what is added and closed, and lets tests set
// the status, hold replies and send actions, also as a process other than the server.
class SimNotificationCenter : public NotificationCenter {
    Q_OBJECT

public:
    struct Added {
        NotificationRequest request;
        uint serverID = 0;
    };

    explicit SimNotificationCenter(QObject* parent = nullptr);

    NotificationServerStatus status() const override { return status_; }
    void refreshStatus(StatusCompletion completion) override;
    void add(const NotificationRequest& request, AddCompletion completion) override;
    void close(uint serverID) override;

    void setStatus(NotificationServerStatus status);
    // The error every later call answers with; empty for none.
    void setFailure(QString error) { failure_ = std::move(error); }
    // While held, adds wait for releaseHeld().
    void setHoldsReplies(bool holds) { holds_ = holds; }
    void releaseHeld();
    // Each added notification also logs a line (the in-process centre of QA mode).
    void setLogsAdds(bool logs) { logsAdds_ = logs; }

    // Sends a press of the action; fromServer false stands for any other process on the bus,
    // which the centre never listens to. Whether it was delivered.
    bool invoke(uint serverID, const QString& actionKey, bool fromServer = true);
    bool closeFromServer(uint serverID, bool fromServer = true);

    const QList<Added>& added() const { return added_; }
    const QList<uint>& closedIDs() const { return closed_; }
    QList<uint> shown() const { return shown_.values(); }

private:
    NotificationServerStatus status_;
    QString failure_;
    bool holds_ = false;
    bool logsAdds_ = false;
    uint nextID_ = 1;
    QList<Added> added_;
    QList<uint> closed_;
    QSet<uint> shown_;
    QList<std::pair<NotificationRequest, AddCompletion>> held_;
    void deliver(const NotificationRequest& request, const AddCompletion& completion);
};

} // namespace corvane
