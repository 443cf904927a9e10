#include "UI/ViewModels/Setup/LoginItemRowModel.h"

#include "Support/Desktop/LoginItem.h"
#include "Support/Desktop/SystemSettings.h"

namespace corvane {

LoginItemRowModel::LoginItemRowModel(LoginItem& item, std::function<bool()> openLoginItems, QObject* parent)
    : QObject(parent), item_(&item), openLoginItems_(std::move(openLoginItems)) {
    if (!openLoginItems_)
        openLoginItems_ = [] { return SystemSettings::openLoginItems(); };
    connect(&item, &LoginItem::changed, this, &LoginItemRowModel::changed);
}

bool LoginItemRowModel::isOn() const {
    return item_ && item_->state() != LoginItemState::off;
}

bool LoginItemRowModel::waitsForApproval() const {
    return item_ && item_->state() == LoginItemState::waitingForApproval;
}

std::optional<QString> LoginItemRowModel::failure() const {
    return item_ ? item_->failure() : std::nullopt;
}

void LoginItemRowModel::setOn(bool on) {
    if (item_)
        item_->set(on);
}

void LoginItemRowModel::approve() {
    openLoginItems_();
}

void LoginItemRowModel::activated() {
    if (item_)
        item_->refresh();
}

} // namespace corvane
