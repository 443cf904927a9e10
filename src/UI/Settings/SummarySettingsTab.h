#pragma once

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace corvane {

class ModelSearchField;
class SettingsState;
class SummaryKeyRow;

// Who writes the summary, with which key and model, and the vocabulary.
class SummarySettingsTab : public QWidget {
    Q_OBJECT
public:
    // checkSetup: a forced setup check ("Check Setup"); summaryRows: the summary service's setup
    // rows (null: left out), owned by the tab once given.
    SummarySettingsTab(SettingsState& state, std::function<void()> checkSetup, QWidget* summaryRows = nullptr,
                       QWidget* parent = nullptr);

    ModelSearchField* modelSearch() const { return modelSearch_; }
    SummaryKeyRow* keyRow() const { return keyRow_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    SettingsState& state_;
    QComboBox* service_ = nullptr;
    QLabel* explanation_ = nullptr;
    QWidget* serverRow_ = nullptr;
    QLineEdit* serverURL_ = nullptr;
    SummaryKeyRow* keyRow_ = nullptr;
    QWidget* modelRow_ = nullptr;
    ModelSearchField* modelSearch_ = nullptr;
    QWidget* modelFieldRow_ = nullptr;
    QLineEdit* modelField_ = nullptr;
    QWidget* loadLine_ = nullptr;
    QLabel* problem_ = nullptr;
    QProgressBar* spinner_ = nullptr;
    QPushButton* loadModels_ = nullptr;
    QWidget* summaryRows_ = nullptr;
    QPushButton* checkSetup_ = nullptr;
};

} // namespace corvane
