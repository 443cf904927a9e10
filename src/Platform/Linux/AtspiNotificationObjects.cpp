#include "Platform/Linux/AtspiNotificationObjects.h"

#include "Support/Foundation/L10n.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QLocale>

#include <mutex>

namespace corvane::atspi {

// (so): an accessible, by bus name and object path.
struct Reference {
    QString service;
    QDBusObjectPath path;
};
// (ua(so)): one relation; a notification has none, but the empty array needs its type.
struct Relation {
    uint type = 0;
    QList<Reference> targets;
};

QDBusArgument& operator<<(QDBusArgument& argument, const Reference& reference) {
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, Reference& reference) {
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}
QDBusArgument& operator<<(QDBusArgument& argument, const Relation& relation) {
    argument.beginStructure();
    argument << relation.type << relation.targets;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, Relation& relation) {
    argument.beginStructure();
    argument >> relation.type >> relation.targets;
    argument.endStructure();
    return argument;
}

} // namespace corvane::atspi

Q_DECLARE_METATYPE(corvane::atspi::Reference)
Q_DECLARE_METATYPE(corvane::atspi::Relation)

namespace corvane {

using atspi::Reference;
using atspi::Relation;

const QString AtspiNotificationObjects::basePath = QStringLiteral("/org/a11y/atspi/announcement");

namespace {
const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString textInterface = QStringLiteral("org.a11y.atspi.Text");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString nullPath = QStringLiteral("/org/a11y/atspi/null");
const QString applicationRoot = QStringLiteral("/org/a11y/atspi/accessible/root");

// AT-SPI's numbers (atspi-constants.h).
constexpr uint roleNotification = 101;
constexpr uint stateEnabled = 8;
constexpr uint stateShowing = 25;
constexpr uint stateVisible = 30;

using Attributes = QMap<QString, QString>;

void registerTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        qDBusRegisterMetaType<Reference>();
        qDBusRegisterMetaType<QList<Reference>>();
        qDBusRegisterMetaType<Relation>();
        qDBusRegisterMetaType<QList<Relation>>();
        qDBusRegisterMetaType<Attributes>();
        qDBusRegisterMetaType<QList<uint>>();
    });
}

template <typename T> QVariant value(const T& v) {
    return QVariant::fromValue(v);
}

// AT-SPI counts characters, not UTF-16 units.
QString characters(const QString& text, int start, int end) {
    const QList<uint> all = text.toUcs4();
    const int count = int(all.size());
    if (end < 0 || end > count)
        end = count;
    start = std::clamp(start, 0, end);
    const QList<uint> part = all.mid(start, end - start);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(part.constData()), part.size());
}

int characterCount(const QString& text) {
    return int(text.toUcs4().size());
}

// The state set: visible and showing while it is held, never focusable.
QList<uint> states() {
    return {(1u << stateEnabled) | (1u << stateShowing) | (1u << stateVisible), 0u};
}
} // namespace

AtspiNotificationObjects::AtspiNotificationObjects(QDBusConnection connection)
    : connection_(std::move(connection)) {
    registerTypes();
}

AtspiNotificationObjects::~AtspiNotificationObjects() {
    if (registered_)
        connection_.unregisterObject(basePath, QDBusConnection::UnregisterTree);
}

QDBusMessage AtspiNotificationObjects::event(const QString& path, const QString& member, const QString& kind,
                                             int detail, const QVariant& data,
                                             const QString& listener) const {
    const QString interface = QStringLiteral("org.a11y.atspi.Event.Object");
    auto message = listener.isEmpty() ? QDBusMessage::createSignal(path, interface, member)
                                      : QDBusMessage::createTargetedSignal(listener, path, interface, member);
    message << kind << detail << 0 << value(QDBusVariant(data))
            << value(Reference{connection_.baseService(), QDBusObjectPath(applicationRoot)});
    return message;
}

QString AtspiNotificationObjects::add(const QString& sentence) {
    if (!registered_) {
        registered_ = connection_.registerVirtualObject(basePath, this, QDBusConnection::SubPath);
        if (!registered_)
            return {};
    }
    const QString path = basePath + QStringLiteral("/") + QString::number(next_++);
    sentences_[path] = sentence;
    return path;
}

void AtspiNotificationObjects::remove(const QString& path) {
    sentences_.erase(path);
    if (sentences_.empty() && registered_) {
        connection_.unregisterObject(basePath, QDBusConnection::UnregisterTree);
        registered_ = false;
    }
}

QString AtspiNotificationObjects::introspect(const QString& path) const {
    if (!sentences_.contains(path))
        return {};
    return QStringLiteral(
        "<interface name=\"org.a11y.atspi.Accessible\">"
        "<property name=\"Name\" type=\"s\" access=\"read\"/>"
        "<property name=\"Description\" type=\"s\" access=\"read\"/>"
        "<property name=\"Parent\" type=\"(so)\" access=\"read\"/>"
        "<property name=\"ChildCount\" type=\"i\" access=\"read\"/>"
        "<property name=\"Locale\" type=\"s\" access=\"read\"/>"
        "<property name=\"AccessibleId\" type=\"s\" access=\"read\"/>"
        "<method name=\"GetRole\"><arg direction=\"out\" type=\"u\"/></method>"
        "<method name=\"GetState\"><arg direction=\"out\" type=\"au\"/></method>"
        "<method name=\"GetChildren\"><arg direction=\"out\" type=\"a(so)\"/></method>"
        "</interface>"
        "<interface name=\"org.a11y.atspi.Text\">"
        "<property name=\"CharacterCount\" type=\"i\" access=\"read\"/>"
        "<property name=\"CaretOffset\" type=\"i\" access=\"read\"/>"
        "<method name=\"GetText\"><arg direction=\"in\" type=\"i\"/><arg direction=\"in\" type=\"i\"/>"
        "<arg direction=\"out\" type=\"s\"/></method>"
        "</interface>");
}

