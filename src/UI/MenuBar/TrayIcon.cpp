#include "UI/MenuBar/TrayIcon.h"

#include "Support/Foundation/L10n.h"
#include "UI/Design/PlainText.h"
#include "UI/MenuBar/MenuBarGlyphs.h"
#include "UI/ViewModels/MenuBar/MenuBarPresentation.h"
#include "UI/ViewModels/MenuBar/TrayController.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPalette>
#include <QSystemTrayIcon>

namespace corvane {

TrayIcon::TrayIcon(TrayController& controller, MenuBarPresentation* presentation, QObject* parent)
    : QObject(parent), controller_(controller), presentation_(presentation), menu_(std::make_unique<QMenu>()),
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
    if (presentation_) {
        connect(presentation_, &MenuBarPresentation::snapshotChanged, this, &TrayIcon::draw);
        // The glyph is drawn in the panel's text colour: redrawn when the desktop's colours change.
        qApp->installEventFilter(this);
        draw();
    }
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

QRect TrayIcon::geometry() const {
    return icon_->geometry();
}

QString TrayIcon::toolTip() const {
    return icon_->toolTip();
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp &&
        (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange))
        draw();
    return QObject::eventFilter(watched, event);
}

QColor TrayIcon::ink(const QPalette& palette) {
    return palette.color(QPalette::Active, QPalette::WindowText);
}

void TrayIcon::draw() {
    const auto& snapshot = presentation_->snapshot();
    const QColor ink = TrayIcon::ink(QApplication::palette());
    // A tray cannot bounce: a new note sets the icon again, which hosts that animate a new icon show.
    if (snapshot.readyCount != drawnReadyCount_)
        icon_->setIcon(QIcon());
    drawnReadyCount_ = snapshot.readyCount;
    icon_->setIcon(MenuBarGlyphs::trayIcon(snapshot.glyph, ink));
    // Hosts of the status notifier item render its tooltip as markup; the name in it is escaped.
    icon_->setToolTip(Design::plainToolTip(MenuBarPresentation::tooltip(snapshot)));
}

void TrayIcon::update() {
    icon_->setVisible(controller_.isInserted());
}

} // namespace corvane
