#pragma once

#include "UI/Design/RescaledRebuild.h"

#include <QList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace corvane {

class ActionItemsController;

// The checklist of a call's action items in the summary: the heading "Action Items" (with
// "· All done" once every item is ticked), the owners' groups, then "Completed". Each row is a
// checkbox whose task lines up with the headings while the box hangs in the gutter; Ctrl+click
// sets every item. It draws its controller and hands it every tick; it holds no state itself, so
// the summary may build it again at any time.
class ActionItemsSection : public QWidget {
    Q_OBJECT

public:
    explicit ActionItemsSection(ActionItemsController& controller, QWidget* parent = nullptr);

    // What the summary's inputs take: a section over this controller, made when the summary builds.
    static std::function<QWidget*(QWidget* parent)> factory(ActionItemsController& controller);

    // The row checkboxes in the order they stand, and the row menu's actions of one of them.
    QList<QCheckBox*> checkboxes() const { return boxes_; }
    QCheckBox* checkboxOf(int itemIndex) const;
    void showRowMenu(int itemIndex, const QPoint& globalPosition);

protected:
    bool event(QEvent* event) override;

private:
    void rebuild();
    // The entries changed order: each item moves to its new place (under reduced motion it fades
    // out there and in at its new place).
    void reorder();
    void syncTicks();
    void placeGutter();

    RescaledRebuild rescale_{this, [this] { rebuild(); }};
    ActionItemsController& controller_;
    QVBoxLayout* stack_ = nullptr;
    QWidget* body_ = nullptr;
    QLabel* allDone_ = nullptr;
    QList<QCheckBox*> boxes_;
    QList<int> boxItems_;
    QList<QLabel*> texts_;
    QList<QWidget*> rows_;
    int gutter_ = 0;
    bool placing_ = false;
};

} // namespace corvane
