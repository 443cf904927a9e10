#pragma once

#include "UI/MenuBar/HeroBlock.h"

#include <QWidget>

class QAbstractButton;
class QBoxLayout;
class QLabel;
class QScrollArea;

namespace corvane {

class MenuBarPanelController;

// The menu-bar panel's content: the hero, the five most recent calls (or the note that there are
// none yet) and the footer with Settings and Quit, 340 wide at the scale and inset 16. Its height
// is bounded: beyond the limit the recent list scrolls.
class MenuBarPanel : public QWidget {
    Q_OBJECT

public:
    MenuBarPanel(MenuBarPanelController& controller, HeroBlock::Services hero, QWidget* parent = nullptr);

    // The usable height; the recent list scrolls beyond it.
    void setHeightLimit(double limit);
    double heightLimit() const { return limit_; }

    HeroBlock* hero() const { return hero_; }
    QList<QAbstractButton*> recentRows() const { return rows_; }
    QScrollArea* recentList() const { return scroll_; }
    QAbstractButton* quitButton() const { return quit_; }
    QWidget* emptyState() const { return empty_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;

private:
    double appliedFactor_ = 0;
    void rebuildHero();
    void rebuildRecent();
    void applyScale();
    int contentHeight() const;

    MenuBarPanelController& controller_;
    HeroBlock::Services heroServices_;
    QBoxLayout* column_;
    QWidget* heroSlot_;
    HeroBlock* hero_ = nullptr;
    QWidget* recent_ = nullptr;
    QWidget* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* rowsHolder_ = nullptr;
    QList<QAbstractButton*> rows_;
    QAbstractButton* quit_ = nullptr;
    double limit_ = 1e9;
};

} // namespace corvane
