#pragma once

#include <QWidget>

class QLabel;

namespace corvane {

class SettingsState;

// Where calls are kept and how much room they take.
class StorageSettingsTab : public QWidget {
    Q_OBJECT
public:
    StorageSettingsTab(SettingsState& state, const QString& home, QWidget* parent = nullptr);

private:
    SettingsState& state_;
    QLabel* size_ = nullptr;
};

} // namespace corvane
