#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include <map>

namespace corvane {

// Accessible objects of role notification, one per sentence (its name and its text), served on
// the application's accessibility connection beside the toolkit's tree but never a child in it:
// a screen reader reads one when it is told the object became showing, and a walk of the
// application's windows never meets it. Not focusable, no extent: nothing on screen.
// The object path is registered while at least one object is held.
class AtspiNotificationObjects final : public QDBusVirtualObject {
public:
    explicit AtspiNotificationObjects(QDBusConnection connection);
    ~AtspiNotificationObjects() override;

    // The new object's path; empty when the connection refused the path.
    QString add(const QString& sentence);
    void remove(const QString& path);
    bool isEmpty() const { return sentences_.empty(); }

    // An event of the object (org.a11y.atspi.Event.Object) in the application's name; addressed
    // to the listener's bus name alone when there is one.
    QDBusMessage event(const QString& path, const QString& member, const QString& kind, int detail,
                       const QVariant& data, const QString& listener = {}) const;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    static const QString basePath;

private:
    QDBusConnection connection_;
    std::map<QString, QString> sentences_;
    quint64 next_ = 1;
    bool registered_ = false;
};

} // namespace corvane
