// The Secret Service (org.freedesktop.secrets: GNOME Keyring, KWallet) spoken over Qt D-Bus.
// libsecret would bring GIO, GObject and libgcrypt into a process whose every run of the command
// line tool reads the keys: megabytes resident for a few calls. Items keep libsecret's form (its
// schema attribute beside ours), so keys stored by either are found by both.
#include "Platform/Keyring.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QEventLoop>
#include <QMap>
#include <QTimer>

#include <mutex>

namespace corvane {
namespace secrets {

// A secret as the service passes it: in a "plain" session the value travels as it is.
struct Secret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

} // namespace secrets
} // namespace corvane

Q_DECLARE_METATYPE(corvane::secrets::Secret)

namespace corvane {
namespace secrets {

QDBusArgument& operator<<(QDBusArgument& argument, const Secret& secret) {
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Secret& secret) {
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.secrets");
const QString servicePath = QStringLiteral("/org/freedesktop/secrets");
const QString defaultCollection = QStringLiteral("/org/freedesktop/secrets/aliases/default");
const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString collectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
const QString itemInterface = QStringLiteral("org.freedesktop.Secret.Item");
const QString promptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");
// The attribute and schema name libsecret gave the items.
const QString schemaAttribute = QStringLiteral("xdg:schema");
const QString schemaName = QStringLiteral("dev.tavlo.corvane.Secret");
// A call waits this long; a prompt (the keyring asking for its password) as long as the user needs.
constexpr int callTimeoutMs = 25'000;
constexpr int promptTimeoutMs = 10 * 60'000;

using Attributes = QMap<QString, QString>;
using Paths = QList<QDBusObjectPath>;
using SecretsByItem = QMap<QDBusObjectPath, Secret>;

void registerTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        qDBusRegisterMetaType<Secret>();
        qDBusRegisterMetaType<Attributes>();
        qDBusRegisterMetaType<SecretsByItem>();
    });
}

QString unavailable(const QString& detail) {
    QString text = QStringLiteral("No keyring is available: Corvane keeps API keys only in the desktop "
                                  "keyring (Secret Service), such as GNOME Keyring or KWallet. Start it "
                                  "and try again.");
    if (!detail.isEmpty())
        text += QStringLiteral(" (") + detail + QStringLiteral(")");
    return text;
}

QString failed(const char* what, const QString& detail) {
    QString text = QString::fromUtf8(what);
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    return text;
}

// Waits for a prompt's Completed signal in the calling thread.
class PromptWaiter : public QObject {
    Q_OBJECT

public:
    bool done = false;
    bool dismissed = true;
    QDBusVariant result;

public slots:
    void completed(bool wasDismissed, const QDBusVariant& value) {
        done = true;
        dismissed = wasDismissed;
        result = value;
        emit finished();
    }

signals:
    void finished();
};

