// libsecret (through GLib) must come before Qt: Qt's "signals" macro breaks GDBus's headers.
#include <libsecret/secret.h>

#include "Platform/Keyring.h"

#include <mutex>

namespace corvane {

namespace {

const SecretSchema* schema() {
    static const SecretSchema value = {
        "dev.tavlo.corvane.Secret",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &value;
}

QString unavailable(GError* error) {
    QString text = QStringLiteral("No keyring is available: Corvane keeps API keys only in the desktop "
                                  "keyring (Secret Service), such as GNOME Keyring or KWallet. Start it "
                                  "and try again.");
    if (error && error->message)
        text += QStringLiteral(" (") + QString::fromUtf8(error->message) + QStringLiteral(")");
    return text;
}

QString failed(const char* what, GError* error) {
    QString text = QString::fromUtf8(what);
    if (error && error->message)
        text += QStringLiteral(": ") + QString::fromUtf8(error->message);
    return text;
}

struct ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder() { g_clear_error(&error); }
};

struct Attributes {
    GHashTable* table;
    QByteArray service;
    QByteArray account;
    Attributes(const QString& s, const QString& a)
        : table(g_hash_table_new(g_str_hash, g_str_equal)), service(s.toUtf8()), account(a.toUtf8()) {
        g_hash_table_insert(table, const_cast<char*>("service"), service.data());
        g_hash_table_insert(table, const_cast<char*>("account"), account.data());
    }
    ~Attributes() { g_hash_table_unref(table); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;
};

// The Secret Service proxy with an open (encrypted) session; libsecret shares one per process.
std::expected<SecretService*, QString> connect() {
    ErrorHolder holder;
    SecretService* service = secret_service_get_sync(
        static_cast<SecretServiceFlags>(SECRET_SERVICE_OPEN_SESSION | SECRET_SERVICE_LOAD_COLLECTIONS),
        nullptr, &holder.error);
    if (!service)
        return std::unexpected(unavailable(holder.error));
    return service;
}

// The items of (service, account), unlocked and with their secrets loaded.
std::expected<GList*, QString> search(SecretService* proxy, const Attributes& attributes) {
    ErrorHolder holder;
    GList* items = secret_service_search_sync(
        proxy, schema(), attributes.table,
        static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr,
        &holder.error);
    if (holder.error)
        return std::unexpected(failed("The keyring could not be searched", holder.error));
    return items;
}

class SecretServiceKeyring final : public Keyring {
public:
    std::expected<std::optional<QByteArray>, QString> read(const QString& service,
                                                           const QString& account) override {
        auto proxy = connect();
        if (!proxy)
            return std::unexpected(proxy.error());
        Attributes attributes(service, account);
        auto items = search(*proxy, attributes);
        g_object_unref(*proxy);
        if (!items)
            return std::unexpected(items.error());
        std::optional<QByteArray> result;
        if (*items) {
            if (SecretValue* value = secret_item_get_secret(SECRET_ITEM((*items)->data))) {
                gsize length = 0;
                const gchar* bytes = secret_value_get(value, &length);
                result = QByteArray(bytes, qsizetype(length));
                secret_value_unref(value);
            }
        }
        g_list_free_full(*items, g_object_unref);
        return result;
    }

    std::expected<void, QString> save(const QString& service, const QString& account, const QString& label,
                                      const QByteArray& secret) override {
        // One save at a time, so two saves of a new item cannot both create it.
        std::lock_guard guard(saving_);
        auto proxy = connect();
        if (!proxy)
            return std::unexpected(proxy.error());
        Attributes attributes(service, account);
        auto items = search(*proxy, attributes);
        if (!items) {
            g_object_unref(*proxy);
            return std::unexpected(items.error());
        }
        SecretValue* value = secret_value_new(secret.constData(), secret.size(), "text/plain");
        ErrorHolder holder;
        gboolean stored = false;
        if (*items) {
            // An existing item keeps its label and attributes; only the secret changes.
            stored = secret_item_set_secret_sync(SECRET_ITEM((*items)->data), value, nullptr, &holder.error);
        } else {
            const QByteArray labelBytes = label.toUtf8();
            stored = secret_service_store_sync(*proxy, schema(), attributes.table, SECRET_COLLECTION_DEFAULT,
                                               labelBytes.constData(), value, nullptr, &holder.error);
        }
        secret_value_unref(value);
        g_list_free_full(*items, g_object_unref);
        g_object_unref(*proxy);
        if (!stored)
            return std::unexpected(failed("The keyring did not store the key", holder.error));
        return {};
    }

    std::expected<void, QString> remove(const QString& service, const QString& account) override {
        auto proxy = connect();
        if (!proxy)
            return std::unexpected(proxy.error());
        Attributes attributes(service, account);
        ErrorHolder holder;
        // False without an error only says that nothing matched.
        secret_service_clear_sync(*proxy, schema(), attributes.table, nullptr, &holder.error);
        g_object_unref(*proxy);
        if (holder.error)
            return std::unexpected(failed("The keyring did not delete the key", holder.error));
        return {};
    }

private:
    std::mutex saving_;
};

} // namespace

std::shared_ptr<Keyring> Keyring::system() {
    static const auto shared = std::make_shared<SecretServiceKeyring>();
    return shared;
}

} // namespace corvane
