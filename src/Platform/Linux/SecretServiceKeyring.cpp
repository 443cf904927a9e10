// libsecret (through GLib) must come before Qt: Qt's "signals" macro breaks GDBus's headers.
#include <libsecret/secret.h>

#include "Platform/Keyring.h"

#include <dlfcn.h>

#include <mutex>
#include <type_traits>
#include <utility>

namespace corvane {

namespace {

// libsecret and what it brings (GIO, GObject, libgcrypt: megabytes of a process that never
// touches the keyring) are loaded on the first use of the keyring, not at start.
struct Secret {
    decltype(&::secret_service_get_sync) serviceGet = nullptr;
    decltype(&::secret_service_search_sync) search = nullptr;
    decltype(&::secret_service_store_sync) store = nullptr;
    decltype(&::secret_service_clear_sync) clear = nullptr;
    decltype(&::secret_item_get_secret) itemSecret = nullptr;
    decltype(&::secret_item_set_secret_sync) setItemSecret = nullptr;
    decltype(&::secret_value_new) valueNew = nullptr;
    decltype(&::secret_value_get) valueGet = nullptr;
    decltype(&::secret_value_unref) valueUnref = nullptr;
    decltype(&::g_object_unref) objectUnref = nullptr; // GObject, loaded with libsecret

    // Null with the reason when the library cannot be loaded.
    static const Secret* library(QString* why) {
        static const auto loaded = [] {
            std::pair<Secret, QString> result;
            void* handle = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                result.second = QString::fromLocal8Bit(dlerror());
                return result;
            }
            Secret& s = result.first;
            bool complete = true;
            const auto bind = [&](auto& function, const char* name) {
                function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
                complete = complete && function;
            };
            bind(s.serviceGet, "secret_service_get_sync");
            bind(s.search, "secret_service_search_sync");
            bind(s.store, "secret_service_store_sync");
            bind(s.clear, "secret_service_clear_sync");
            bind(s.itemSecret, "secret_item_get_secret");
            bind(s.setItemSecret, "secret_item_set_secret_sync");
            bind(s.valueNew, "secret_value_new");
            bind(s.valueGet, "secret_value_get");
            bind(s.valueUnref, "secret_value_unref");
            bind(s.objectUnref, "g_object_unref");
            if (!complete)
                result.second = QStringLiteral("libsecret-1.so.0 lacks a function Corvane needs");
            return result;
        }();
        if (!loaded.second.isEmpty()) {
            *why = loaded.second;
            return nullptr;
        }
        return &loaded.first;
    }
};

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
std::expected<SecretService*, QString> connect(const Secret& secret) {
    ErrorHolder holder;
    SecretService* service = secret.serviceGet(
        static_cast<SecretServiceFlags>(SECRET_SERVICE_OPEN_SESSION | SECRET_SERVICE_LOAD_COLLECTIONS),
        nullptr, &holder.error);
    if (!service)
        return std::unexpected(unavailable(holder.error));
    return service;
}

// The items of (service, account), unlocked and with their secrets loaded.
std::expected<GList*, QString> search(const Secret& secret, SecretService* proxy,
                                      const Attributes& attributes) {
    ErrorHolder holder;
    GList* items =
        secret.search(proxy, schema(), attributes.table,
                      static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS),
                      nullptr, &holder.error);
    if (holder.error)
        return std::unexpected(failed("The keyring could not be searched", holder.error));
    return items;
}

// The library, or the keyring's absence in words.
std::expected<const Secret*, QString> loadSecret() {
    QString why;
    if (const Secret* secret = Secret::library(&why))
        return secret;
    return std::unexpected(unavailable(nullptr) + QStringLiteral(" (") + why + QStringLiteral(")"));
}

SecretItem* item(gpointer data) {
    return static_cast<SecretItem*>(data);
}

class SecretServiceKeyring final : public Keyring {
public:
    std::expected<std::optional<QByteArray>, QString> read(const QString& service,
                                                           const QString& account) override {
        auto secret = loadSecret();
        if (!secret)
            return std::unexpected(secret.error());
        const Secret& s = **secret;
        auto proxy = connect(s);
        if (!proxy)
            return std::unexpected(proxy.error());
        Attributes attributes(service, account);
        auto items = search(s, *proxy, attributes);
        s.objectUnref(*proxy);
        if (!items)
            return std::unexpected(items.error());
        std::optional<QByteArray> result;
        if (*items) {
            if (SecretValue* value = s.itemSecret(item((*items)->data))) {
                gsize length = 0;
                const gchar* bytes = s.valueGet(value, &length);
                result = QByteArray(bytes, qsizetype(length));
                s.valueUnref(value);
            }
        }
        g_list_free_full(*items, s.objectUnref);
        return result;
    }

    std::expected<void, QString> save(const QString& service, const QString& account, const QString& label,
                                      const QByteArray& secret) override {
        // One save at a time, so two saves of a new item cannot both create it.
        std::lock_guard guard(saving_);
        auto library = loadSecret();
        if (!library)
            return std::unexpected(library.error());
        const Secret& s = **library;
        auto proxy = connect(s);
        if (!proxy)
            return std::unexpected(proxy.error());
        Attributes attributes(service, account);
        auto items = search(s, *proxy, attributes);
        if (!items) {
            s.objectUnref(*proxy);
            return std::unexpected(items.error());
        }
        SecretValue* value = s.valueNew(secret.constData(), secret.size(), "text/plain");
        ErrorHolder holder;
        gboolean stored = false;
        if (*items) {
            // An existing item keeps its label and attributes; only the secret changes.
            stored = s.setItemSecret(item((*items)->data), value, nullptr, &holder.error);
        } else {
            const QByteArray labelBytes = label.toUtf8();
            stored = s.store(*proxy, schema(), attributes.table, SECRET_COLLECTION_DEFAULT,
                             labelBytes.constData(), value, nullptr, &holder.error);
        }
        s.valueUnref(value);
        g_list_free_full(*items, s.objectUnref);
        s.objectUnref(*proxy);
        if (!stored)
            return std::unexpected(failed("The keyring did not store the key", holder.error));
        return {};
    }

    std::expected<void, QString> remove(const QString& service, const QString& account) override {
        auto library = loadSecret();
        if (!library)
            return std::unexpected(library.error());
        const Secret& s = **library;
        auto proxy = connect(s);
        if (!proxy)
            return std::unexpected(proxy.error());
        Attributes attributes(service, account);
        ErrorHolder holder;
        // False without an error only says that nothing matched.
        s.clear(*proxy, schema(), attributes.table, nullptr, &holder.error);
        s.objectUnref(*proxy);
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
