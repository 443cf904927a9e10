#pragma once

#include "UI/Design/TextScale.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;

namespace corvane {

class DrainLine;
class NoticePanelController;
class NoticeSlot;
class StyledButton;

// Draws one notice slot: the full card (prompt, gate), the toast card or the compact card, and
// forwards the buttons, keys, hover and focus to the controller and the slot.
class NoticeView : public QWidget {
    Q_OBJECT

public:
    struct Options {
        TextScale scale;
        // Shows the close button at all times (CORVANE_TEST_HIGHLIGHT_BUTTONS=1).
        bool highlightsButtons = false;
        // Absent: the desktop's setting, or the forced one.
        std::optional<bool> reducesMotion;
    };

    NoticeView(NoticeSlot& slot, NoticePanelController& controller, Options options,
               QWidget* parent = nullptr);

    // The close button is drawn (it is always there, transparent while hidden).
    bool closeButtonShown() const { return revealsClose_; }
    // The leading image's side for the text scale: 32, 40, 48, 64.
    static int imageSide(TextScale scale);
    // The checkbox row's least height for the text scale: 20, 25, 30, 40.
    static int checkboxRowHeight(TextScale scale);
    // How many times the leading symbol has bounced.
    int bouncesPlayed() const { return bouncesPlayed_; }
    // The drain line, when the card shows one.
    DrainLine* drainLine() const { return drain_; }
    // The card's width and the height its wrapped texts need at that width.
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    QWidget* fullForm();
    QWidget* compactForm();
    QWidget* leadingImage(QWidget* parent);
    QWidget* textBlock(QWidget* parent);
    StyledButton* closeButton(QWidget* parent);
    void refreshClose();
    void refreshCountdown();
    void refreshDrain();
    void bounce();
    void placeDrain();
    bool isToast() const;
    bool reducesMotion() const;
    void takeNotes(bool always);
    void focusMoved(QWidget* now);

    QPointer<NoticeSlot> slot_;
    NoticePanelController& controller_;
    Options options_;
    bool hovering_ = false;
    bool revealsClose_ = false;
    int bouncesPlayed_ = 0;
    QWidget* body_ = nullptr;
    QWidget* symbol_ = nullptr;    // the leading symbol that bounces
    QWidget* countdown_ = nullptr; // the element that speaks "Closes in"
    StyledButton* close_ = nullptr;
    QCheckBox* always_ = nullptr;
    QWidget* primary_ = nullptr;
    DrainLine* drain_ = nullptr;
};

} // namespace corvane
