#pragma once

#include "UI/ViewModels/Settings/SettingsChoices.h"
#include "UI/ViewModels/Settings/SettingsState.h"

#include <QList>
#include <QString>

#include <functional>

class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class QWidget;

namespace corvane::SettingsForm {

// The property that names a widget's draft, read by the window's focus rule.
inline constexpr const char* draftProperty = "corvaneDraft";

// A titled section of a tab with a form inside.
QFormLayout* section(QVBoxLayout* tab, const char* title);
// A label-and-control row; the control's accessible name is its label.
void addRow(QFormLayout* form, const char* label, QWidget* control);
// A label-and-control row in a widget of its own, which shows and hides as one; below: a note under it.
QWidget* labelledRow(const char* label, QWidget* control, QWidget* below = nullptr);
// Gives every row label of the tab the width of its widest one, so that the fields of its forms
// (those of labelledRow too) start at one x.
void alignLabels(QWidget* tab);
// A secondary note under the rows.
QLabel* note(const QString& text, QWidget* parent = nullptr);
// Shows or hides a row of a tab; a row that comes into a shown tab fades in with the tab's change
// of state (Motion::state, the reduced fade under reduced motion).
void setShown(QWidget* row, bool shown);

// A line edit bound to one draft: typing sets the draft, Return commits it, the model's value is
// shown unless the user is typing in it.
QLineEdit* draftField(SettingsState& state, SettingsState::Draft draft, QWidget* parent = nullptr);
// A text field of two to four lines bound to one draft the same way; Return commits it too.
QPlainTextEdit* draftTextArea(SettingsState& state, SettingsState::Draft draft, QWidget* parent = nullptr);
// The draft a widget edits, if it is a draft field.
std::optional<SettingsState::Draft> draftOf(const QWidget* widget);

// A combo box over choices; choosing calls set with the stored value.
QComboBox* picker(const QList<SettingsChoice>& choices, std::function<void(const QVariant&)> set,
                  QWidget* parent = nullptr);
// Replaces the entries when they differ and selects the value (none when it is not offered),
// without calling the setter.
void showChoices(QComboBox* box, const QList<SettingsChoice>& choices, const QVariant& value);

} // namespace corvane::SettingsForm
