#pragma once

#include "Platform/Keyring.h"

#include <map>
#include <mutex>
#include <utility>

namespace corvane {

// A keyring in memory that counts its calls and can be told to fail.
class SimulatedKeyring final : public Keyring {
public:
    struct Item {
        QString label;
        QByteArray secret;
        bool operator==(const Item&) const = default;
    };

    std::expected<std::optional<QByteArray>, QString> read(const QString& service,
                                                           const QString& account) override;
    std::expected<void, QString> save(const QString& service, const QString& account, const QString& label,
                                      const QByteArray& secret) override;
    std::expected<void, QString> remove(const QString& service, const QString& account) override;

    // Every call of read, save and remove so far.
    int calls() const;
    std::optional<Item> item(const QString& service, const QString& account) const;
    void putItem(const QString& service, const QString& account, Item item);

    // Makes every call fail with the text (absent: work again).
    void setUnavailable(std::optional<QString> error);
    // Makes only removals fail with the text.
    void setRemoveFails(std::optional<QString> error);

private:
    using Key = std::pair<QString, QString>;
    mutable std::mutex mutex_;
    std::map<Key, Item> items_;
    int calls_ = 0;
    std::optional<QString> unavailable_;
    std::optional<QString> removeFails_;
};

} // namespace corvane
