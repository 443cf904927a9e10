#include "Support/Config/SummaryKeys.h"

#include "Support/Config/SummaryServices.h"
#include "Support/Config/ToolEnvironment.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/Log.h"
#include "Support/QA/QAMode.h"

#include <QStringDecoder>

namespace corvane::SummaryKeys {

namespace {
std::mutex sharedLock;
std::shared_ptr<Store>& sharedStore() {
    static std::shared_ptr<Store> store;
    return store;
}

std::optional<QString> decodedUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}
} // namespace

QString service() {
    return QStringLiteral("dev.tavlo.corvane.summary");
}

QString label(const QString& variable) {
    return QStringLiteral("Corvane summary API key (") + variable + QLatin1Char(')');
}

Store::Store(std::shared_ptr<Keyring> keyring, bool keepInMemory)
    : keyring_(std::move(keyring)), keepInMemory_(keepInMemory) {}

std::optional<QString> Store::key(const QString& variable) const {
    if (keepInMemory_) {
        std::lock_guard guard(lock_);
        auto it = keptInMemory_.constFind(variable);
        if (it == keptInMemory_.constEnd())
            return std::nullopt;
        return *it;
    }
    auto stored = keyring_->read(service(), variable);
    if (!stored || !*stored)
        return std::nullopt;
    return decodedUtf8(**stored);
}

std::expected<void, QString> Store::save(const QString& key, const QString& variable) {
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty())
        return std::unexpected(L10n::text("The API key is empty."));
    if (keepInMemory_) {
        {
            std::lock_guard guard(lock_);
            keptInMemory_.insert(variable, trimmed);
        }
        Log::info(QStringLiteral("qa mode: kept the summary API key for ") + Log::value(variable) +
                  QStringLiteral(" in memory"));
        return {};
    }
    auto saved = keyring_->save(service(), variable, label(variable), trimmed.toUtf8());
    if (!saved) {
        Log::error(QStringLiteral("the summary API key for ") + Log::value(variable) +
                   QStringLiteral(" could not be saved: ") + Log::value(saved.error()));
        return std::unexpected(saved.error());
    }
    return {};
}

std::expected<void, QString> Store::remove(const QString& variable) {
    if (keepInMemory_) {
        std::lock_guard guard(lock_);
        keptInMemory_.remove(variable);
        return {};
    }
    auto removed = keyring_->remove(service(), variable);
    if (!removed) {
        Log::error(QStringLiteral("the summary API key for ") + Log::value(variable) +
                   QStringLiteral(" could not be removed: ") + Log::value(removed.error()));
        return std::unexpected(removed.error());
    }
    return {};
}

QMap<QString, QString> Store::environment(const QStringList& variables) const {
    QMap<QString, QString> result;
    for (const auto& variable : variables) {
        if (auto found = key(variable))
            result.insert(variable, *found);
    }
    return result;
}

std::shared_ptr<Store> shared() {
    std::lock_guard guard(sharedLock);
    auto& store = sharedStore();
    if (!store) {
        const bool qa = QAMode::isActive();
        store = std::make_shared<Store>(qa ? nullptr : Keyring::system(), qa);
    }
    return store;
}

void provideToTheTool() {
    ToolEnvironment::setSummaryKeyProvider([] {
        const auto keys = environment(SummaryServices::everyKeyVariable());
        return std::map<QString, QString>(keys.toStdMap());
    });
}

void setShared(std::shared_ptr<Store> store) {
    std::lock_guard guard(sharedLock);
    sharedStore() = std::move(store);
}

} // namespace corvane::SummaryKeys
