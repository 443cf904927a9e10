#include "UI/Detail/ActionItemsSection.h"

#include "Support/Foundation/L10n.h"
#include "UI/Design/Accessibility.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/DisplayOptions.h"
#include "UI/Design/Foreground.h"
#include "UI/Design/HeadingLabel.h"
#include "UI/Design/PlainText.h"
#include "UI/Design/WrappingLabel.h"
#include "UI/Panels/MotionTransitions.h"
#include "UI/ViewModels/Detail/ActionItemsController.h"

#include <QAccessibleWidget>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace corvane {

namespace {

int px(double value) {
    return int(std::lround(value));
}

// A row's text, struck through while the item is done; the design system's font refresh keeps it.
class TaskLabel : public Design::WrappingLabel {
public:
    using WrappingLabel::WrappingLabel;
    void setStruck(bool struck) {
        struck_ = struck;
        applyStrike();
    }

protected:
    void changeEvent(QEvent* event) override {
        WrappingLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            applyStrike();
    }

private:
    void applyStrike() {
        if (font().strikeOut() == struck_)
            return;
        QFont struckFont = font();
        struckFont.setStrikeOut(struck_);
        setFont(struckFont);
    }
    bool struck_ = false;
};

// A row's checkbox: it remembers the modifiers of the click or key that toggled it, and offers
// "Copy as Checklist" to assistive technologies beside its toggle.
class RowCheckBox : public QCheckBox {
public:
    RowCheckBox(std::function<void()> copyAsChecklist, QWidget* parent)
        : QCheckBox(parent), copyAsChecklist_(std::move(copyAsChecklist)) {}
    // Taken once: a later toggle by an assistive technology carries no modifier.
    Qt::KeyboardModifiers takeModifiers() { return std::exchange(modifiers_, Qt::NoModifier); }
    void copyAsChecklist() const {
        if (copyAsChecklist_)
            copyAsChecklist_();
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        modifiers_ = event->modifiers();
        QCheckBox::mouseReleaseEvent(event);
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        modifiers_ = event->modifiers();
        QCheckBox::keyReleaseEvent(event);
    }

private:
    std::function<void()> copyAsChecklist_;
    Qt::KeyboardModifiers modifiers_;
};

class RowAccessible : public QAccessibleWidget {
public:
    explicit RowAccessible(RowCheckBox* box) : QAccessibleWidget(box, QAccessible::CheckBox) {}
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = box()->isChecked();
        return state;
    }
    QStringList actionNames() const override { return {toggleAction(), copyName()}; }
    void doAction(const QString& name) override {
        if (name == toggleAction() || name == pressAction())
            box()->click();
        else if (name == copyName())
            box()->copyAsChecklist();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    RowCheckBox* box() const { return static_cast<RowCheckBox*>(widget()); }
    static QString copyName() { return L10n::text("Copy as Checklist"); }
};

QAccessibleInterface* rowFactory(const QString&, QObject* object) {
    auto* box = dynamic_cast<RowCheckBox*>(object);
    return box ? new RowAccessible(box) : nullptr;
}

void installRowFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(rowFactory);
        return true;
    }();
    (void)installed;
}

QLabel* heading(const QString& title, TextRole role, QWidget* parent) {
    auto* label = new HeadingLabel(parent);
    Design::setAccessible(label, QAccessible::Heading, title);
    label->setTextFormat(Qt::PlainText);
    label->setText(title);
    label->setWordWrap(true);
    Design::setTextRole(label, role);
    return label;
}

} // namespace

ActionItemsSection::ActionItemsSection(ActionItemsController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    installRowFactory();
    stack_ = new QVBoxLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(0);
    connect(&controller_, &ActionItemsController::stateChanged, this, &ActionItemsSection::syncTicks);
    connect(&controller_, &ActionItemsController::entriesChanged, this, &ActionItemsSection::reorder);
    rebuild();
}

std::function<QWidget*(QWidget*)> ActionItemsSection::factory(ActionItemsController& controller) {
    QPointer<ActionItemsController> guarded(&controller);
    return [guarded](QWidget* parent) -> QWidget* {
        if (!guarded || guarded->items().isEmpty())
            return nullptr;
        return new ActionItemsSection(*guarded, parent);
    };
}

