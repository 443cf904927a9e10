#pragma once

#include <QByteArray>
#include <QString>

#include <expected>
#include <memory>
#include <optional>

namespace corvane {

// The user's store of secrets, one item per (service, account). Errors are texts for the user:
// they say what went wrong and never contain a secret.
class Keyring {
public:
    virtual ~Keyring() = default;

    // The item's secret; absent when there is no such item.
    virtual std::expected<std::optional<QByteArray>, QString> read(const QString& service,
                                                                   const QString& account) = 0;
    // Replaces the secret of an existing item, keeping its label, or creates the item with `label`.
    virtual std::expected<void, QString> save(const QString& service, const QString& account,
                                              const QString& label, const QByteArray& secret) = 0;
    // Deletes the item; a missing item is not an error.
    virtual std::expected<void, QString> remove(const QString& service, const QString& account) = 0;

    // The desktop's keyring: the Secret Service on the session bus. Secrets never go to a file of
    // ours; without a Secret Service every call fails.
    static std::shared_ptr<Keyring> system();
};

} // namespace corvane
