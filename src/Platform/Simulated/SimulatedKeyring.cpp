#include "Platform/Simulated/SimulatedKeyring.h"

namespace corvane {

std::expected<std::optional<QByteArray>, QString> SimulatedKeyring::read(const QString& service,
                                                                         const QString& account) {
    std::lock_guard guard(mutex_);
    ++calls_;
    if (unavailable_)
        return std::unexpected(*unavailable_);
    auto it = items_.find({service, account});
    if (it == items_.end())
        return std::optional<QByteArray>();
    return std::optional<QByteArray>(it->second.secret);
}

std::expected<void, QString> SimulatedKeyring::save(const QString& service, const QString& account,
                                                    const QString& label, const QByteArray& secret) {
    std::lock_guard guard(mutex_);
    ++calls_;
    if (unavailable_)
        return std::unexpected(*unavailable_);
    auto [it, inserted] = items_.try_emplace({service, account}, Item{label, secret});
    if (!inserted)
        it->second.secret = secret;
    return {};
}

std::expected<void, QString> SimulatedKeyring::remove(const QString& service, const QString& account) {
    std::lock_guard guard(mutex_);
    ++calls_;
    if (unavailable_)
        return std::unexpected(*unavailable_);
    if (removeFails_)
        return std::unexpected(*removeFails_);
    items_.erase({service, account});
    return {};
}

int SimulatedKeyring::calls() const {
    std::lock_guard guard(mutex_);
    return calls_;
}

std::optional<SimulatedKeyring::Item> SimulatedKeyring::item(const QString& service,
                                                             const QString& account) const {
    std::lock_guard guard(mutex_);
    auto it = items_.find({service, account});
    if (it == items_.end())
        return std::nullopt;
    return it->second;
}

void SimulatedKeyring::putItem(const QString& service, const QString& account, Item item) {
    std::lock_guard guard(mutex_);
    items_[{service, account}] = std::move(item);
}

void SimulatedKeyring::setUnavailable(std::optional<QString> error) {
    std::lock_guard guard(mutex_);
    unavailable_ = std::move(error);
}

void SimulatedKeyring::setRemoveFails(std::optional<QString> error) {
    std::lock_guard guard(mutex_);
    removeFails_ = std::move(error);
}

} // namespace corvane
