#include "UI/Settings/SettingsForm.h"

#include "Support/Foundation/L10n.h"
#include "UI/Design/Accessibility.h"
#include "UI/Design/DisplayOptions.h"
#include "UI/Design/PlainText.h"
#include "UI/Panels/MotionTransitions.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace corvane::SettingsForm {

QFormLayout* section(QVBoxLayout* tab, const char* title) {
    auto* group = new QGroupBox(L10n::text(title));
    group->setAccessibleName(L10n::text(title));
    auto* form = new QFormLayout(group);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    tab->addWidget(group);
    return form;
}

void addRow(QFormLayout* form, const char* label, QWidget* control) {
    auto* caption = Design::plainLabel(L10n::text(label));
    caption->setBuddy(control);
    control->setAccessibleName(L10n::text(label));
    form->addRow(caption, control);
}

QWidget* labelledRow(const char* label, QWidget* control, QWidget* below) {
    auto* box = new QWidget;
    auto* form = new QFormLayout(box);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    addRow(form, label, control);
    if (below)
        form->addRow(below);
    return box;
}

void alignLabels(QWidget* tab) {
    QList<QLabel*> captions;
    int widest = 0;
    for (QLabel* label : tab->findChildren<QLabel*>())
        if (label->buddy()) {
            captions.append(label);
            widest = std::max(widest, label->sizeHint().width());
        }
    for (QLabel* caption : captions)
        caption->setMinimumWidth(widest);
}

QLabel* note(const QString& text, QWidget* parent) {
    auto* label = Design::plainLabel(text, parent);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAccessibleName(text);
    return label;
}

QLineEdit* draftField(SettingsState& state, SettingsState::Draft draft, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setProperty(draftProperty, static_cast<int>(draft));
    field->setText(state.draft(draft));
    QObject::connect(field, &QLineEdit::textEdited, &state,
                     [&state, draft](const QString& text) { state.setDraft(draft, text); });
    QObject::connect(field, &QLineEdit::returnPressed, &state, [&state, draft] { state.commit(draft); });
    QObject::connect(&state, &SettingsState::changed, field, [&state, draft, field] {
        if (field->text() != state.draft(draft))
            field->setText(state.draft(draft));
    });
    return field;
}

namespace {
// Return in a growing text field commits it, as in a one-line field; the text never takes a line
// break, which would end up inside a term.
class CommitOnReturn : public QObject {
public:
    CommitOnReturn(SettingsState& state, SettingsState::Draft draft, QObject* parent)
        : QObject(parent), state_(state), draft_(draft) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                state_.commit(draft_);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    SettingsState& state_;
    SettingsState::Draft draft_;
};
} // namespace

QPlainTextEdit* draftTextArea(SettingsState& state, SettingsState::Draft draft, QWidget* parent) {
    auto* area = new QPlainTextEdit(parent);
    area->installEventFilter(new CommitOnReturn(state, draft, area));
    area->setProperty(draftProperty, static_cast<int>(draft));
    area->setTabChangesFocus(true);
    const int line = area->fontMetrics().lineSpacing();
    area->setMinimumHeight(2 * line + 12);
    area->setMaximumHeight(4 * line + 12);
    area->setPlainText(state.draft(draft));
    QObject::connect(area, &QPlainTextEdit::textChanged, &state, [&state, draft, area] {
        if (area->toPlainText() != state.draft(draft))
            state.setDraft(draft, area->toPlainText());
    });
    QObject::connect(&state, &SettingsState::changed, area, [&state, draft, area] {
        if (area->toPlainText() != state.draft(draft))
            area->setPlainText(state.draft(draft));
    });
    return area;
}

std::optional<SettingsState::Draft> draftOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(draftProperty);
        if (value.isValid())
            return static_cast<SettingsState::Draft>(value.toInt());
        // A text area's focus sits on its viewport.
        if (!qobject_cast<const QPlainTextEdit*>(w->parentWidget()))
            break;
    }
    return std::nullopt;
}

QComboBox* picker(const QList<SettingsChoice>& choices, std::function<void(const QVariant&)> set,
                  QWidget* parent) {
    auto* box = new QComboBox(parent);
    for (const SettingsChoice& choice : choices)
        box->addItem(choice.label, choice.value);
    QObject::connect(box, &QComboBox::activated, box, [box, set = std::move(set)](int index) {
        // Choosing what is already chosen writes nothing.
        if (index >= 0 && box->itemData(index) != box->property("corvaneShown"))
            set(box->itemData(index));
    });
    return box;
}

void showChoices(QComboBox* box, const QList<SettingsChoice>& choices, const QVariant& value) {
    const QSignalBlocker blocker(box);
    bool same = box->count() == choices.size();
    for (int i = 0; same && i < choices.size(); ++i)
        same = box->itemText(i) == choices.at(i).label && box->itemData(i) == choices.at(i).value;
    if (!same) {
        box->clear();
        for (const SettingsChoice& choice : choices)
            box->addItem(choice.label, choice.value);
    }
    const int index = SettingsChoices::indexOf(choices, value);
    box->setCurrentIndex(index);
    box->setProperty("corvaneShown", index >= 0 ? choices.at(index).value : QVariant());
}

void setShown(QWidget* row, bool shown) {
    const bool appears = shown && row->isHidden() && row->parentWidget() && row->parentWidget()->isVisible();
    row->setVisible(shown);
    if (appears) {
        const bool reduce = DisplayOptions::current().reducesMotion;
        playTransition(row, {Motion::policy(Motion::state, reduce), 0, 0, 1, {}, {}, 1, 1});
    }
}

} // namespace corvane::SettingsForm
