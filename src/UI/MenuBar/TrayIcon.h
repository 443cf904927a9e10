#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QRect>

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace corvane {

class MenuBarPresentation;
class TrayController;

// The tray item over its controller: shown while the controller says it is inserted. With a
// presentation it draws the state's glyph in the palette's text colour and carries the state
// sentence (and the clock) as its tooltip; its title stays "Corvane".
class TrayIcon : public QObject {
    Q_OBJECT

public:
    explicit TrayIcon(TrayController& controller, MenuBarPresentation* presentation = nullptr,
                      QObject* parent = nullptr);
    ~TrayIcon() override;

    static bool isAvailable();
    // The glyph's colour: the application's text colour; its halo makes it read on any panel.
    static QColor ink(const QPalette& palette);
    bool isVisible() const;
    QMenu* menu() const { return menu_.get(); }
    QString toolTip() const;
    // Where the icon is on screen; empty where the tray does not say.
    QRect geometry() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();
    void draw();

    TrayController& controller_;
    MenuBarPresentation* presentation_;
    int drawnReadyCount_ = 0;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
};

} // namespace corvane
