#include "Platform/Linux/AtspiAccessibility.h"

#include "Platform/Linux/AtspiAttributes.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace corvane {

namespace {
const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
// Finding applications runs on the main thread: it never waits long for any one of them.
constexpr int lookupTimeoutMs = 1000;

struct AtspiElement final : AccessibilityElement {
    AtspiElement(QString b, QString p) : bus(std::move(b)), path(std::move(p)) {}
    QString bus;
    QString path;
};

const AtspiElement* atspi(const AccessibilityElementRef& element) {
    return dynamic_cast<const AtspiElement*>(element.get());
}

QDBusMessage call(const QString& bus, const QString& path, const QString& interface, const QString& method,
                  const QVariantList& arguments = {}) {
    auto message = QDBusMessage::createMethodCall(bus, path, interface, method);
    message.setArguments(arguments);
    return message;
}

AccessibilityError errorOf(const QDBusError& error) {
    switch (error.type()) {
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
    case QDBusError::NoReply:
        return AccessibilityError::timedOut;
    case QDBusError::UnknownProperty:
        return AccessibilityError::noValue;
    default:
        return AccessibilityError::failed;
    }
}

// a(so): references to accessibles.
std::vector<AccessibilityElementRef> references(const QDBusMessage& reply) {
    std::vector<AccessibilityElementRef> result;
    if (reply.arguments().isEmpty())
        return result;
    const auto argument = reply.arguments().constFirst().value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a(so)"))
        return result;
    argument.beginArray();
    while (!argument.atEnd()) {
        QString bus;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> bus >> path;
        argument.endStructure();
        // The null path marks a child that is gone.
        if (!bus.isEmpty() && path.path() != QLatin1String("/org/a11y/atspi/null"))
            result.push_back(std::make_shared<AtspiElement>(bus, path.path()));
    }
    argument.endArray();
    return result;
}

// a{ss}: object attributes.
std::optional<QMap<QString, QString>> attributeMap(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const auto argument = reply.arguments().constFirst().value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a{ss}"))
        return std::nullopt;
    QMap<QString, QString> map;
    argument.beginMap();
    while (!argument.atEnd()) {
        QString key;
        QString value;
        argument.beginMapEntry();
        argument >> key >> value;
        argument.endMapEntry();
        map.insert(key, value);
    }
    argument.endMap();
    return map;
}

QVariant firstArgument(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    QVariant value = reply.arguments().constFirst();
    if (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

QString executableName(qint64 pid) {
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    QString name = QFileInfo(exe).fileName();
    name.remove(QStringLiteral(" (deleted)"));
    return name;
}
} // namespace

AtspiAccessibility::AtspiAccessibility(std::optional<QDBusConnection> sessionBus)
    : session_(std::move(sessionBus)),
      connectionName_(QStringLiteral("corvane-a11y-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

AtspiAccessibility::~AtspiAccessibility() {
    if (bus_)
        QDBusConnection::disconnectFromBus(connectionName_);
}

std::optional<QDBusConnection> AtspiAccessibility::bus() {
    std::lock_guard lock(mutex_);
    if (bus_ && bus_->isConnected())
        return bus_;
    const QDBusConnection session = session_.value_or(QDBusConnection::sessionBus());
    if (!session.isConnected())
        return std::nullopt;
    const QDBusMessage reply =
        session.call(call(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                          QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
                     QDBus::Block, lookupTimeoutMs);
    const QString address = firstArgument(reply).toString();
    if (address.isEmpty())
        return std::nullopt;
    if (bus_)
        QDBusConnection::disconnectFromBus(connectionName_);
    bus_ = QDBusConnection::connectToBus(address, connectionName_);
    if (!bus_->isConnected())
        return std::nullopt;
    return bus_;
}

bool AtspiAccessibility::isTrusted() {
    const QDBusConnection session = session_.value_or(QDBusConnection::sessionBus());
    if (!session.isConnected())
        return false;
    auto enabled = [&](const char* property) {
        const QDBusMessage reply =
            session.call(call(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                              QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                              {QStringLiteral("org.a11y.Status"), QLatin1String(property)}),
                         QDBus::Block, lookupTimeoutMs);
        return firstArgument(reply).toBool();
    };
    return (enabled("IsEnabled") || enabled("ScreenReaderEnabled")) && bus().has_value();
}

std::vector<AccessibilityApplication> AtspiAccessibility::applications(const QString& identifier) {
    std::vector<AccessibilityApplication> result;
    const auto connection = bus();
    if (!connection)
        return result;
    const QDBusMessage reply = connection->call(call(QStringLiteral("org.a11y.atspi.Registry"), rootPath,
                                                     accessibleInterface, QStringLiteral("GetChildren")),
                                                QDBus::Block, std::min(timeoutMs_.load(), lookupTimeoutMs));
    // Every application's name and process id at once: a hung application costs one time-out,
    // not one per question, on the caller's (the main) thread.
    struct Candidate {
        AccessibilityElementRef element;
        QDBusPendingCall name;
        QDBusPendingCall pid;
    };
    const int timeout = std::min(timeoutMs_.load(), lookupTimeoutMs);
    std::vector<Candidate> candidates;
    for (const auto& application : references(reply)) {
        const auto* element = atspi(application);
        candidates.push_back(
            {application,
             connection->asyncCall(call(element->bus, element->path,
                                        QStringLiteral("org.freedesktop.DBus.Properties"),
                                        QStringLiteral("Get"), {accessibleInterface, QStringLiteral("Name")}),
                                   timeout),
             connection->asyncCall(call(QStringLiteral("org.freedesktop.DBus"),
                                        QStringLiteral("/org/freedesktop/DBus"),
                                        QStringLiteral("org.freedesktop.DBus"),
                                        QStringLiteral("GetConnectionUnixProcessID"), {element->bus}),
                                   timeout)});
    }
    for (auto& candidate : candidates) {
        candidate.name.waitForFinished();
        candidate.pid.waitForFinished();
        const QString applicationName =
            candidate.name.isError() ? QString() : firstArgument(candidate.name.reply()).toString();
        const qint64 processId =
            candidate.pid.isError() ? 0 : firstArgument(candidate.pid.reply()).toLongLong();
        if (!AtspiAttributes::matches(identifier, applicationName,
                                      processId ? executableName(processId) : QString()))
            continue;
        result.push_back({processId, applicationName, candidate.element});
    }
    return result;
}

bool AtspiAccessibility::isRunning(const QString& identifier) {
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const auto& entry : pids) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        if (isNumber && AtspiAttributes::matches(identifier, QString(), executableName(pid)))
            return true;
    }
    return false;
}

std::expected<std::vector<AccessibilityElementRef>, AccessibilityError>
AtspiAccessibility::windows(const AccessibilityElementRef& application) {
    const auto* element = atspi(application);
    const auto connection = bus();
    if (!element || !connection)
        return std::unexpected(AccessibilityError::failed);
    const QDBusMessage reply = connection->call(
        call(element->bus, element->path, accessibleInterface, QStringLiteral("GetChildren")), QDBus::Block,
        timeoutMs_);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return std::unexpected(errorOf(QDBusError(reply)));
    return references(reply);
}

std::expected<AccessibilityAttributes, AccessibilityError>
AtspiAccessibility::attributes(const AccessibilityElementRef& reference) {
    const auto* element = atspi(reference);
    const auto connection = bus();
    if (!element || !connection)
        return std::unexpected(AccessibilityError::failed);
    const int timeout = timeoutMs_;
    auto send = [&](const QString& interface, const QString& method, const QVariantList& arguments = {}) {
        return connection->asyncCall(call(element->bus, element->path, interface, method, arguments),
                                     timeout);
    };
    // All out at once, so that an element costs one round trip.
    QDBusPendingCall attributes = send(accessibleInterface, QStringLiteral("GetAttributes"));
    QDBusPendingCall role = send(accessibleInterface, QStringLiteral("GetRole"));
    // Name and description one by one, as screen readers ask: some bridges (Qt 6.4's) crash on GetAll.
    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
    QDBusPendingCall name =
        send(properties, QStringLiteral("Get"), {accessibleInterface, QStringLiteral("Name")});
    QDBusPendingCall description =
        send(properties, QStringLiteral("Get"), {accessibleInterface, QStringLiteral("Description")});
    QDBusPendingCall children = send(accessibleInterface, QStringLiteral("GetChildren"));
    QDBusPendingCall text = send(QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("GetText"), {0, -1});
    for (auto* pending : {&attributes, &role, &name, &description, &children, &text})
        pending->waitForFinished();

    // The element itself is gone or silent: nothing of it can be read.
    if (role.isError() && name.isError())
        return std::unexpected(errorOf(role.error()));

    AccessibilityAttributes result;
    if (const auto map = attributeMap(attributes.reply()))
        result.classes = AtspiAttributes::classes(*map);
    std::optional<quint32> roleNumber;
    if (!role.isError()) {
        const QVariant value = firstArgument(role.reply());
        if (value.isValid())
            roleNumber = value.toUInt();
    }
    if (roleNumber)
        result.role = AtspiAttributes::roleName(*roleNumber);
    std::optional<QString> title;
    if (!name.isError())
        title = firstArgument(name.reply()).toString();
    if (!description.isError())
        result.description = firstArgument(description.reply()).toString();
    result.title = title;
    if (roleNumber && AtspiAttributes::roleShowsText(*roleNumber)) {
        if (!text.isError())
            result.value = AtspiAttributes::plainText(firstArgument(text.reply()).toString());
        else
            result.value = title;
    }
    if (!children.isError())
        result.children = references(children.reply());
    return result;
}

std::expected<QStringList, AccessibilityError>
AtspiAccessibility::classes(const AccessibilityElementRef& reference) {
    const auto* element = atspi(reference);
    const auto connection = bus();
    if (!element || !connection)
        return std::unexpected(AccessibilityError::failed);
    const QDBusMessage reply = connection->call(
        call(element->bus, element->path, accessibleInterface, QStringLiteral("GetAttributes")), QDBus::Block,
        timeoutMs_);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return std::unexpected(errorOf(QDBusError(reply)));
    const auto map = attributeMap(reply);
    if (!map)
        return std::unexpected(AccessibilityError::failed);
    return AtspiAttributes::classes(*map);
}

std::expected<bool, AccessibilityError>
AtspiAccessibility::manualAccessibility(const AccessibilityElementRef&) {
    return std::unexpected(AccessibilityError::notAvailable);
}

std::expected<void, AccessibilityError>
AtspiAccessibility::setManualAccessibility(const AccessibilityElementRef&, bool) {
    return std::unexpected(AccessibilityError::notAvailable);
}

void AtspiAccessibility::setMessagingTimeout(double seconds) {
    timeoutMs_ = std::max(1, int(seconds * 1000.0 + 0.5));
}

Accessibility& Accessibility::system() {
    static AtspiAccessibility accessibility;
    return accessibility;
}

} // namespace corvane
