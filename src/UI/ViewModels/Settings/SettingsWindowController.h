#pragma once

#include "UI/ViewModels/Settings/SettingsState.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace corvane {

class ConfigWriteStatus;

// The settings window's frame: which error the banner shows, what runs when the window is shown,
// when the application becomes active and when it closes, and which free-text field a focus
// change commits. The tabs bind to the model directly.
class SettingsWindowController : public QObject {
    Q_OBJECT
public:
    // What the window reaches beyond the model; the composition root fills these in.
    struct Services {
        std::function<void()> reloadConfig;
        std::function<void(bool force)> refreshSetup;
        std::function<void()> recoverAll;
        std::function<void()> downloadChosenModel;
        std::function<std::optional<QString>()> appConfigError;
    };

    SettingsWindowController(SettingsState& state, ConfigWriteStatus* writes, Services services,
                             QObject* parent = nullptr);

    // The model's own problem, else the last failed write anywhere, else the rejected configuration.
    static std::optional<QString> bannerError(const std::optional<QString>& stateError,
                                              const std::optional<QString>& writeError,
                                              const std::optional<QString>& configError);
    // An error text as shown: the table's entry when the exact text is a key, else the text as it
    // stands; never filled as a format.
    static QString shownError(const QString& error);

    std::optional<QString> bannerError() const;
    SettingsState& state() const { return state_; }

    // Installs the model's hooks, loads, checks the setup and measures the storage.
    void shown();
    // An unforced setup check.
    void activated();
    // Commits the field that had the focus; the one receiving it is left alone.
    void focusChanged(std::optional<SettingsState::Draft> from, std::optional<SettingsState::Draft> to);
    // Commits all five fields in their fixed order.
    void closed();

signals:
    // The banner's error may have changed.
    void bannerChanged();

private:
    SettingsState& state_;
    QPointer<ConfigWriteStatus> writes_;
    Services services_;
};

} // namespace corvane
