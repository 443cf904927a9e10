#include "UI/Design/EmptyState.h"

#include "UI/Design/DesignContext.h"
#include "UI/Design/Foreground.h"
#include "UI/Design/ReadingColumn.h"
#include "UI/Design/RowOrColumnLayout.h"
#include "UI/Design/ScaledSystemButton.h"
#include "UI/Design/SymbolImage.h"
#include "UI/Design/WrappingLabel.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {
// The empty state's symbol: only its height is set, from the text scale.
class EmptySymbol : public SymbolImage {
public:
    EmptySymbol(const QString& name, QWidget* parent)
        : SymbolImage(Symbol{name, std::nullopt, Symbol::Tone::secondary}, std::nullopt, TextWeight::regular,
                      parent) {}
    QSize sizeHint() const override {
        const int side =
            static_cast<int>(std::lround(EmptyState::symbolHeight(Design::scale(this).factor())));
        return {side, side};
    }
};
} // namespace

EmptyState::EmptyState(const QString& title, const QString& symbolName, const QString& description,
                       QList<Action> actions, QWidget* parent)
    : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    content_ = new QWidget(this);
    outer->addWidget(content_, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    auto* stack = new QVBoxLayout(content_);
    stack->setContentsMargins(0, 0, 0, 0);

    symbol_ = new EmptySymbol(symbolName, content_);
    symbol_->setObjectName(QStringLiteral("emptySymbol"));
    stack->addWidget(symbol_, 0, Qt::AlignHCenter);

    auto* heading = new Design::WrappingLabel(title, content_);
    heading->setAlignment(Qt::AlignHCenter);
    Design::setTextRole(heading, TextRole::onboardingTitle);
    stack->addWidget(heading);

    if (!description.isEmpty()) {
        auto* text = new Design::WrappingLabel(description, content_);
        text->setAlignment(Qt::AlignHCenter);
        Design::setForeground(text, HierarchicalStyle::secondary);
        Design::setTextRole(text, TextRole::body);
        stack->addWidget(text);
    }

    if (!actions.isEmpty()) {
        auto* holder = new QWidget(content_);
        buttonLayout_ = new RowOrColumnLayout(true, holder);
        for (const auto& action : actions) {
            auto* button = new ScaledSystemButton(action.prominent ? ScaledSystemButton::Kind::prominent
                                                                   : ScaledSystemButton::Kind::bordered,
                                                  action.title, holder);
            button->setDestructive(action.destructive);
            connect(button, &QAbstractButton::clicked, this, [run = action.run] {
                if (run)
                    run();
            });
            buttonLayout_->addWidget(button);
            buttons_.append(button);
        }
        stack->addWidget(holder);
    }
    Design::setTextRole(this, TextRole::body);
    relayout();
}

double EmptyState::maximumWidth(const ReadingColumn& column) {
    return std::max(std::min(column.detailWidth - 64, 520 * column.scale.factor()), 180.0);
}

void EmptyState::relayout() {
    const double factor = Design::scale(this).factor();
    if (buttonLayout_)
        buttonLayout_->setSpacing(static_cast<int>(std::lround(spacing(factor))));
    const int widest = static_cast<int>(std::floor(maximumWidth(ReadingColumn::of(this))));
    content_->setFixedWidth(widest);
    symbol_->updateGeometry();
}

QSize EmptyState::sizeHint() const {
    return content_->sizeHint();
}

void EmptyState::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::FontChange)
        relayout();
}

bool EmptyState::event(QEvent* event) {
    if (event->type() == QEvent::Polish || event->type() == QEvent::FontChange)
        relayout();
    return QWidget::event(event);
}

void EmptyState::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

} // namespace corvane
