#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane {

class SettingsState;

// The summary service's API key: saved (with Replace… and Remove) or being entered. The key only
// passes through to the keyring; it is never shown, logged or put in a tooltip. The switch between
// the two and a refusal come with the state's motion; each save bounces the saved check mark.
class SummaryKeyRow : public QWidget {
    Q_OBJECT
public:
    explicit SummaryKeyRow(SettingsState& state, QWidget* parent = nullptr);

    bool isEntering() const;
    QLineEdit* keyField() const { return field_; }
    // Successful saves while the row lives; each bounces the saved check mark once.
    int saves() const { return saves_; }
    QWidget* savedMark() const { return mark_; }

private:
    void refresh();
    void save();

    SettingsState& state_;
    bool replacing_ = false;
    // The last operation failed: "save" or "remove".
    enum class Refusal { none, save, remove } refusal_ = Refusal::none;
    QWidget* saved_ = nullptr;
    QWidget* entry_ = nullptr;
    QLineEdit* field_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLabel* refusalLine_ = nullptr;
    QWidget* mark_ = nullptr;
    int saves_ = 0;
};

} // namespace corvane
