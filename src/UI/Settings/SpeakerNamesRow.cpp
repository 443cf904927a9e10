#include "UI/Settings/SpeakerNamesRow.h"

#include "Support/Desktop/AccessibilityAccess.h"
#include "Support/Desktop/SystemSettings.h"
#include "Support/Foundation/L10n.h"
#include "UI/Design/Accessibility.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/Foreground.h"
#include "UI/Design/PlainText.h"
#include "UI/Design/ShapeAwareButton.h"
#include "UI/Design/SymbolImage.h"
#include "UI/Settings/SettingsForm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace corvane {

namespace {
QLabel* explanation(const QString& text, QWidget* parent) {
    auto* label = Design::plainLabel(text, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Design::setTextRole(label, TextRole::secondaryLine);
    Design::setForeground(label, HierarchicalStyle::secondary);
    label->setAccessibleName(text);
    return label;
}
} // namespace

SpeakerNamesRow::SpeakerNamesRow(AccessibilityAccess* access, QWidget* parent)
    : QWidget(parent), access_(access) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // No symbol role: the symbol takes the row's own font.
    symbol_ = new SymbolImage(Symbol{QStringLiteral("circle"), std::nullopt, Symbol::Tone::fill},
                              std::nullopt, TextWeight::medium, this);
    Design::setTextRole(symbol_, TextRole::body);
    row->addWidget(symbol_, 0, Qt::AlignTop | Qt::AlignHCenter);

    auto* texts = new QVBoxLayout;
    auto* title = Design::plainLabel(L10n::text("Speaker names"), this);
    Design::setTextRole(title, TextRole::body, TextWeight::medium);
    title->setAccessibleName(title->text());
    texts->addWidget(title);
    trusted_ = explanation(L10n::text("While Corvane records a huddle, it reads who is in it and who is "
                                      "speaking from the huddle window, and names each person in the "
                                      "transcript."),
                           this);
    texts->addWidget(trusted_);
    untrusted_ =
        explanation(L10n::text("Corvane needs Accessibility access to read who is in a huddle and who is "
                               "speaking. Without it, everyone else in the call is labelled Others."),
                    this);
    texts->addWidget(untrusted_);
    openSettings_ = new ShapeAwareButton(ShapeAwareButton::Variant::link,
                                         L10n::text("Open Accessibility Settings…"), this);
    openSettings_->setAccessibleName(openSettings_->text());
    texts->addWidget(openSettings_, 0, Qt::AlignLeft);
    row->addLayout(texts, 1);

    allow_ = new QPushButton(L10n::text("Allow Access…"), this);
    allow_->setAccessibleName(allow_->text());
    row->addWidget(allow_, 0, Qt::AlignTop);

    connect(openSettings_, &QAbstractButton::clicked, this,
            [] { SystemSettings::open(SettingsPane::accessibility); });
    connect(allow_, &QAbstractButton::clicked, this, [this] {
        if (access_)
            access_->request();
    });
    if (access_)
        connect(access_, &AccessibilityAccess::isTrustedChanged, this, &SpeakerNamesRow::update);
    // Access granted in the desktop's settings shows when the user comes back.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible())
            refresh();
    });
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
    symbol_->setSymbol(
        trusted ? Symbol{QStringLiteral("checkmark.circle.fill"), std::nullopt, Symbol::Tone::secondary}
                : Symbol{QStringLiteral("circle"), std::nullopt, Symbol::Tone::fill});
    const double k = Design::scale(this).factor();
    symbol_->setMinimumWidth(static_cast<int>(std::lround(20 * k)));
    // Exactly one explanation: the one that is true now.
    trusted_->setVisible(trusted);
    untrusted_->setVisible(!trusted);
    openSettings_->setVisible(!trusted);
    allow_->setVisible(!trusted);
    Design::setAccessible(this, QAccessible::Grouping, L10n::text("Speaker names"),
                          trusted ? trusted_->text() : untrusted_->text());
}

} // namespace corvane