bool ActionItemsSection::event(QEvent* event) {
    rescale_.event(event);
    // The summary indents its parts by the gutter; the section takes that indent itself, so
    // that its checkboxes can stand in the gutter while the texts line up with the headings.
    if (event->type() == QEvent::ContentsRectChange && !placing_) {
        const QMargins margins = contentsMargins();
        if (margins.left() != 0) {
            gutter_ = margins.left();
            placing_ = true;
            setContentsMargins(0, margins.top(), margins.right(), margins.bottom());
            placing_ = false;
            placeGutter();
        }
    }
    return QWidget::event(event);
}

QCheckBox* ActionItemsSection::checkboxOf(int itemIndex) const {
    const qsizetype at = boxItems_.indexOf(itemIndex);
    return at < 0 ? nullptr : boxes_[at];
}

void ActionItemsSection::rebuild() {
    delete body_;
    boxes_.clear();
    boxItems_.clear();
    texts_.clear();
    rows_.clear();
    allDone_ = nullptr;
    if (controller_.items().isEmpty()) {
        body_ = nullptr;
        hide();
        return;
    }
    const double k = rescale_.built();
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("action-items-section"));
    auto* lines = new QVBoxLayout(body_);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);

    auto* headingLine = new QWidget(body_);
    auto* headingRow = new QHBoxLayout(headingLine);
    headingRow->setContentsMargins(0, 0, 0, 0);
    headingRow->setSpacing(px(4 * k));
    QLabel* title = heading(L10n::text("Action Items"), TextRole::readingHeader, headingLine);
    title->setObjectName(ActionItemsController::scrollAnchor);
    headingRow->addWidget(title, 0, Qt::AlignBaseline);
    allDone_ = Design::plainLabel(QStringLiteral("· ") + L10n::text("All done"), headingLine);
    Design::setTextRole(allDone_, TextRole::meta);
    Design::setForeground(allDone_, HierarchicalStyle::secondary);
    headingRow->addWidget(allDone_, 0, Qt::AlignBaseline);
    headingRow->addStretch();
    lines->addWidget(headingLine);
    rows_.append(headingLine);

    // The box's width plus its gap: how far into the gutter a row begins.
    QStyleOptionButton option;
    option.initFrom(this);
    const int boxWidth = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this);
    const int boxGap = px(8 * k);

    const auto entries = controller_.entries();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        if (entry.kind != ActionChecklistEntry::Kind::item) {
            QLabel* sub = heading(controller_.title(entry), TextRole::topicHeader, body_);
            Design::setForeground(sub, HierarchicalStyle::secondary);
            sub->setObjectName(entry.id());
            lines->addSpacing(px((i == 0 ? 8 : 12) * k));
            lines->addWidget(sub);
            lines->addSpacing(px(6 * k));
            rows_.append(sub);
            continue;
        }
        if (i > 0 && entries[i - 1].kind == ActionChecklistEntry::Kind::item)
            lines->addSpacing(px(8 * k));
        const int index = entry.index;
        const auto& item = controller_.items()[index];
        auto* row = new QWidget(body_);
        row->setObjectName(entry.id());
        row->setProperty("checklistDone", controller_.displayedDone().contains(item.id()));
        row->setContextMenuPolicy(Qt::CustomContextMenu);
        auto* rowLine = new QHBoxLayout(row);
        rowLine->setContentsMargins(0, 0, 0, 0);
        rowLine->setSpacing(boxGap);
        auto* box = new RowCheckBox([this, index] { controller_.copyChecklist(index); }, row);
        box->setProperty("boxWidth", boxWidth + boxGap);
        Design::scaledControls(box, ControlSize::regular);
        Design::setAccessible(box, QAccessible::NoRole, ActionItemsController::accessibleName(item));
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        rowLine->addWidget(box, 0, Qt::AlignTop);

        auto* label = new QWidget(row);
        auto* labelStack = new QVBoxLayout(label);
        labelStack->setContentsMargins(0, 0, 0, 0);
        labelStack->setSpacing(px(2 * k));
        auto* text = new TaskLabel(controller_.rowText(index), label);
        text->setSelectable(true);
        Design::setTextRole(text, TextRole::readingBody);
        // The checkbox already says it; the text is read once.
        Design::hideFromAccessibility(text);
        labelStack->addWidget(text);
        if (const QString due = ActionItemsController::dueLine(item); !due.isEmpty()) {
            auto* dueLabel = new Design::WrappingLabel(due, label);
            Design::setTextRole(dueLabel, TextRole::body);
            Design::setForeground(dueLabel, HierarchicalStyle::secondary);
            Design::hideFromAccessibility(dueLabel);
            labelStack->addWidget(dueLabel);
        }
        rowLine->addWidget(label, 1);
        lines->addWidget(row);

        connect(box, &QCheckBox::clicked, this, [this, box, index](bool checked) {
            const bool all = box->takeModifiers() & Qt::ControlModifier;
            controller_.setDone(index, checked, all);
            // A refused save leaves the stored value; the box shows that, not the click.
            syncTicks();
        });
        const auto menu = [this, index](QWidget* from, const QPoint& at) {
            showRowMenu(index, from->mapToGlobal(at));
        };
        connect(box, &QWidget::customContextMenuRequested, this,
                [box, menu](const QPoint& at) { menu(box, at); });
        connect(row, &QWidget::customContextMenuRequested, this,
                [row, menu](const QPoint& at) { menu(row, at); });
        boxes_.append(box);
        boxItems_.append(index);
        texts_.append(text);
        rows_.append(row);
    }
    stack_->addWidget(body_);
    show();
    syncTicks();
    placeGutter();
}

