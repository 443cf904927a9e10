#pragma once

#include "Support/Config/CorvaneConfig.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QVBoxLayout;

namespace corvane {

class AccessibilityAccess;
class AppPreferences;
class SettingsState;
class SpeakerNamesRow;

// Which applications are watched and how a call is handled.
class CallsSettingsTab : public QWidget {
    Q_OBJECT
public:
    CallsSettingsTab(SettingsState& state, AppPreferences& preferences, AccessibilityAccess* access,
                     QWidget* parent = nullptr);

    SpeakerNamesRow* speakerNames() const { return speakerNames_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void refresh();
    void rebuildApps();
    // The Remove symbols, as large as the rows' text.
    void sizeRemoveSymbols();

    SettingsState& state_;
    AppPreferences& preferences_;
    QVBoxLayout* apps_ = nullptr;
    QComboBox* promptTimeout_ = nullptr;
    QComboBox* silence_ = nullptr;
    SpeakerNamesRow* speakerNames_ = nullptr;
    QList<WatchedApp> shownApps_;
};

} // namespace corvane
