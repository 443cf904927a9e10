#include "Support/Desktop/LoginItem.h"

#include "Platform/AutostartEntry.h"
#include "Support/Foundation/Log.h"
#include "Support/QA/QAHooks.h"
#include "Support/QA/QAMode.h"

namespace corvane {

LoginItem::LoginItem(AutostartEntry& entry, std::optional<bool> qaMode, QObject* parent)
    : QObject(parent), entry_(entry), qaMode_(qaMode.value_or(QAMode::isActive())) {
    refresh();
}

void LoginItem::refresh() {
    if (const auto forced = QAHooks::forcedLoginItemState())
        state_ = *forced;
    else
        state_ = entry_.isEnabled() ? LoginItemState::on : LoginItemState::off;
    emit changed();
}

void LoginItem::set(bool enabled) {
    if (qaMode_) {
        Log::info(QStringLiteral("qa mode: refused to ") +
                  (enabled ? QStringLiteral("register") : QStringLiteral("unregister")) +
                  QStringLiteral(" the login item, because it would change the owner's Login Items"));
        state_ = enabled ? LoginItemState::on : LoginItemState::off;
        emit changed();
        return;
    }
    failure_.reset();
    const auto changedEntry = enabled ? entry_.enable() : entry_.disable();
    if (!changedEntry) {
        failure_ = changedEntry.error();
        Log::error(QStringLiteral("changing launch at login failed: ") + Log::value(changedEntry.error()));
    }
    refresh();
}

} // namespace corvane
