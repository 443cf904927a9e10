#include "Support/Desktop/HotKey.h"

#include "Support/Foundation/Log.h"

#include <QPointer>

namespace corvane {

QString rawValue(HotKey::Shortcut shortcut) {
    switch (shortcut) {
    case HotKey::Shortcut::off:
        return QStringLiteral("off");
    case HotKey::Shortcut::optionCommandA:
        return QStringLiteral("optionCommandA");
    case HotKey::Shortcut::controlOptionCommandA:
        return QStringLiteral("controlOptionCommandA");
    case HotKey::Shortcut::optionCommandR:
        return QStringLiteral("optionCommandR");
    }
    return {};
}

template <> std::optional<HotKey::Shortcut> fromRaw<HotKey::Shortcut>(const QString& raw) {
    for (const auto shortcut : {HotKey::Shortcut::off, HotKey::Shortcut::optionCommandA,
                                HotKey::Shortcut::controlOptionCommandA, HotKey::Shortcut::optionCommandR}) {
        if (rawValue(shortcut) == raw)
            return shortcut;
    }
    return std::nullopt;
}

std::optional<HotKeyCombination> HotKey::combination(Shortcut shortcut) {
    switch (shortcut) {
    case Shortcut::off:
        return std::nullopt;
    case Shortcut::optionCommandA:
        return HotKeyCombination{QChar('A'), false, true, true};
    case Shortcut::controlOptionCommandA:
        return HotKeyCombination{QChar('A'), true, true, true};
    case Shortcut::optionCommandR:
        return HotKeyCombination{QChar('R'), false, true, true};
    }
    return std::nullopt;
}

HotKey::Shortcut HotKey::fromPreference(const QString& raw) {
    return fromRaw<Shortcut>(raw).value_or(Shortcut::optionCommandA);
}

QString HotKey::spelled(Shortcut shortcut, const std::function<QString(const QString&)>& localize) {
    const auto keys = combination(shortcut).value_or(*combination(Shortcut::optionCommandA));
    QStringList parts;
    if (keys.control)
        parts << localize(QStringLiteral("Control"));
    if (keys.alt)
        parts << localize(QStringLiteral("Option"));
    if (keys.super)
        parts << localize(QStringLiteral("Command"));
    parts << QString(keys.key);
    return parts.join('-');
}

HotKey::HotKey(GlobalHotKey& backend, std::function<QString()> preference, QObject* parent)
    : QObject(parent), backend_(backend), preference_(std::move(preference)) {}

void HotKey::registerAction(std::function<void()> action) {
    action_ = std::move(action);
    refresh();
}

void HotKey::refresh() {
    const Shortcut chosen = fromPreference(preference_ ? preference_() : QString());
    if (registered_ == chosen)
        return;
    if (grabbed_) {
        backend_.release();
        grabbed_ = false;
    }
    // Kept even when the grab fails, so that it is not tried again until the choice changes.
    registered_ = chosen;
    const auto keys = combination(chosen);
    if (!keys)
        return;
    QPointer<HotKey> self(this);
    const auto grabbed = backend_.grab(*keys, [self] {
        if (self && self->action_)
            self->action_();
    });
    if (grabbed) {
        grabbed_ = true;
        return;
    }
    if (grabbed.error().kind == HotKeyFailure::Kind::unavailable) {
        if (!std::exchange(toldUnavailable_, true))
            Log::info("this desktop offers no global shortcut, Corvane works without one");
        return;
    }
    Log::error("could not register Corvane shortcut: " + QString::number(grabbed.error().status));
}

} // namespace corvane
