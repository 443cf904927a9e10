#include "UI/Detail/TranscriptFindBar.h"

#include "Support/Foundation/L10n.h"
#include "UI/Design/PlainText.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace corvane {

namespace {

QToolButton* button(const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setAccessibleName(name);
    b->setToolTip(name);
    b->setAutoRaise(true);
    return b;
}

} // namespace

TranscriptFindBar::TranscriptFindBar(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    field_ = new QLineEdit(this);
    field_->setAccessibleName(L10n::text("Find in transcript"));
    field_->setPlaceholderText(L10n::text("Find in transcript"));
    field_->setClearButtonEnabled(true);
    count_ = Design::plainLabel({}, this);
    auto* previousButton = button(QStringLiteral("‹"), L10n::text("Previous Match"), this);
    auto* nextButton = button(QStringLiteral("›"), L10n::text("Next Match"), this);
    auto* closeButton = button(QStringLiteral("✕"), L10n::text("Close Find Bar"), this);
    row->addWidget(field_, 1);
    row->addWidget(count_);
    row->addWidget(previousButton);
    row->addWidget(nextButton);
    row->addWidget(closeButton);
    // The field answers every Return with returnPressed; Shift+Return is taken before it.
    field_->installEventFilter(this);
    connect(field_, &QLineEdit::textChanged, this, &TranscriptFindBar::queryChanged);
    connect(field_, &QLineEdit::returnPressed, this, &TranscriptFindBar::next);
    connect(nextButton, &QToolButton::clicked, this, &TranscriptFindBar::next);
    connect(previousButton, &QToolButton::clicked, this, &TranscriptFindBar::previous);
    connect(closeButton, &QToolButton::clicked, this, &TranscriptFindBar::closeRequested);
}

QString TranscriptFindBar::query() const {
    return field_->text();
}

void TranscriptFindBar::setQuery(const QString& query) {
    if (field_->text() != query)
        field_->setText(query);
}

void TranscriptFindBar::setMatchCount(int current, int count) {
    count_->setText(field_->text().isEmpty()
                        ? QString()
                        : L10n::filled("%@ of %@", {QString::number(current + 1), QString::number(count)}));
    if (count == 0 && !field_->text().isEmpty())
        count_->setText(L10n::text("Not found"));
}

void TranscriptFindBar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        emit closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TranscriptFindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() & Qt::ShiftModifier) {
            emit previous();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace corvane