// One conversation with the service: a plain session opened on the session bus, closed at the end.
class Conversation {
public:
    static std::expected<std::unique_ptr<Conversation>, QString> open() {
        registerTypes();
        std::unique_ptr<Conversation> c(new Conversation(QDBusConnection::sessionBus()));
        if (!c->bus_.isConnected())
            return std::unexpected(unavailable(c->bus_.lastError().message()));
        auto reply = c->call(servicePath, serviceInterface, QStringLiteral("OpenSession"),
                             {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
        if (!reply || reply->size() < 2)
            return std::unexpected(unavailable(reply ? QString() : reply.error()));
        c->session_ = reply->at(1).value<QDBusObjectPath>();
        return c;
    }

    ~Conversation() {
        if (!session_.path().isEmpty())
            call(session_.path(), QStringLiteral("org.freedesktop.Secret.Session"), QStringLiteral("Close"),
                 {});
    }

    // The message's arguments, or the service's error in words (its name in `errorName`).
    std::expected<QList<QVariant>, QString> call(const QString& path, const QString& interface,
                                                 const QString& method, const QList<QVariant>& arguments,
                                                 QString* errorName = nullptr) {
        QDBusMessage message = QDBusMessage::createMethodCall(serviceName, path, interface, method);
        message.setArguments(arguments);
        const QDBusMessage reply = bus_.call(message, QDBus::Block, callTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            if (errorName)
                *errorName = reply.errorName();
            return std::unexpected(reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage());
        }
        return reply.arguments();
    }

    // Runs a prompt the service asked for ("/" is none); false when it was dismissed.
    std::expected<bool, QString> prompt(const QDBusObjectPath& path, QDBusVariant* result = nullptr) {
        if (path.path() == QLatin1String("/") || path.path().isEmpty())
            return true;
        PromptWaiter waiter;
        if (!bus_.connect(serviceName, path.path(), promptInterface, QStringLiteral("Completed"), &waiter,
                          SLOT(completed(bool, QDBusVariant))))
            return std::unexpected(QStringLiteral("the keyring's prompt could not be followed"));
        QEventLoop loop;
        QObject::connect(&waiter, &PromptWaiter::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(promptTimeoutMs, &loop, &QEventLoop::quit);
        auto shown = call(path.path(), promptInterface, QStringLiteral("Prompt"), {QString()});
        if (shown && !waiter.done)
            loop.exec();
        bus_.disconnect(serviceName, path.path(), promptInterface, QStringLiteral("Completed"), &waiter,
                        SLOT(completed(bool, QDBusVariant)));
        if (!shown)
            return std::unexpected(shown.error());
        if (result)
            *result = waiter.result;
        return waiter.done && !waiter.dismissed;
    }

    // The items of (service, account), locked ones unlocked.
    std::expected<Paths, QString> search(const Attributes& attributes) {
        auto found = call(servicePath, serviceInterface, QStringLiteral("SearchItems"),
                          {QVariant::fromValue(attributes)});
        if (!found || found->size() < 2)
            return std::unexpected(
                failed("The keyring could not be searched", found ? QString() : found.error()));
        Paths items = qdbus_cast<Paths>(found->at(0));
        const Paths locked = qdbus_cast<Paths>(found->at(1));
        if (locked.isEmpty())
            return items;
        auto opened = unlock(locked);
        if (!opened)
            return std::unexpected(failed("The keyring could not be searched", opened.error()));
        return items + *opened;
    }

    std::expected<Paths, QString> unlock(const Paths& objects) {
        auto reply =
            call(servicePath, serviceInterface, QStringLiteral("Unlock"), {QVariant::fromValue(objects)});
        if (!reply || reply->size() < 2)
            return std::unexpected(reply ? QStringLiteral("no answer") : reply.error());
        Paths unlocked = qdbus_cast<Paths>(reply->at(0));
        QDBusVariant result;
        auto prompted = prompt(reply->at(1).value<QDBusObjectPath>(), &result);
        if (!prompted)
            return std::unexpected(prompted.error());
        if (*prompted)
            unlocked += qdbus_cast<Paths>(result.variant());
        return unlocked;
    }

    std::expected<std::optional<QByteArray>, QString> secretOf(const QDBusObjectPath& item) {
        auto reply = call(servicePath, serviceInterface, QStringLiteral("GetSecrets"),
                          {QVariant::fromValue(Paths{item}), QVariant::fromValue(session_)});
        if (!reply || reply->isEmpty())
            return std::unexpected(
                failed("The keyring could not be read", reply ? QString() : reply.error()));
        const SecretsByItem secrets = qdbus_cast<SecretsByItem>(reply->at(0));
        if (!secrets.contains(item))
            return std::optional<QByteArray>();
        return std::optional(secrets.value(item).value);
    }

    std::expected<void, QString> setSecret(const QDBusObjectPath& item, const QByteArray& value) {
        auto set = call(item.path(), itemInterface, QStringLiteral("SetSecret"),
                        {QVariant::fromValue(secret(value))});
        if (!set)
            return std::unexpected(failed("The keyring did not store the key", set.error()));
        return {};
    }

    // A new item in the default collection, which is made (and unlocked) when it is missing (or locked).
    std::expected<void, QString> create(const Attributes& attributes, const QString& label,
                                        const QByteArray& value) {
        QVariantMap properties;
        properties.insert(QStringLiteral("org.freedesktop.Secret.Item.Label"), label);
        properties.insert(QStringLiteral("org.freedesktop.Secret.Item.Attributes"),
                          QVariant::fromValue(attributes));
        for (int attempt = 0; attempt < 3; ++attempt) {
            QString error;
            auto made = call(defaultCollection, collectionInterface, QStringLiteral("CreateItem"),
                             {properties, QVariant::fromValue(secret(value)), true}, &error);
            if (made && made->size() >= 2) {
                auto prompted = prompt(made->at(1).value<QDBusObjectPath>());
                if (!prompted)
                    return std::unexpected(failed("The keyring did not store the key", prompted.error()));
                if (!*prompted && made->at(0).value<QDBusObjectPath>().path() == QLatin1String("/"))
                    return std::unexpected(
                        failed("The keyring did not store the key", QStringLiteral("dismissed")));
                return {};
            }
            if (error == QLatin1String("org.freedesktop.Secret.Error.IsLocked")) {
                if (auto opened = unlock({QDBusObjectPath(defaultCollection)}); !opened)
                    return std::unexpected(failed("The keyring did not store the key", opened.error()));
            } else if (error == QLatin1String("org.freedesktop.Secret.Error.NoSuchObject") ||
                       error == QLatin1String("org.freedesktop.DBus.Error.UnknownObject") ||
                       error == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) {
                if (auto collection = createDefaultCollection(); !collection)
                    return std::unexpected(failed("The keyring did not store the key", collection.error()));
            } else {
                return std::unexpected(
                    failed("The keyring did not store the key", made ? QString() : made.error()));
            }
        }
        return std::unexpected(failed("The keyring did not store the key", QString()));
    }

    std::expected<void, QString> remove(const QDBusObjectPath& item) {
        auto deleted = call(item.path(), itemInterface, QStringLiteral("Delete"), {});
        if (!deleted)
            return std::unexpected(failed("The keyring did not delete the key", deleted.error()));
        if (!deleted->isEmpty())
            if (auto prompted = prompt(deleted->at(0).value<QDBusObjectPath>()); !prompted)
                return std::unexpected(failed("The keyring did not delete the key", prompted.error()));
        return {};
    }

private:
    explicit Conversation(QDBusConnection bus) : bus_(std::move(bus)) {}

    Secret secret(const QByteArray& value) const {
        return {session_, {}, value, QStringLiteral("text/plain")};
    }

    std::expected<void, QString> createDefaultCollection() {
        QVariantMap properties;
        properties.insert(QStringLiteral("org.freedesktop.Secret.Collection.Label"),
                          QStringLiteral("Default keyring"));
        auto made = call(servicePath, serviceInterface, QStringLiteral("CreateCollection"),
                         {properties, QStringLiteral("default")});
        if (!made || made->size() < 2)
            return std::unexpected(made ? QStringLiteral("no answer") : made.error());
        auto prompted = prompt(made->at(1).value<QDBusObjectPath>());
        if (!prompted)
            return std::unexpected(prompted.error());
        return {};
    }

    QDBusConnection bus_;
    QDBusObjectPath session_;
};

Attributes attributesOf(const QString& service, const QString& account) {
    return {{QStringLiteral("service"), service},
            {QStringLiteral("account"), account},
            {schemaAttribute, schemaName}};
}

class SecretServiceKeyring final : public Keyring {
public:
    std::expected<std::optional<QByteArray>, QString> read(const QString& service,
                                                           const QString& account) override {
        auto conversation = Conversation::open();
        if (!conversation)
            return std::unexpected(conversation.error());
        auto items = (*conversation)->search(attributesOf(service, account));
        if (!items)
            return std::unexpected(items.error());
        if (items->isEmpty())
            return std::optional<QByteArray>();
        return (*conversation)->secretOf(items->first());
    }

    std::expected<void, QString> save(const QString& service, const QString& account, const QString& label,
                                      const QByteArray& secret) override {
        // One save at a time, so two saves of a new item cannot both create it.
        std::lock_guard guard(saving_);
        auto conversation = Conversation::open();
        if (!conversation)
            return std::unexpected(conversation.error());
        const Attributes attributes = attributesOf(service, account);
        auto items = (*conversation)->search(attributes);
        if (!items)
            return std::unexpected(items.error());
        // An existing item keeps its label and attributes; only the secret changes.
        if (!items->isEmpty())
            return (*conversation)->setSecret(items->first(), secret);
        return (*conversation)->create(attributes, label, secret);
    }

    std::expected<void, QString> remove(const QString& service, const QString& account) override {
        auto conversation = Conversation::open();
        if (!conversation)
            return std::unexpected(conversation.error());
        auto items = (*conversation)->search(attributesOf(service, account));
        if (!items)
            return std::unexpected(failed("The keyring did not delete the key", items.error()));
        for (const QDBusObjectPath& item : *items)
            if (auto removed = (*conversation)->remove(item); !removed)
                return removed;
        return {};
    }

private:
    std::mutex saving_;
};

} // namespace
} // namespace secrets

std::shared_ptr<Keyring> Keyring::system() {
    static const auto shared = std::make_shared<secrets::SecretServiceKeyring>();
    return shared;
}

} // namespace corvane

#include "SecretServiceKeyring.moc"