bool AtspiNotificationObjects::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    const auto found = sentences_.find(message.path());
    if (found == sentences_.end())
        return false;
    const QString& sentence = found->second;
    const QString member = message.member();
    const QVariantList arguments = message.arguments();
    const Reference root{connection.baseService(), QDBusObjectPath(applicationRoot)};
    const auto reply = [&](const QVariantList& values) {
        return connection.send(message.createReply(values));
    };
    const auto refuse = [&](QDBusError::ErrorType type, const QString& why) {
        return connection.send(message.createErrorReply(type, why));
    };
    const auto argument = [&](int index) { return arguments.value(index).toInt(); };

    const auto property = [&](const QString& interface, const QString& name) -> QVariant {
        if (interface == accessibleInterface) {
            if (name == QLatin1String("Name"))
                return sentence;
            if (name == QLatin1String("Description") || name == QLatin1String("AccessibleId") ||
                name == QLatin1String("HelpText"))
                return QString();
            if (name == QLatin1String("Parent"))
                return value(root);
            if (name == QLatin1String("ChildCount"))
                return 0;
            if (name == QLatin1String("Locale"))
                return QLocale().name();
        } else if (interface == textInterface) {
            if (name == QLatin1String("CharacterCount"))
                return characterCount(sentence);
            if (name == QLatin1String("CaretOffset"))
                return 0;
        }
        return {};
    };

    if (message.interface() == propertiesInterface) {
        const QString interface = arguments.value(0).toString();
        if (member == QLatin1String("Get")) {
            const QVariant known = property(interface, arguments.value(1).toString());
            if (!known.isValid())
                return refuse(QDBusError::UnknownProperty, QStringLiteral("no such property"));
            return reply({value(QDBusVariant(known))});
        }
        if (member == QLatin1String("GetAll")) {
            QVariantMap all;
            const QStringList names = interface == accessibleInterface
                                          ? QStringList{"Name",   "Description",  "Parent",  "ChildCount",
                                                        "Locale", "AccessibleId", "HelpText"}
                                      : interface == textInterface
                                          ? QStringList{"CharacterCount", "CaretOffset"}
                                          : QStringList{};
            for (const QString& name : names)
                all.insert(name, property(interface, name));
            return reply({all});
        }
        return refuse(QDBusError::UnknownMethod, QStringLiteral("the properties are read-only"));
    }

    if (message.interface() == accessibleInterface) {
        if (member == QLatin1String("GetRole"))
            return reply({roleNotification});
        if (member == QLatin1String("GetRoleName"))
            return reply({QStringLiteral("notification")});
        if (member == QLatin1String("GetLocalizedRoleName"))
            return reply({L10n::text(QStringLiteral("notification"))});
        if (member == QLatin1String("GetState"))
            return reply({value(states())});
        if (member == QLatin1String("GetAttributes"))
            return reply({value(Attributes{})});
        if (member == QLatin1String("GetRelationSet"))
            return reply({value(QList<Relation>{})});
        if (member == QLatin1String("GetApplication"))
            return reply({value(root)});
        if (member == QLatin1String("GetChildren"))
            return reply({value(QList<Reference>{})});
        if (member == QLatin1String("GetChildAtIndex"))
            return reply({value(Reference{connection.baseService(), QDBusObjectPath(nullPath)})});
        if (member == QLatin1String("GetIndexInParent"))
            return reply({-1});
        if (member == QLatin1String("GetInterfaces"))
            return reply({QStringList{accessibleInterface, textInterface}});
    } else if (message.interface() == textInterface) {
        const int count = characterCount(sentence);
        if (member == QLatin1String("GetText"))
            return reply({characters(sentence, argument(0), argument(1))});
        // Every boundary (character, word, line...) gives the whole sentence: it is one line.
        if (member == QLatin1String("GetTextAtOffset") || member == QLatin1String("GetStringAtOffset") ||
            member == QLatin1String("GetTextBeforeOffset") || member == QLatin1String("GetTextAfterOffset"))
            return reply({sentence, 0, count});
        if (member == QLatin1String("GetCharacterAtOffset")) {
            const QString character = characters(sentence, argument(0), argument(0) + 1);
            return reply({character.isEmpty() ? 0 : int(character.toUcs4().value(0))});
        }
        if (member == QLatin1String("GetNSelections"))
            return reply({0});
        if (member == QLatin1String("GetDefaultAttributes") ||
            member == QLatin1String("GetDefaultAttributeSet"))
            return reply({value(Attributes{})});
        if (member == QLatin1String("GetAttributes") || member == QLatin1String("GetAttributeRun"))
            return reply({value(Attributes{}), 0, count});
    }
    return refuse(QDBusError::UnknownMethod, QStringLiteral("not offered by a notification"));
}

} // namespace corvane
