#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace corvane {

class LoginItem;

// "Open Corvane at login" over the application's login item: the toggle, the approval line and
// the last failure. It re-reads the item when the application becomes active, never when first
// shown (the item read itself when it was made). Main thread only.
class LoginItemRowModel : public QObject {
    Q_OBJECT

public:
    // openLoginItems: the desktop's startup applications (empty: SystemSettings::openLoginItems).
    explicit LoginItemRowModel(LoginItem& item, std::function<bool()> openLoginItems = {},
                               QObject* parent = nullptr);

    // On unless the item is off: waiting for approval reads on.
    bool isOn() const;
    bool waitsForApproval() const;
    std::optional<QString> failure() const;

    void setOn(bool on);
    // "Approve in Login Items…"
    void approve();
    // The application became active.
    void activated();

signals:
    void changed();

private:
    QPointer<LoginItem> item_;
    std::function<bool()> openLoginItems_;
};

} // namespace corvane
