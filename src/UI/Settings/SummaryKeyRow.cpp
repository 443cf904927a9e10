#include "UI/Settings/SummaryKeyRow.h"

#include "Support/Foundation/L10n.h"
#include "UI/Design/DisplayOptions.h"
#include "UI/Design/PlainText.h"
#include "UI/Design/SymbolImage.h"
#include "UI/Panels/MotionTransitions.h"
#include "UI/Settings/SettingsForm.h"
#include "UI/ViewModels/Settings/SettingsState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

SummaryKeyRow::SummaryKeyRow(SettingsState& state, QWidget* parent) : QWidget(parent), state_(state) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    saved_ = new QWidget;
    auto* savedLine = new QHBoxLayout(saved_);
    savedLine->setContentsMargins(0, 0, 0, 0);
    // The check mark in the secondary tone, as large as the row's text: no symbol role.
    auto* mark = new SymbolImage(
        Symbol{QStringLiteral("checkmark.circle.fill"), std::nullopt, Symbol::Tone::secondary}, std::nullopt,
        TextWeight::regular);
    mark->setObjectName(QStringLiteral("savedMark"));
    mark_ = mark;
    auto* savedText = Design::plainLabel(L10n::text("Saved in your Keychain"));
    savedText->setAccessibleName(savedText->text());
    auto* replace = new QPushButton(L10n::text("Replace…"));
    replace->setAccessibleName(replace->text());
    auto* remove = new QPushButton(L10n::text("Remove"));
    remove->setAccessibleName(remove->text());
    savedLine->addWidget(mark);
    savedLine->addWidget(savedText, 1);
    savedLine->addWidget(replace);
    savedLine->addWidget(remove);
    layout->addWidget(saved_);

    entry_ = new QWidget;
    auto* entryLine = new QHBoxLayout(entry_);
    entryLine->setContentsMargins(0, 0, 0, 0);
    field_ = new QLineEdit;
    field_->setEchoMode(QLineEdit::Password);
    field_->setPlaceholderText(L10n::text("Paste your key"));
    field_->setAccessibleName(L10n::text("API key"));
    save_ = new QPushButton(L10n::text("Save"));
    save_->setAccessibleName(save_->text());
    cancel_ = new QPushButton(L10n::text("Cancel"));
    cancel_->setAccessibleName(cancel_->text());
    entryLine->addWidget(field_, 1);
    entryLine->addWidget(save_);
    entryLine->addWidget(cancel_);
    layout->addWidget(entry_);

    refusalLine_ = Design::plainLabel();
    refusalLine_->setWordWrap(true);
    layout->addWidget(refusalLine_);

    connect(field_, &QLineEdit::textChanged, this,
            [this] { save_->setEnabled(!field_->text().trimmed().isEmpty()); });
    connect(field_, &QLineEdit::returnPressed, this, &SummaryKeyRow::save);
    connect(save_, &QPushButton::clicked, this, &SummaryKeyRow::save);
    // A refusal stays until the next attempt: Cancel and Replace… bring it back with the field.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        replacing_ = false;
        field_->clear();
        refresh();
    });
    connect(replace, &QPushButton::clicked, this, [this] {
        replacing_ = true;
        refresh();
        field_->setFocus();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        refusal_ = state_.removeSummaryKey() ? Refusal::none : Refusal::remove;
        replacing_ = false;
        refresh();
    });
    connect(&state_, &SettingsState::changed, this, &SummaryKeyRow::refresh);
    save_->setEnabled(false);
    refresh();
}

bool SummaryKeyRow::isEntering() const {
    return !state_.hasSummaryKey() || replacing_;
}

void SummaryKeyRow::save() {
    const QString key = field_->text().trimmed();
    if (key.isEmpty())
        return;
    if (state_.saveSummaryKey(key)) {
        replacing_ = false;
        refusal_ = Refusal::none;
        field_->clear();
        ++saves_;
        refresh();
        playBounce(mark_, false, DisplayOptions::current().reducesMotion);
        return;
    }
    // The typed key stays so that Save can be tried again.
    refusal_ = Refusal::save;
    refresh();
}

void SummaryKeyRow::refresh() {
    const bool entering = isEntering();
    SettingsForm::setShown(saved_, !entering);
    SettingsForm::setShown(entry_, entering);
    cancel_->setVisible(entering && state_.hasSummaryKey());
    QString refusal;
    // A refused save belongs to the field it was typed in.
    if (refusal_ == Refusal::save && entering)
        refusal = L10n::text("The Keychain did not accept the key. Try again.");
    else if (refusal_ == Refusal::remove && state_.summaryKeyError())
        refusal = L10n::text("The Keychain did not remove the key. Try again.");
    refusalLine_->setText(refusal);
    refusalLine_->setAccessibleName(refusal);
    SettingsForm::setShown(refusalLine_, !refusal.isEmpty());
}

} // namespace corvane
