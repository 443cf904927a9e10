#pragma once

#include "UI/Design/TextScale.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace corvane {

class NoticePanelController;
class NoticeSlot;

// Draws one notice slot: the full card (prompt, gate), the toast card or the compact card, and
// forwards the buttons and keys to the controller.
class NoticeView : public QWidget {
    Q_OBJECT

public:
    struct Options {
        TextScale scale;
        // Shows the close button at all times (CORVANE_TEST_HIGHLIGHT_BUTTONS=1).
        bool highlightsButtons = false;
    };

    NoticeView(NoticeSlot& slot, NoticePanelController& controller, Options options,
               QWidget* parent = nullptr);

    bool closeButtonShown() const;
    // The fixed width and the height its wrapped texts need at that width.
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void refreshClose();
    void refreshCountdown();
    bool isToast() const;
    int imageSide() const;

    QPointer<NoticeSlot> slot_;
    NoticePanelController& controller_;
    Options options_;
    bool hovering_ = false;
    QWidget* body_ = nullptr;
    QToolButton* close_ = nullptr;
    QCheckBox* always_ = nullptr;
    QPushButton* primary_ = nullptr;
};

} // namespace corvane
