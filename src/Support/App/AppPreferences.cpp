#include "Support/App/AppPreferences.h"

#include "Support/Foundation/Log.h"
#include "Support/Foundation/MainThread.h"
#include "Support/Foundation/MainThreadObject.h"
#include "Support/QA/QAMode.h"

#include <QCoreApplication>
#include <QSettings>

#include <cmath>

namespace corvane {

namespace {

class SettingsStore : public PreferenceStore {
public:
    std::optional<QVariant> value(const QString& key) const override {
        if (!settings_.contains(key))
            return std::nullopt;
        return settings_.value(key);
    }
    void setValue(const QString& key, const std::optional<QVariant>& value) override {
        if (value)
            settings_.setValue(key, *value);
        else
            settings_.remove(key);
    }

private:
    QSettings settings_;
};

// Writes stay in memory; reads see them first, then what lies beneath. Removing a key removes
// only what memory holds: the value beneath shows through again, as it would after a restart.
class MemoryStore : public PreferenceStore {
public:
    explicit MemoryStore(std::unique_ptr<PreferenceStore> beneath = nullptr) : beneath_(std::move(beneath)) {}

    std::optional<QVariant> value(const QString& key) const override {
        const auto found = values_.constFind(key);
        if (found != values_.constEnd())
            return *found;
        if (!beneath_)
            return std::nullopt;
        return beneath_->value(key);
    }
    void setValue(const QString& key, const std::optional<QVariant>& value) override {
        if (value)
            values_.insert(key, *value);
        else
            values_.remove(key);
        if (QAMode::isActive())
            Log::info(QStringLiteral("qa mode: kept the preference ") + key + QStringLiteral(" in memory"));
    }

private:
    std::unique_ptr<PreferenceStore> beneath_;
    QHash<QString, QVariant> values_;
};

std::optional<bool> boolFrom(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong ||
        value.typeId() == QMetaType::Double)
        return value.toDouble() != 0;
    const QString text = value.toString();
    if (text == QLatin1String("true") || text == QLatin1String("YES") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("NO") || text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

std::optional<double> doubleFrom(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1.0 : 0.0;
    bool ok = false;
    const double number =
        value.typeId() == QMetaType::QString ? value.toString().toDouble(&ok) : value.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

bool sameValue(const std::optional<QVariant>& a, const std::optional<QVariant>& b) {
    if (!a || !b)
        return a.has_value() == b.has_value();
    return *a == *b || a->toString() == b->toString();
}

} // namespace

std::unique_ptr<PreferenceStore> PreferenceStore::settings() {
    return std::make_unique<SettingsStore>();
}
std::unique_ptr<PreferenceStore> PreferenceStore::memory() {
    return std::make_unique<MemoryStore>();
}
std::unique_ptr<PreferenceStore> PreferenceStore::memoryOver(std::unique_ptr<PreferenceStore> beneath) {
    return std::make_unique<MemoryStore>(std::move(beneath));
}

AppPreferences::AppPreferences(std::unique_ptr<PreferenceStore> store, QHash<QString, QString> overrides,
                               QObject* parent)
    : QObject(parent), store_(std::move(store)), overrides_(std::move(overrides)) {}

AppPreferences& AppPreferences::shared() {
    static AppPreferences* const instance = onMainThread(new AppPreferences(
        QAMode::isActive() ? PreferenceStore::memoryOver(PreferenceStore::settings())
                           : PreferenceStore::settings(),
        launchOverrides(QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList{})));
    return *instance;
}

QHash<QString, QString> AppPreferences::launchOverrides(const QStringList& arguments) {
    QHash<QString, QString> overrides;
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument.size() < 2 || argument[0] != QLatin1Char('-') || argument[1] == QLatin1Char('-'))
            continue;
        overrides.insert(argument.mid(1), arguments[i + 1]);
        ++i;
    }
    return overrides;
}

std::optional<QVariant> AppPreferences::value(const QString& key) const {
    const auto overridden = overrides_.constFind(key);
    if (overridden != overrides_.constEnd())
        return QVariant(*overridden);
    return store_->value(key);
}

void AppPreferences::setValue(const QString& key, const std::optional<QVariant>& value) {
    if (sameValue(store_->value(key), value))
        return;
    store_->setValue(key, value);
    // Observers hear of it on a later turn, never inside the write.
    MainThread::post(this, [this] { emit changed(); });
}

bool AppPreferences::boolValue(const QString& key, bool fallback) const {
    const auto stored = value(key);
    return stored ? boolFrom(*stored).value_or(fallback) : fallback;
}

double AppPreferences::doubleValue(const QString& key, double fallback) const {
    const auto stored = value(key);
    return stored ? doubleFrom(*stored).value_or(fallback) : fallback;
}

int AppPreferences::setupCompletedVersion() const {
    const auto stored = value(setupCompletedVersionKey);
    if (!stored)
        return 0;
    bool ok = false;
    const int version = stored->toString().toInt(&ok);
    if (ok)
        return version;
    const auto number = doubleFrom(*stored);
    return number && std::isfinite(*number) && std::abs(*number) < 1e9 ? static_cast<int>(*number) : 0;
}

QString AppPreferences::shortcut() const {
    const auto stored = value(shortcutKey);
    if (stored && shortcutRawValues.contains(stored->toString()))
        return stored->toString();
    return QStringLiteral("optionCommandA");
}

} // namespace corvane
