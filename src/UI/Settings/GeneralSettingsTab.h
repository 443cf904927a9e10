#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;

namespace corvane {

class AppPreferences;
class SettingsState;

// The settings that are not about calls: the name, the shortcut, what the tray shows, notices,
// the text size, setup and the version.
class GeneralSettingsTab : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> runSetupAgain;
        std::function<void()> allowNotifications;
        // "Open Corvane at login"; null: left out. Owned by the tab once given.
        QWidget* loginItemRow = nullptr;
    };

    GeneralSettingsTab(SettingsState& state, AppPreferences& preferences, Actions actions,
                       QWidget* parent = nullptr);

private:
    void refresh();

    AppPreferences& preferences_;
    QComboBox* shortcut_ = nullptr;
    QComboBox* noticeTimeout_ = nullptr;
    QComboBox* textSize_ = nullptr;
    QCheckBox* showTime_ = nullptr;
    QCheckBox* showIndicator_ = nullptr;
    QCheckBox* showMeters_ = nullptr;
    QCheckBox* showTray_ = nullptr;
    QCheckBox* systemOnly_ = nullptr;
};

} // namespace corvane
