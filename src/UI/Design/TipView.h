#pragma once

#include <QFrame>
#include <QPointer>

class QLabel;
class QToolButton;

namespace corvane {

class TipController;

// A one-time tip, in either of its two forms: an inline card that takes its place in a layout
// (above the transcript), or a popover that floats beside an anchor (the recording section of the
// menu-bar panel). It shows what its controller says, counts its display the first time it is on
// screen, and goes away for good with its close button.
class TipView : public QFrame {
    Q_OBJECT

public:
    enum class Form { inlineCard, popover };

    TipView(TipController& controller, Form form, QWidget* parent = nullptr);

    Form form() const { return form_; }
    // The popover's anchor: it shows below the anchor (above it where the screen ends), and
    // follows it while both are shown. Ignored by the inline card.
    void setAnchor(QWidget* anchor);
    // Shows the popover beside its anchor, while the tip is due; the inline card shows itself.
    void present();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void place();
    void recolor();

    TipController& controller_;
    Form form_;
    // The card's corners: square on a popover that no compositor shows translucent.
    double radius_;
    QLabel* title_;
    QLabel* message_;
    QToolButton* close_;
    QPointer<QWidget> anchor_;
};

} // namespace corvane
