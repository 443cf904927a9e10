#include "UI/Settings/SpeakerNamesRow.h"

#include "Support/Desktop/AccessibilityAccess.h"
#include "Support/Desktop/SystemSettings.h"
#include "Support/Foundation/L10n.h"
#include "UI/Settings/SettingsForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

SpeakerNamesRow::SpeakerNamesRow(AccessibilityAccess* access, QWidget* parent)
    : QWidget(parent), access_(access) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(L10n::text("Speaker names"));
    title->setAccessibleName(title->text());
    layout->addWidget(title);
    layout->addWidget(SettingsForm::note(L10n::text(
        "While Corvane records a huddle, it reads who is in it and who is speaking from the huddle "
        "window, and names each person in the transcript.")));
    untrusted_ =
        SettingsForm::note(L10n::text("Corvane needs Accessibility access to read who is in a huddle and "
                                      "who is speaking. Without it, everyone else in the call is labelled "
                                      "Others."));
    layout->addWidget(untrusted_);
    auto* buttons = new QHBoxLayout;
    openSettings_ = new QPushButton(L10n::text("Open Accessibility Settings…"));
    openSettings_->setAccessibleName(openSettings_->text());
    allow_ = new QPushButton(L10n::text("Allow Access…"));
    allow_->setAccessibleName(allow_->text());
    buttons->addWidget(openSettings_);
    buttons->addWidget(allow_);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(openSettings_, &QPushButton::clicked, this,
            [] { SystemSettings::open(SettingsPane::accessibility); });
    connect(allow_, &QPushButton::clicked, this, [this] {
        if (access_)
            access_->request();
    });
    if (access_)
        connect(access_, &AccessibilityAccess::isTrustedChanged, this, &SpeakerNamesRow::update);
    update();
}

void SpeakerNamesRow::refresh() {
    if (access_)
        access_->refresh();
    update();
}

void SpeakerNamesRow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

void SpeakerNamesRow::update() {
    const bool trusted = access_ && access_->isTrusted();
    untrusted_->setVisible(!trusted);
    openSettings_->setVisible(!trusted);
    allow_->setVisible(!trusted);
}

} // namespace corvane
