#include "UI/Settings/StorageSettingsTab.h"

#include "Support/Desktop/ExternalOpener.h"
#include "Support/Foundation/L10n.h"
#include "UI/Design/PlainText.h"
#include "UI/Settings/SettingsForm.h"
#include "UI/ViewModels/Settings/SettingsState.h"

#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace corvane {

StorageSettingsTab::StorageSettingsTab(SettingsState& state, const QString& home, QWidget* parent)
    : QWidget(parent), state_(state) {
    auto* layout = new QVBoxLayout(this);
    QFormLayout* form = SettingsForm::section(layout, "Storage");
    auto* folder = Design::plainLabel(QDir::toNativeSeparators(home));
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    folder->setWordWrap(true);
    SettingsForm::addRow(form, "Folder", folder);
    folder->setAccessibleDescription(folder->text());
    size_ = Design::plainLabel(state_.storageSize());
    SettingsForm::addRow(form, "Size on disk", size_);
    auto* buttons = new QHBoxLayout;
    const std::pair<const char*, QString> opens[] = {{"Open Folder", home},
                                                     {"Open Logs", home + QStringLiteral("/logs")}};
    for (const auto& [title, path] : opens) {
        auto* button = new QPushButton(L10n::text(title));
        button->setAccessibleName(button->text());
        connect(button, &QPushButton::clicked, this,
                [path] { ExternalOpener::open(QUrl::fromLocalFile(path)); });
        buttons->addWidget(button);
    }
    buttons->addStretch();
    form->addRow(buttons);
    form->addRow(SettingsForm::note(
        L10n::text("Each call is a folder of audio, transcript and summary files. Moving a "
                   "call to Trash in the Calls window is undoable.")));
    layout->addStretch();
    connect(&state_, &SettingsState::changed, this, [this] {
        size_->setText(state_.storageSize());
        size_->setAccessibleDescription(size_->text());
    });
    size_->setAccessibleDescription(size_->text());
}

} // namespace corvane
