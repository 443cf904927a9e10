#include "UI/Setup/PrerequisiteRows.h"

#include "Support/Foundation/L10n.h"
#include "UI/Design/Accessibility.h"
#include "UI/Design/ControlSize.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/Foreground.h"
#include "UI/Design/PlainText.h"
#include "UI/Design/ProgressCircle.h"
#include "UI/Design/ScaledSpacing.h"
#include "UI/Design/ScaledSystemButton.h"
#include "UI/Design/TextRole.h"
#include "UI/Design/TextScale.h"
#include "UI/Setup/PrerequisiteRowView.h"
#include "UI/ViewModels/Setup/PrerequisiteRowsModel.h"

#include <QEvent>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <map>

namespace corvane {

namespace {
QPushButton* bordered(const QString& title, const char* name) {
    auto* button = new ScaledSystemButton(ScaledSystemButton::Kind::bordered, title);
    button->setAutoDefault(false);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(title);
    return button;
}
} // namespace

PrerequisiteRows::PrerequisiteRows(PrerequisiteRowsModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("prerequisiteRows"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    if (model_.showsCheckAgain()) {
        checkAgain_ = bordered(L10n::text("Check Again"), "checkAgain");
        connect(checkAgain_, &QPushButton::clicked, this, [this] { model_.checkAgain(); });
        auto* row = new QHBoxLayout;
        row->addWidget(checkAgain_);
        row->addStretch(1);
        layout_->addLayout(row);
    }
    connect(&model_, &PrerequisiteRowsModel::changed, this, &PrerequisiteRows::update);
    update();
}

QList<PrerequisiteRowView*> PrerequisiteRows::rowViews() const {
    return content_ ? content_->findChildren<PrerequisiteRowView*>() : QList<PrerequisiteRowView*>{};
}

void PrerequisiteRows::update() {
    const Shown shown{model_.showsCheckingLine(), model_.rows(), model_.failureLine()};
    if (shown != shown_)
        rebuild(shown);
    else
        for (PrerequisiteRowView* view : rowViews())
            view->showProgress();
    if (checkAgain_)
        checkAgain_->setEnabled(model_.checkAgainEnabled());
}

void PrerequisiteRows::rebuild(const Shown& shown) {
    std::map<QString, bool> okBefore;
    if (shown_)
        for (const PrerequisiteRow& row : shown_->rows)
            okBefore.emplace(row.id, row.ok);
    shown_ = shown;
    // Focus stays on the button it was on, when that button is still there.
    QString focused;
    if (QWidget* focus = focusWidget(); focus && content_ && content_->isAncestorOf(focus)) {
        focused = focus->objectName();
        if (auto* row = focus->parentWidget())
            focused = row->objectName() + QLatin1Char('/') + focused;
    }
    if (content_) {
        // Out of the tree at once; deleted later, since a press inside it may have led here.
        content_->hide();
        content_->setParent(nullptr);
        content_->deleteLater();
    }
    content_ = new QWidget;
    auto* stack = new QVBoxLayout(content_);
    stack->setContentsMargins(0, 0, 0, 0);
    if (shown.checkingLine) {
        auto* checking = new QWidget;
        checking->setObjectName(QStringLiteral("checkingSetup"));
        auto* line = new QHBoxLayout(checking);
        line->setContentsMargins(0, 0, 0, 0);
        // One indicator, labelled by the line beside it.
        auto* spinner = new ProgressCircle(ControlSize::small);
        Design::hideFromAccessibility(spinner);
        auto* label = Design::plainLabel(L10n::text("Checking setup…"));
        Design::setTextRole(label, TextRole::body);
        line->addWidget(spinner);
        line->addWidget(label);
        line->addStretch(1);
        stack->addWidget(checking);
    }
    for (const PrerequisiteRow& row : shown.rows) {
        auto* view = new PrerequisiteRowView(row, model_);
        stack->addWidget(view);
        // A prerequisite that turned ok, or stopped being ok, shows its new mark with a change.
        if (const auto before = okBefore.find(row.id); before != okBefore.end() && before->second != row.ok)
            view->markChanged();
    }
    if (shown.failure) {
        // The tool's words, as they stand.
        auto* failure = Design::plainLabel(*shown.failure);
        failure->setObjectName(QStringLiteral("failure"));
        failure->setWordWrap(true);
        failure->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        Design::setTextRole(failure, TextRole::meta);
        Design::setForeground(failure, HierarchicalStyle::primary);
        stack->addWidget(failure);
        auto* log = bordered(L10n::text("Show Setup Log"), "showSetupLog");
        connect(log, &QPushButton::clicked, this, [this] { model_.showSetupLog(); });
        auto* line = new QHBoxLayout;
        line->addWidget(log);
        line->addStretch(1);
        stack->addLayout(line);
    }
    layout_->insertWidget(0, content_);
    keepSizes();
    Design::refresh(content_);
    if (!focused.isEmpty()) {
        const QStringList parts = focused.split(QLatin1Char('/'));
        QWidget* row = parts.size() == 2 ? content_->findChild<QWidget*>(parts[0]) : content_;
        if (QWidget* again = row ? row->findChild<QWidget*>(parts.value(parts.size() - 1)) : nullptr)
            again->setFocus(Qt::OtherFocusReason);
    }
}

void PrerequisiteRows::keepSizes() {
    const double spacing = 12 * Design::scale(this).factor();
    ScaledSpacing::set(layout_, spacing);
    ScaledSpacing::set(content_ ? qobject_cast<QBoxLayout*>(content_->layout()) : nullptr, spacing);
}

bool PrerequisiteRows::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (ScaledSpacing::mayHaveRescaled(event))
        keepSizes();
    return handled;
}

} // namespace corvane
