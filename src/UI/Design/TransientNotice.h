#pragma once

#include "UI/ViewModels/Design/TransientNoticeController.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace corvane {

class ShapeAwareButton;

// The toast itself: an opaque capsule with its line and at most one link button, so its text
// reads over whatever lies behind. Hover and focus pause its controller's countdown.
class TransientNotice : public QWidget {
    Q_OBJECT

public:
    TransientNotice(TransientNoticeController& controller, const TransientNoticeMessage& message,
                    QWidget* parent = nullptr);

    QUuid id() const { return id_; }
    QLabel* text() const { return text_; }
    ShapeAwareButton* actionButton() const { return action_; }
    // The capsule's fill; the text is the palette's window text on it.
    static QColor material(const QPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isCurrent() const;

    // The notice can outlive its controller while its window is torn down (a close on the way
    // reports a focus change).
    QPointer<TransientNoticeController> controller_;
    QUuid id_;
    QLabel* text_;
    ShapeAwareButton* action_ = nullptr;
};

// Lays a window content's transient notice over it, bottom-centred above the largest bottom
// accessory, arriving and leaving with its motion.
class TransientNoticeHost : public QObject {
    Q_OBJECT

public:
    TransientNoticeHost(QWidget* content, TransientNoticeController& controller);

    // A bottom accessory reports its height; the largest one reported wins.
    void setBottomAccessoryHeight(QObject* accessory, double height);
    double bottomAccessoryHeight() const;
    TransientNotice* notice() const { return notice_; }
    // Where the notice sits in the content.
    QRect noticeGeometry(QSize noticeSize) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void messageChanged();
    void place();
    void remove(TransientNotice* notice);

    QWidget* content_;
    TransientNoticeController& controller_;
    TransientNotice* notice_ = nullptr;
    QHash<QObject*, double> accessories_;
};

} // namespace corvane
