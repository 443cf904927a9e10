#pragma once

#include "Support/Desktop/LoginItemState.h"

#include <QObject>
#include <QString>

#include <optional>

namespace corvane {

class AutostartEntry;

// Whether the application opens at login, over the desktop's autostart entry. A QA instance
// never changes the owner's entry: it only pretends. Main thread only.
class LoginItem : public QObject {
    Q_OBJECT

public:
    // qaMode: absent takes QAMode::isActive(). Refreshed once.
    explicit LoginItem(AutostartEntry& entry, std::optional<bool> qaMode = std::nullopt,
                       QObject* parent = nullptr);

    LoginItemState state() const { return state_; }
    // The description of the last failed change; none after a successful one.
    const std::optional<QString>& failure() const { return failure_; }

    // Reads the state again; observers hear of it also when it is unchanged.
    void refresh();
    void set(bool enabled);

signals:
    void changed();

private:
    AutostartEntry& entry_;
    bool qaMode_;
    LoginItemState state_ = LoginItemState::off;
    std::optional<QString> failure_;
};

} // namespace corvane