void ActionItemsSection::reorder() {
    if (!body_ || !isVisible()) {
        rebuild();
        return;
    }
    // Each item's place before: where it stood, and whether among the done ones.
    struct Place {
        QRect at;
        bool done = false;
        QPixmap picture;
    };
    const bool reduce = DisplayOptions::current().reducesMotion;
    QHash<QString, Place> before;
    for (QWidget* row : std::as_const(rows_))
        if (row->property("checklistDone").isValid())
            before.insert(row->objectName(),
                          {QRect(row->mapTo(this, QPoint()), row->size()),
                           row->property("checklistDone").toBool(), reduce ? pictureOf(row) : QPixmap()});
    rebuild();
    // The new rows where the layout will put them: the body at its full height, as wide as now.
    body_->show();
    const QRect area = contentsRect();
    QLayout* lines = body_->layout();
    const int height = lines->hasHeightForWidth() ? lines->totalHeightForWidth(area.width())
                                                  : lines->totalSizeHint().height();
    body_->setGeometry(area.x(), area.y(), area.width(), height);
    lines->activate();
    for (QWidget* row : std::as_const(rows_)) {
        const auto was = before.constFind(row->objectName());
        if (was == before.constEnd())
            continue;
        const bool done = row->property("checklistDone").toBool();
        const QRect now(row->mapTo(this, QPoint()), row->size());
        if (moveOrFadeIdentity(row->objectName(), was->done, reduce) ==
            moveOrFadeIdentity(row->objectName(), done, reduce)) {
            if (now.topLeft() != was->at.topLeft())
                playTransition(
                    row, {Motion::state, 0, 1, 1, QPointF(was->at.topLeft() - now.topLeft()), {}, 1, 1});
            continue;
        }
        leaveAsPicture(was->picture, this, was->at, moveOrFadeInPlace(false));
        playTransition(row, moveOrFadeInPlace(true));
    }
}

void ActionItemsSection::placeGutter() {
    for (QWidget* row : rows_) {
        const QVariant box =
            row->findChild<QCheckBox*>() ? row->findChild<QCheckBox*>()->property("boxWidth") : QVariant();
        const int shift = box.isValid() ? std::min(gutter_, box.toInt()) : 0;
        row->setContentsMargins(gutter_ - shift, 0, 0, 0);
    }
}

void ActionItemsSection::syncTicks() {
    for (qsizetype i = 0; i < boxes_.size(); ++i) {
        const bool done = controller_.isDone(boxItems_[i]);
        boxes_[i]->setChecked(done);
        auto* text = static_cast<TaskLabel*>(texts_[i]);
        text->setStruck(done);
        Design::setForeground(text, done ? HierarchicalStyle::secondary : HierarchicalStyle::primary);
    }
    if (allDone_)
        allDone_->setVisible(controller_.allDone());
}

void ActionItemsSection::showRowMenu(int itemIndex, const QPoint& globalPosition) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(L10n::text("Copy"), this, [this, itemIndex] { controller_.copyTask(itemIndex); });
    menu->addAction(L10n::text("Copy as Checklist"), this,
                    [this, itemIndex] { controller_.copyChecklist(itemIndex); });
    menu->popup(globalPosition);
}

} // namespace corvane
