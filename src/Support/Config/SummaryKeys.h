#pragma once

#include "Platform/Keyring.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <expected>
#include <memory>
#include <mutex>
#include <optional>

namespace corvane::SummaryKeys {

// The keyring service under which every summary key is stored, one item per key variable.
QString service();
// The label a key's item gets when it is created.
QString label(const QString& variable);

// The summary API keys: in the keyring, or, in QA mode, in memory only.
class Store {
public:
    // keepInMemory: never touch the keyring (QA mode); the keys live as long as the store.
    Store(std::shared_ptr<Keyring> keyring, bool keepInMemory);

    // The stored key as stored; absent when there is none, when the keyring fails, or when the
    // stored bytes are not UTF-8.
    std::optional<QString> key(const QString& variable) const;
    // Stores the key trimmed of white space at both ends. An empty key is refused and leaves an
    // existing one alone. The error is a text for the user and never holds the key.
    std::expected<void, QString> save(const QString& key, const QString& variable);
    // Deletes the key; a missing key is not an error, a keyring that fails is.
    std::expected<void, QString> remove(const QString& variable);
    // Variable name to key, for the given variables that have a key.
    QMap<QString, QString> environment(const QStringList& variables) const;

    bool keepsKeysInMemory() const { return keepInMemory_; }

private:
    std::shared_ptr<Keyring> keyring_;
    bool keepInMemory_;
    mutable std::mutex lock_;
    QMap<QString, QString> keptInMemory_;
};

// The process-wide store: in memory in QA mode, else the desktop's keyring. Created at first use;
// callers hold it for the call, so a replacement never pulls it away mid-call.
std::shared_ptr<Store> shared();
// Replaces the process-wide store (tests).
void setShared(std::shared_ptr<Store> store);

// Hands the stored keys to every run of the command line tool (ToolEnvironment::environment).
void provideToTheTool();

inline std::optional<QString> key(const QString& variable) {
    return shared()->key(variable);
}
inline std::expected<void, QString> save(const QString& key, const QString& variable) {
    return shared()->save(key, variable);
}
inline std::expected<void, QString> remove(const QString& variable) {
    return shared()->remove(variable);
}
inline QMap<QString, QString> environment(const QStringList& variables) {
    return shared()->environment(variables);
}

} // namespace corvane::SummaryKeys
