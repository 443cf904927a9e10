#include "UI/Setup/LoginItemRow.h"

#include "Support/Foundation/L10n.h"
#include "UI/Design/Accessibility.h"
#include "UI/Design/ControlSize.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/DisplayOptions.h"
#include "UI/Design/Foreground.h"
#include "UI/Design/Motion.h"
#include "UI/Design/PlainText.h"
#include "UI/Design/ScaledSpacing.h"
#include "UI/Design/ShapeAwareButton.h"
#include "UI/Design/TextRole.h"
#include "UI/Design/TextScale.h"
#include "UI/Panels/MotionTransitions.h"
#include "UI/ViewModels/Setup/LoginItemRowModel.h"

#include <QCheckBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace corvane {

LoginItemRow::LoginItemRow(LoginItemRowModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("loginItemRow"));
    // A container: the toggle, the approval link and the failure stay reachable on their own.
    Design::setAccessible(this, QAccessible::Grouping, QString());
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);

    toggle_ = new QCheckBox(L10n::text("Open Corvane at login"));
    toggle_->setObjectName(QStringLiteral("openAtLogin"));
    toggle_->setAccessibleName(toggle_->text());
    Design::scaledControls(toggle_, ControlSize::regular);
    connect(toggle_, &QCheckBox::toggled, this, [this](bool on) { model_.setOn(on); });
    layout_->addWidget(toggle_);

    approval_ = new QWidget;
    approval_->setObjectName(QStringLiteral("approval"));
    approvalLine_ = new QHBoxLayout(approval_);
    approvalLine_->setContentsMargins(0, 0, 0, 0);
    auto* waiting = Design::plainLabel(L10n::text("Waiting for approval in System Settings"));
    Design::setTextRole(waiting, TextRole::secondaryLine);
    Design::setForeground(waiting, HierarchicalStyle::secondary);
    auto* approve =
        new ShapeAwareButton(ShapeAwareButton::Variant::link, L10n::text("Approve in Login Items…"));
    approve->setObjectName(QStringLiteral("approve"));
    approve->setAccessibleName(approve->text());
    connect(approve, &QAbstractButton::clicked, this, [this] { model_.approve(); });
    approvalLine_->addWidget(waiting);
    approvalLine_->addWidget(approve);
    approvalLine_->addStretch(1);
    layout_->addWidget(approval_);

    failure_ = Design::plainLabel();
    failure_->setObjectName(QStringLiteral("failure"));
    failure_->setWordWrap(true);
    failure_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Design::setTextRole(failure_, TextRole::secondaryLine);
    Design::setForeground(failure_, HierarchicalStyle::primary);
    layout_->addWidget(failure_);
    layout_->addStretch(1);

    connect(&model_, &LoginItemRowModel::changed, this, &LoginItemRow::update);
    // Back from the desktop's settings: the approval may have come.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            model_.activated();
    });
    update();
}

void LoginItemRow::update() {
    {
        const QSignalBlocker blocker(toggle_);
        toggle_->setChecked(model_.isOn());
    }
    const bool waits = model_.waitsForApproval();
    if (waits && !approval_->isVisibleTo(this) && isVisible()) {
        // The approval line comes with the state's motion.
        const bool reduce = DisplayOptions::current().reducesMotion;
        approval_->show();
        playTransition(approval_, {Motion::policy(Motion::state, reduce), 0, 0, 1, {}, {}, 1, 1});
    }
    approval_->setVisible(waits);
    const auto failure = model_.failure();
    failure_->setText(failure.value_or(QString()));
    failure_->setAccessibleName(failure_->text());
    failure_->setVisible(failure.has_value());
}

void LoginItemRow::keepSizes() {
    const double k = Design::scale(this).factor();
    ScaledSpacing::set(layout_, 8 * k);
    ScaledSpacing::set(approvalLine_, 8 * k);
}

bool LoginItemRow::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (ScaledSpacing::mayHaveRescaled(event))
        keepSizes();
    return handled;
}

} // namespace corvane
