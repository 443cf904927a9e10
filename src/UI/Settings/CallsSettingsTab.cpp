#include "UI/Settings/CallsSettingsTab.h"

#include "Support/App/AppPreferences.h"
#include "Support/Foundation/L10n.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/DesignFont.h"
#include "UI/Design/ElidedCheckBox.h"
#include "UI/Design/PlainText.h"
#include "UI/Design/SymbolRenderer.h"
#include "UI/Design/TabOrder.h"
#include "UI/Settings/SettingsForm.h"
#include "UI/Settings/SpeakerNamesRow.h"
#include "UI/ViewModels/Settings/SettingsState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace corvane {

CallsSettingsTab::CallsSettingsTab(SettingsState& state, AppPreferences& preferences,
                                   AccessibilityAccess* access, QWidget* parent)
    : QWidget(parent), state_(state), preferences_(preferences) {
    auto* layout = new QVBoxLayout(this);
    QFormLayout* watched = SettingsForm::section(layout, "Watched apps");
    auto* rows = new QWidget;
    apps_ = new QVBoxLayout(rows);
    apps_->setContentsMargins(0, 0, 0, 0);
    watched->addRow(rows);
    auto* add = new QPushButton(L10n::text("Add App…"));
    add->setAccessibleName(add->text());
    connect(add, &QPushButton::clicked, this, [this] { state_.addApp(); });
    watched->addRow(add);

    QFormLayout* huddles = SettingsForm::section(layout, "Slack huddles");
    speakerNames_ = new SpeakerNamesRow(access);
    huddles->addRow(speakerNames_);

    QFormLayout* recording = SettingsForm::section(layout, "Recording");
    promptTimeout_ =
        SettingsForm::picker({}, [this](const QVariant& v) { state_.setPromptTimeout(v.toDouble()); });
    SettingsForm::addRow(recording, "Prompt timeout", promptTimeout_);
    silence_ = SettingsForm::picker(SettingsChoices::silenceLimits(), [this](const QVariant& v) {
        preferences_.setManualSilenceMinutes(v.toDouble());
    });
    SettingsForm::addRow(recording, "Stop manual recordings after silence", silence_);
    recording->addRow(SettingsForm::note(L10n::text(
        "Recordings stop when the Mac sleeps. A call that continues after wake starts a new recording.")));
    layout->addStretch();

    connect(&state_, &SettingsState::changed, this, &CallsSettingsTab::refresh);
    connect(&preferences_, &AppPreferences::changed, this, &CallsSettingsTab::refresh);
    refresh();
}

void CallsSettingsTab::refresh() {
    SettingsForm::showChoices(promptTimeout_, SettingsChoices::promptTimeouts(state_.promptTimeoutChoices()),
                              state_.promptTimeout());
    SettingsForm::showChoices(silence_, SettingsChoices::silenceLimits(),
                              preferences_.manualSilenceMinutes());
    rebuildApps();
}

void CallsSettingsTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Moved into its window, the tab's stops take their place in the window's order again.
    Design::tabInLayoutOrder(this);
}

void CallsSettingsTab::rebuildApps() {
    // Rows are rebuilt only when the list changed, so a click is never lost to a rebuild.
    const QList<WatchedApp>& apps = state_.watchedApps();
    if (shownApps_ == apps && apps_->count() == apps.size())
        return;
    shownApps_ = apps;
    while (QLayoutItem* item = apps_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const WatchedApp& app : apps) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* enabled = new ElidedCheckBox(app.name);
        enabled->setChecked(app.enabled);
        auto* always = new QCheckBox(L10n::text("Always take notes"));
        always->setAccessibleName(always->text());
        always->setChecked(app.autoRecord);
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("removeApp"));
        const QString removeName = L10n::filled("Remove %@", {app.name});
        remove->setToolTip(Design::plainToolTip(removeName));
        remove->setAccessibleName(removeName);
        remove->setAutoRaise(true);
        line->addWidget(enabled, 1);
        line->addWidget(always);
        line->addWidget(remove);
        connect(enabled, &QCheckBox::toggled, this, [this, app](bool on) { state_.setEnabled(on, app); });
        connect(always, &QCheckBox::toggled, this, [this, app](bool on) { state_.setAutoRecord(on, app); });
        connect(remove, &QToolButton::clicked, this, [this, app] { state_.remove(app); });
        apps_->addWidget(row);
    }
    sizeRemoveSymbols();
    // Made after the rest of the tab, the rows would come last in the Tab order.
    Design::tabInLayoutOrder(this);
}

void CallsSettingsTab::sizeRemoveSymbols() {
    const int side = int(std::lround(16 * Design::scale(this).factor() * Design::fontRatio()));
    for (QToolButton* remove : findChildren<QToolButton*>(QStringLiteral("removeApp"))) {
        if (remove->iconSize() == QSize(side, side) && !remove->icon().isNull())
            continue;
        remove->setIconSize(QSize(side, side));
        remove->setIcon(QIcon(
            QPixmap::fromImage(Design::renderSymbol(QStringLiteral("minus.circle"), side, devicePixelRatioF(),
                                                    palette().color(QPalette::ButtonText)))));
    }
}

bool CallsSettingsTab::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (Design::mayChangeScale(event))
        sizeRemoveSymbols();
    return handled;
}

} // namespace corvane
