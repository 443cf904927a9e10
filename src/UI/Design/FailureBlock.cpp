#include "UI/Design/FailureBlock.h"

#include "UI/Design/Accessibility.h"
#include "UI/Design/AttentionSymbol.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/Foreground.h"
#include "UI/Design/HeadingLabel.h"
#include "UI/Design/PlainText.h"
#include "UI/Design/RescaledRebuild.h"
#include "UI/Design/RowOrColumnLayout.h"
#include "UI/Design/ScaledSystemButton.h"
#include "UI/Design/ShapeAwareButton.h"
#include "UI/Design/SymbolImage.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

namespace corvane {

FailureBlock::FailureBlock(Failure failure, std::optional<QString> detail,
                           std::function<void()> transcriptAvailable, FailureBlockModel::Perform perform,
                           QWidget* parent)
    : QWidget(parent),
      model_(std::move(failure), std::move(detail), std::move(transcriptAvailable), std::move(perform)) {
    stack_ = new QVBoxLayout(this);
    connect(&model_, &FailureBlockModel::changed, this, &FailureBlock::follow);
    // A text-scale change reaches the block as a font change, which lays it out again.
    Design::setTextRole(this, TextRole::body);
    rebuild();
}

bool FailureBlock::event(QEvent* event) {
    rescale_.event(event);
    return QWidget::event(event);
}

void FailureBlock::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    model_.shown(QGuiApplication::applicationState() == Qt::ApplicationActive);
}

void FailureBlock::follow() {
    FailureBlockModel::Plan shape = model_.current();
    shape.progress = built_.progress;
    if (shape == built_) {
        // The buttons stay the same objects, so a press is not lost under the pointer.
        built_.progress = model_.current().progress;
        if (bar_)
            showProgress(built_.progress);
        return;
    }
    rebuild();
}

void FailureBlock::showProgress(std::optional<double> progress) {
    // Values from the tool are clamped before they reach the integer bar.
    if (progress) {
        bar_->setRange(0, 1000);
        bar_->setValue(static_cast<int>(std::lround(*progress * 1000)));
    } else {
        bar_->setRange(0, 0);
    }
}

void FailureBlock::rebuild() {
    built_ = model_.current();
    qDeleteAll(parts_);
    parts_.clear();
    buttons_.clear();
    bar_ = nullptr;
    const double factor = rescale_.built();
    const auto& plan = model_.current();
    stack_->setSpacing(static_cast<int>(12 * factor));
    stack_->setContentsMargins(0, 0, 0, static_cast<int>(32 * factor));
    const auto add = [this](QWidget* part) {
        parts_.append(part);
        stack_->addWidget(part, 0, Qt::AlignLeft);
    };

    switch (plan.mark) {
    case FailureBlockModel::Mark::attention:
        mark_ = new AttentionSymbol(SymbolRole::failure, TextWeight::semibold, this);
        break;
    case FailureBlockModel::Mark::paused:
    case FailureBlockModel::Mark::exclamation: {
        const bool paused = plan.mark == FailureBlockModel::Mark::paused;
        mark_ = new SymbolImage(
            Symbol{paused ? QStringLiteral("pause.circle") : QStringLiteral("exclamationmark.circle"),
                   std::nullopt, Symbol::Tone::secondary},
            SymbolRole::failure, TextWeight::semibold, this);
        break;
    }
    }
    mark_->setObjectName(QStringLiteral("failureMark"));
    Design::hideFromAccessibility(mark_);
    add(mark_);

    title_ = new HeadingLabel(plan.title, this);
    title_->setWordWrap(true);
    Design::setTextRole(title_, TextRole::readingHeader);
    Design::setAccessible(title_, QAccessible::Heading, plan.title);
    add(title_);
    stack_->setAlignment(title_, {});

    const auto text = [&](const QString& value, bool secondary) {
        auto* label = Design::plainLabel(value, this);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        Design::setTextRole(label, TextRole::body);
        if (secondary)
            Design::setForeground(label, HierarchicalStyle::secondary);
        add(label);
        stack_->setAlignment(label, {});
    };
    if (!plan.explanation.isEmpty())
        text(plan.explanation, false);
    if (!plan.detail.isEmpty())
        text(plan.detail, true);

    if (plan.showsProgress) {
        auto* holder = new QWidget(this);
        auto* centred = new QHBoxLayout(holder);
        centred->setContentsMargins(0, 0, 0, 0);
        bar_ = new QProgressBar(holder);
        bar_->setTextVisible(false);
        showProgress(plan.progress);
        Design::scaledControls(bar_, ControlSize::small);
        bar_->setMaximumWidth(static_cast<int>(320 * factor));
        bar_->setAccessibleName(plan.title);
        centred->addWidget(bar_);
        holder->setMaximumWidth(static_cast<int>(320 * factor));
        parts_.append(holder);
        stack_->addWidget(holder);
    }

    // The failure's own buttons, in a row or a column; the transcript link is an item of its own
    // under them.
    QList<FailureBlockModel::Button> actions;
    std::optional<FailureBlockModel::Button> transcriptLink;
    for (const auto& button : plan.buttons) {
        if (button.action)
            actions.append(button);
        else
            transcriptLink = button;
    }
    const auto make = [this](const FailureBlockModel::Button& button, QWidget* parent) {
        QAbstractButton* widget = nullptr;
        switch (button.style) {
        case FailureBlockModel::ButtonStyle::prominent:
            widget = new ScaledSystemButton(ScaledSystemButton::Kind::prominent, button.title, parent);
            break;
        case FailureBlockModel::ButtonStyle::bordered:
        case FailureBlockModel::ButtonStyle::destructive: {
            auto* bordered = new ScaledSystemButton(ScaledSystemButton::Kind::bordered, button.title, parent);
            bordered->setDestructive(button.style == FailureBlockModel::ButtonStyle::destructive);
            widget = bordered;
            break;
        }
        case FailureBlockModel::ButtonStyle::link: {
            auto* link = new ShapeAwareButton(ShapeAwareButton::Variant::link, button.title, parent);
            Design::setTextRole(link, TextRole::body);
            widget = link;
            break;
        }
        }
        connect(widget, &QAbstractButton::clicked, this, [this, button] { model_.trigger(button); });
        buttons_.append(widget);
        return widget;
    };
    if (!actions.isEmpty()) {
        auto* holder = new QWidget(this);
        buttonLayout_ = new RowOrColumnLayout(false, holder);
        buttonLayout_->setSpacing(static_cast<int>(8 * factor));
        for (const auto& button : actions)
            buttonLayout_->addWidget(make(button, holder));
        parts_.append(holder);
        stack_->addWidget(holder);
    } else {
        buttonLayout_ = nullptr;
    }
    if (transcriptLink)
        add(make(*transcriptLink, this));
}

} // namespace corvane
