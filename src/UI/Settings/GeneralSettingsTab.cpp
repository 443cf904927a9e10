#include "UI/Settings/GeneralSettingsTab.h"

#include "Support/App/AppPreferences.h"
#include "Support/App/AppVersion.h"
#include "Support/App/LegalPages.h"
#include "Support/Desktop/ExternalOpener.h"
#include "Support/Desktop/SystemSettings.h"
#include "Support/Foundation/L10n.h"
#include "UI/Design/PlainText.h"
#include "UI/Design/RowOrColumnLayout.h"
#include "UI/Settings/SettingsForm.h"
#include "UI/ViewModels/Settings/SettingsState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace corvane {

namespace {
QCheckBox* toggle(QFormLayout* form, const char* title, std::function<void(bool)> set) {
    auto* box = new QCheckBox(L10n::text(title));
    box->setAccessibleName(L10n::text(title));
    QObject::connect(box, &QCheckBox::toggled, box, std::move(set));
    form->addRow(box);
    return box;
}

QPushButton* button(const char* title, std::function<void()> action) {
    auto* b = new QPushButton(L10n::text(title));
    b->setAccessibleName(L10n::text(title));
    QObject::connect(b, &QPushButton::clicked, b, [action = std::move(action)] {
        if (action)
            action();
    });
    return b;
}
} // namespace

GeneralSettingsTab::GeneralSettingsTab(SettingsState& state, AppPreferences& preferences, Actions actions,
                                       QWidget* parent)
    : QWidget(parent), preferences_(preferences) {
    using SettingsForm::addRow;
    auto* layout = new QVBoxLayout(this);

    QFormLayout* you = SettingsForm::section(layout, "General");
    addRow(you, "Your name", SettingsForm::draftField(state, SettingsState::Draft::ownerName));
    shortcut_ = SettingsForm::picker(SettingsChoices::shortcuts(),
                                     [this](const QVariant& v) { preferences_.setShortcut(v.toString()); });
    addRow(you, "Corvane shortcut", shortcut_);
    showTime_ = toggle(you, "Show recording time in the menu bar",
                       [this](bool on) { preferences_.setShowRecordingTime(on); });
    showIndicator_ = toggle(you, "Show the recording indicator",
                            [this](bool on) { preferences_.setShowRecordingIndicator(on); });
    showMeters_ = toggle(you, "Show level meters", [this](bool on) { preferences_.setShowLevelMeters(on); });
    showTray_ =
        toggle(you, "Show Corvane in the menu bar", [this](bool on) { preferences_.setShowMenuBar(on); });
    you->addRow(
        SettingsForm::note(L10n::text("Corvane keeps listening while its menu bar icon is hidden. Open "
                                      "Settings from the Calls window with Command-comma.")));
    if (actions.loginItemRow)
        you->addRow(actions.loginItemRow);

    QFormLayout* notices = SettingsForm::section(layout, "Notices");
    systemOnly_ = toggle(notices, "System notifications only",
                         [this](bool on) { preferences_.setSystemNotificationsOnly(on); });
    notices->addRow(SettingsForm::note(L10n::text(
        "In-app notices stay visible when macOS suppresses banners, but can also appear during Focus. "
        "Enable system notifications only to let macOS control all delivery.")));
    // Side by side where they fit, one under the other at large text.
    auto* noticeButtons = new RowOrColumnLayout(false);
    noticeButtons->addWidget(button("Allow Notifications…", actions.allowNotifications));
    noticeButtons->addWidget(
        button("Open Notification Settings…", [] { SystemSettings::open(SettingsPane::notifications); }));
    notices->addRow(noticeButtons);
    noticeTimeout_ = SettingsForm::picker(SettingsChoices::noticeTimeouts(), [this](const QVariant& v) {
        preferences_.setNoticeTimeout(v.toDouble());
    });
    addRow(notices, "Notice timeout", noticeTimeout_);
    textSize_ = SettingsForm::picker(SettingsChoices::textSizes(),
                                     [this](const QVariant& v) { preferences_.setTextScale(v.toDouble()); });
    addRow(notices, "Text size", textSize_);
    notices->addRow(button("Run Setup Again…", actions.runSetupAgain));

    QFormLayout* updates = SettingsForm::section(layout, "Updates");
    updates->addRow(SettingsForm::note(
        L10n::text("This copy of Corvane was built on this Mac, so it does not update itself.")));
    auto* version = Design::plainLabel(AppVersion::display());
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addRow(updates, "Version", version);
    version->setAccessibleDescription(version->text());
    auto* links = new RowOrColumnLayout(false);
    links->addWidget(button("Privacy Policy", [] { ExternalOpener::open(LegalPages::privacyPolicy()); }));
    links->addWidget(button("Terms of Service", [] { ExternalOpener::open(LegalPages::termsOfService()); }));
    updates->addRow(links);
    layout->addStretch();

    connect(&preferences_, &AppPreferences::changed, this, &GeneralSettingsTab::refresh);
    refresh();
}

void GeneralSettingsTab::refresh() {
    SettingsForm::showChoices(shortcut_, SettingsChoices::shortcuts(), preferences_.shortcut());
    SettingsForm::showChoices(noticeTimeout_, SettingsChoices::noticeTimeouts(),
                              preferences_.noticeTimeout());
    SettingsForm::showChoices(textSize_, SettingsChoices::textSizes(), preferences_.textScale());
    const std::pair<QCheckBox*, bool> toggles[] = {{showTime_, preferences_.showRecordingTime()},
                                                   {showIndicator_, preferences_.showRecordingIndicator()},
                                                   {showMeters_, preferences_.showLevelMeters()},
                                                   {showTray_, preferences_.showMenuBar()},
                                                   {systemOnly_, preferences_.systemNotificationsOnly()}};
    for (const auto& [box, on] : toggles) {
        const QSignalBlocker blocker(box);
        box->setChecked(on);
    }
}

} // namespace corvane
