#pragma once

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>

class QListView;
class QWidget;

namespace corvane {

class CallsListModel;

// The Calls list's reflow when calls arrive or leave (not when a search or scope filters): the
// rows in view move from where they stood to their new places, a new row comes in from the top and
// a gone one fades where it stood, with the list-change motion; at once under reduced motion.
// Pictures of the rows play over the viewport while the list underneath already shows, selects
// and reads out its new rows; nothing exists or runs between changes. Scrolling, resizing or
// selecting during the motion ends it.
class CallsListMotion : public QObject {
    Q_OBJECT

public:
    CallsListMotion(QListView* list, CallsListModel& model);
    ~CallsListMotion() override;

    // What plays over the viewport while rows move; null otherwise.
    QWidget* stage() const { return stage_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Place {
        QRect rect;
        QPixmap picture;
    };
    QHash<QString, Place> visibleRows() const;
    void takeBefore();
    void play();
    void stop();
    void stopWhenDone();

    QListView* list_;
    CallsListModel& model_;
    QHash<QString, Place> before_;
    QHash<QString, int> keysBefore_;
    bool armed_ = false;
    QPointer<QWidget> stage_;
};

} // namespace corvane
