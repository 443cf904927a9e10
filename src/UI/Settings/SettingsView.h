#pragma once

#include "Support/Config/CorvaneConfig.h"
#include "UI/Panels/MotionTransitions.h"
#include "UI/ViewModels/Settings/SettingsTabs.h"
#include "UI/ViewModels/Settings/SettingsWindowController.h"
#include "UI/ViewModels/Setup/PrerequisiteRowsModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTabWidget;

namespace corvane {

class AccessibilityAccess;
class AppPreferences;
class ConfigWriteStatus;
class DesktopApps;
class LoginItem;
class MotionPolicy;
class SettingsState;
class SpeakerNamesRow;

// The content of the "Corvane Settings" window: the attention banner over five tabs. No Save
// button: every choice goes to config.json at once, text fields when they are left.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    // What the composition root hands to the window.
    struct Services {
        AppPreferences* preferences = nullptr;
        ConfigWriteStatus* writes = nullptr;
        AccessibilityAccess* accessibility = nullptr;
        std::shared_ptr<DesktopApps> apps;
        SettingsWindowController::Services window;
        std::function<void()> runSetupAgain;
        std::function<void()> allowNotifications;
        // Reduced motion for the banner; null: full motion.
        MotionPolicy* motion = nullptr;
        // The rows shared with the setup window; left out while absent.
        LoginItem* loginItem = nullptr;
        std::optional<PrerequisiteRowsModel::Services> setupRows;
        QString home;
        QString configPath;
        CorvaneConfig::Validator validate = CorvaneConfig::validateWithEmbeddedCLI;
        // The remembered tab, shared with whoever turns the window to a tab; null: the view keeps
        // one of its own over the preferences.
        SettingsTabs* tabs = nullptr;
    };

    explicit SettingsView(Services services, QWidget* parent = nullptr);
    ~SettingsView() override;

    // Selects the tab and remembers it.
    void openOnTab(int index);
    int currentTab() const;
    SettingsState& state() const { return *state_; }
    SettingsWindowController& controller() const { return *controller_; }
    QTabWidget* tabs() const { return tabs_; }
    QWidget* banner() const { return banner_; }
    QWidget* tab(SettingsTabs::Tab index) const;
    // Commits every field, as closing the window does.
    void commitAll();

    // Shows the banner for the current errors (after the application's configuration error changed).
    void refreshBanner();
    // The banner coming (rising 8 points into place) or going; a fade in place under reduced motion.
    static TransitionPlan bannerTransition(bool appearing, QSizeF size, bool reduceMotion);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Services services_;
    std::unique_ptr<SettingsState> state_;
    SettingsWindowController* controller_ = nullptr;
    QWidget* banner_ = nullptr;
    QLabel* bannerText_ = nullptr;
    bool bannerShown_ = false;
    QTabWidget* tabs_ = nullptr;
    SettingsTabs* remembered_ = nullptr;
    SpeakerNamesRow* speakerNames_ = nullptr;
    QMetaObject::Connection focusWatch_, activeWatch_;
};

} // namespace corvane
