#pragma once

#include "UI/MenuBar/HeroBlock.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QAbstractButton;
class QBoxLayout;
class QLabel;
class QScrollArea;

namespace corvane {

class BoundedHeight;
class FirstRecordingTip;
class MenuBarPanelController;
class TipController;
class TipView;

// The menu-bar panel's content: the hero, the five most recent calls (or the note that there are
// none yet) and the footer with Settings and Quit, 340 wide at the scale and inset 16. The content
// is bounded by the usable height (BoundedHeight); the recent list is as tall as its rows
// (ShrinkToContent) unless that bound makes it scroll.
class MenuBarPanel : public QWidget {
    Q_OBJECT

public:
    MenuBarPanel(MenuBarPanelController& controller, HeroBlock::Services hero, QWidget* parent = nullptr);
    ~MenuBarPanel() override;

    // The usable height: the screen's visible height less 16, or the QA harness's.
    void setUsableHeight(double height);
    double usableHeight() const;

    HeroBlock* hero() const { return hero_; }
    // How many times the saved hero's check mark has bounced (once for each saved hero shown).
    int savedBounces() const { return savedBounces_; }
    QList<QAbstractButton*> recentRows() const { return rows_; }
    QScrollArea* recentList() const { return scroll_; }
    QAbstractButton* quitButton() const { return quit_; }
    QWidget* emptyState() const { return empty_; }
    // The first-recording tip on the hero's meter, while it shows.
    TipView* tip() const;

    // As wide as the panel is fixed to, as tall as its bounded content is at that width; never
    // smaller (a window's own size limits do not squeeze it).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double appliedFactor_ = 0;
    void rebuildHero();
    // A saved hero that comes on screen bounces its check mark once, 0.15 s later.
    void bounceSavedHero();
    void rebuildRecent();
    // The tip shows on the meter of a starting or running recording while the panel shows, once:
    // a tip that has been on screen and went away does not come back.
    void refreshTip();
    void dropTip();
    void applyScale();

    void holdClocks(bool hold);

    MenuBarPanelController& controller_;
    // Held while shown, so that the controller's clocks tick; let go when hidden or gone.
    QPointer<MenuBarPanelController> clocksHeld_;
    HeroBlock::Services heroServices_;
    BoundedHeight* bounded_;
    QWidget* content_;
    QBoxLayout* column_;
    QWidget* heroSlot_;
    HeroBlock* hero_ = nullptr;
    int savedBounces_ = 0;
    QPointer<HeroBlock> bouncedHero_;
    QWidget* recent_ = nullptr;
    QWidget* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* rowsHolder_ = nullptr;
    QList<QAbstractButton*> rows_;
    QAbstractButton* quit_ = nullptr;
    std::unique_ptr<FirstRecordingTip> firstRecordingTip_;
    QPointer<TipController> tipController_;
    QPointer<TipView> tipView_;
};

} // namespace corvane
