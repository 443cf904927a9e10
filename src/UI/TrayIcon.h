#pragma once

#include <QObject>

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace corvane {

class TrayController;

// The tray item over its controller: shown while the controller says it is inserted.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    explicit TrayIcon(TrayController& controller, QObject* parent = nullptr);
    ~TrayIcon() override;

    static bool isAvailable();
    bool isVisible() const;
    QMenu* menu() const { return menu_.get(); }

private:
    void update();

    TrayController& controller_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
};

} // namespace corvane
