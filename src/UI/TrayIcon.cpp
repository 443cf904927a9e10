#include "UI/TrayIcon.h"

#include "Support/L10n.h"
#include "UI/ViewModels/TrayController.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace corvane {

TrayIcon::TrayIcon(TrayController& controller, QObject* parent)
    : QObject(parent), controller_(controller), menu_(std::make_unique<QMenu>()),
      icon_(std::make_unique<QSystemTrayIcon>()) {
    menu_->setAccessibleName(QStringLiteral("Corvane"));
    menu_->addActions(controller_.menu());
    icon_->setIcon(QIcon(QStringLiteral(":/corvane/icons/corvane.svg")));
    icon_->setToolTip(L10n::text("Corvane"));
    icon_->setContextMenu(menu_.get());
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            controller_.activated();
    });
    connect(menu_.get(), &QMenu::aboutToShow, &controller_, &TrayController::refresh);
    connect(&controller_, &TrayController::insertedChanged, this, &TrayIcon::update);
    update();
}

TrayIcon::~TrayIcon() {
    icon_->hide();
}

bool TrayIcon::isAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool TrayIcon::isVisible() const {
    return icon_->isVisible();
}

void TrayIcon::update() {
    icon_->setVisible(controller_.isInserted());
}

} // namespace corvane
