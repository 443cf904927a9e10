#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

namespace corvane {

class SettingsState;

// Where and with which model calls are transcribed.
class TranscriptionSettingsTab : public QWidget {
    Q_OBJECT
public:
    // setupRows: the setup status list; null: left out. Owned by the tab once given.
    explicit TranscriptionSettingsTab(SettingsState& state, QWidget* setupRows = nullptr,
                                      QWidget* parent = nullptr);

private:
    void refresh();

    SettingsState& state_;
    QComboBox* backend_ = nullptr;
    QWidget* serverRows_ = nullptr;
    QLineEdit* serverURL_ = nullptr;
    QWidget* modelRow_ = nullptr;
    QComboBox* model_ = nullptr;
    QWidget* languageRow_ = nullptr;
    QComboBox* language_ = nullptr;
    QLabel* parakeetNote_ = nullptr;
};

} // namespace corvane
