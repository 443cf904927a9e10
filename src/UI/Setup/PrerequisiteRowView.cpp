#include "UI/Setup/PrerequisiteRowView.h"

#include "Support/Foundation/L10n.h"
#include "UI/Design/Accessibility.h"
#include "UI/Design/AttentionSymbol.h"
#include "UI/Design/ControlSize.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/DisplayOptions.h"
#include "UI/Design/Foreground.h"
#include "UI/Design/Motion.h"
#include "UI/Design/PlainText.h"
#include "UI/Design/ScaledSpacing.h"
#include "UI/Design/ScaledSystemButton.h"
#include "UI/Design/SymbolImage.h"
#include "UI/Design/TextRole.h"
#include "UI/Design/TextScale.h"
#include "UI/Panels/MotionTransitions.h"
#include "UI/ViewModels/Setup/PrerequisiteRowsModel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace corvane {

namespace {
QLabel* line(const QString& text, TextRole role, HierarchicalStyle style, bool selectable) {
    auto* label = Design::plainLabel(text);
    label->setWordWrap(true);
    Design::setTextRole(label, role);
    Design::setForeground(label, style);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}
} // namespace

PrerequisiteRowView::PrerequisiteRowView(PrerequisiteRow row, PrerequisiteRowsModel& model, QWidget* parent)
    : QWidget(parent), row_(std::move(row)), model_(model) {
    setObjectName(QStringLiteral("prerequisite:") + row_.id);
    // A container: the title, the detail and the button stay reachable on their own.
    Design::setAccessible(this, QAccessible::Grouping, L10n::text(row_.title));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignTop);

    iconFrame_ = new QWidget;
    auto* iconLayout = new QVBoxLayout(iconFrame_);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    // Ready or needing the user: told apart by colour as well as by shape.
    QWidget* icon =
        row_.ok ? static_cast<QWidget*>(new SymbolImage(
                      Symbol{QStringLiteral("checkmark.circle.fill"), std::nullopt, Symbol::Tone::secondary},
                      std::nullopt, TextWeight::medium))
                : new AttentionSymbol(std::nullopt, TextWeight::medium);
    icon->setObjectName(row_.ok ? QStringLiteral("okIcon") : QStringLiteral("missingIcon"));
    Design::setTextRole(icon, TextRole::body);
    iconLayout->addWidget(icon, 0, Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(iconFrame_, 0, Qt::AlignTop);

    texts_ = new QVBoxLayout;
    auto* title = line(L10n::text(row_.title), TextRole::body, HierarchicalStyle::primary, false);
    Design::setTextRole(title, TextRole::body, TextWeight::medium);
    title->setObjectName(QStringLiteral("title"));
    texts_->addWidget(title);
    if (row_.detail) {
        // The tool's or the service's words, as they stand.
        auto* detail = line(*row_.detail, TextRole::secondaryLine, HierarchicalStyle::primary, true);
        detail->setObjectName(QStringLiteral("detail"));
        texts_->addWidget(detail);
    }
    if (row_.showsDownloadProgress) {
        progressLine_ = new QVBoxLayout;
        bar_ = new QProgressBar;
        bar_->setTextVisible(false);
        bar_->setObjectName(QStringLiteral("downloadProgress"));
        bar_->setAccessibleName(L10n::text(row_.title));
        progressText_ = line({}, TextRole::secondaryLine, HierarchicalStyle::secondary, false);
        progressText_->setObjectName(QStringLiteral("progressText"));
        progressLine_->addWidget(bar_);
        progressLine_->addWidget(progressText_);
        texts_->addLayout(progressLine_);
        showProgress();
    }
    layout->addLayout(texts_, 1);

    if (row_.action) {
        const PrerequisiteRow::Action action = *row_.action;
        auto* button = new ScaledSystemButton(ScaledSystemButton::Kind::bordered,
                                              PrerequisiteRowsModel::buttonTitle(action));
        button->setAutoDefault(false);
        button->setObjectName(QStringLiteral("action"));
        button->setAccessibleName(button->text());
        connect(button, &QPushButton::clicked, this, [this, action] { model_.perform(action); });
        layout->addWidget(button, 0, Qt::AlignTop);
    }
    keepSizes();
}

void PrerequisiteRowView::markChanged() {
    const bool reduce = DisplayOptions::current().reducesMotion;
    playTransition(iconFrame_, {Motion::policy(Motion::state, reduce), 0, 0, 1, {}, {}, 1, 1});
}

void PrerequisiteRowView::showProgress() {
    if (!bar_)
        return;
    const auto progress = model_.progress();
    if (progress.fraction) {
        bar_->setRange(0, 1000);
        bar_->setValue(int(std::lround(*progress.fraction * 1000)));
        bar_->setMaximumWidth(QWIDGETSIZE_MAX);
        Design::scaledControls(bar_, ControlSize::regular);
    } else {
        bar_->setRange(0, 0);
        bar_->setMaximumWidth(int(48 * Design::scale(this).factor()));
        Design::scaledControls(bar_, ControlSize::small);
    }
    progressText_->setText(progress.text);
    bar_->setAccessibleDescription(progress.text);
}

void PrerequisiteRowView::keepSizes() {
    // Set only what changed: a new size asks for a layout, which must not come back here.
    const double k = Design::scale(this).factor();
    if (const int wanted = int(std::lround(20 * k));
        iconFrame_->minimumWidth() != wanted || iconFrame_->maximumWidth() != wanted)
        iconFrame_->setFixedWidth(wanted);
    ScaledSpacing::set(texts_, 2 * k);
    ScaledSpacing::set(progressLine_, 6 * k);
}

bool PrerequisiteRowView::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (ScaledSpacing::mayHaveRescaled(event))
        keepSizes();
    return handled;
}

} // namespace corvane
