#include "UI/Calls/CallsListMotion.h"

#include "UI/Design/DisplayOptions.h"
#include "UI/Panels/MotionTransitions.h"
#include "UI/Panels/TransitionPlayer.h"
#include "UI/ViewModels/Calls/CallsListModel.h"

#include <QEvent>
#include <QListView>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace corvane {

namespace {

// The viewport's background with the rows that stay where they are; the moving pictures play on it.
class ListStage : public QWidget {
public:
    explicit ListStage(QWidget* viewport)
        : QWidget(viewport), background_(viewport->palette().brush(viewport->backgroundRole())) {
        setObjectName(QStringLiteral("calls-list-motion"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(viewport->rect());
    }
    void addStill(const QRect& rect, const QPixmap& picture) { still_.append({rect, picture}); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), background_);
        for (const auto& [rect, picture] : std::as_const(still_))
            painter.drawPixmap(rect.topLeft(), picture);
    }

private:
    QBrush background_;
    QList<std::pair<QRect, QPixmap>> still_;
};

} // namespace

CallsListMotion::CallsListMotion(QListView* list, CallsListModel& model)
    : QObject(list), list_(list), model_(model) {
    connect(&model_, &CallsListModel::callsAboutToChange, this, &CallsListMotion::takeBefore);
    connect(&model_, &CallsListModel::callsChanged, this, &CallsListMotion::play);
    // The pictures stand for the list only while it stays as it was when they were taken.
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &CallsListMotion::stop);
    if (QItemSelectionModel* selection = list_->selectionModel()) {
        connect(selection, &QItemSelectionModel::selectionChanged, this, [this] {
            if (!armed_)
                stop();
        });
    }
    list_->viewport()->installEventFilter(this);
}

CallsListMotion::~CallsListMotion() {
    stop();
}

bool CallsListMotion::eventFilter(QObject* watched, QEvent* event) {
    if (stage_ && watched == list_->viewport() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Hide))
        stop();
    return QObject::eventFilter(watched, event);
}

QHash<QString, CallsListMotion::Place> CallsListMotion::visibleRows() const {
    QHash<QString, Place> rows;
    QWidget* viewport = list_->viewport();
    const QModelIndex first = list_->indexAt(QPoint(viewport->width() / 2, 0));
    for (int row = first.isValid() ? first.row() : 0; row < model_.rowCount(); ++row) {
        const QModelIndex index = model_.index(row);
        const QRect rect = list_->visualRect(index);
        if (rect.top() >= viewport->height())
            break;
        if (rect.isEmpty() || rect.bottom() < 0)
            continue;
        rows.insert(index.data(CallsListModel::RowKeyRole).toString(), {rect, viewport->grab(rect)});
    }
    return rows;
}

void CallsListMotion::takeBefore() {
    stop();
    armed_ = false;
    if (!listReflow(DisplayOptions::current().reducesMotion) || !list_->viewport()->isVisible())
        return;
    before_ = visibleRows();
    keysBefore_ = model_.rowKeys();
    armed_ = true;
}

void CallsListMotion::play() {
    if (!armed_)
        return;
    armed_ = false;
    const QHash<QString, Place> before = std::exchange(before_, {});
    const QHash<QString, int> keysBefore = std::exchange(keysBefore_, {});
    const auto reflow = listReflow(DisplayOptions::current().reducesMotion);
    if (!reflow)
        return;
    const QHash<QString, Place> after = visibleRows();
    auto* stage = new ListStage(list_->viewport());
    stage_ = stage;
    // Shown first: pictures play only on a visible parent.
    stage->show();
    stage->raise();
    const auto moving = [&](QPointF from, QPointF to) {
        return TransitionPlan{*reflow, 0, 1, 1, from, to, 1, 1};
    };

    // Gone rows first, so the ones that move pass over them.
    const QHash<QString, int> keysAfter = model_.rowKeys();
    for (auto it = before.begin(); it != before.end(); ++it) {
        const auto now = keysAfter.constFind(it.key());
        if (after.contains(it.key()))
            continue;
        if (now == keysAfter.constEnd()) {
            leaveAsPicture(it->picture, stage, it->rect,
                           MotionTransition::rowFromTop(QSizeF(it->rect.size()), *reflow, false).removal);
        } else {
            // Still listed, now out of view: it goes with the others.
            const int to = list_->visualRect(model_.index(*now)).top();
            leaveAsPicture(it->picture, stage, it->rect, moving({}, QPointF(0, to - it->rect.top())));
        }
    }

    QList<QString> order = after.keys();
    std::sort(order.begin(), order.end(),
              [&](const QString& a, const QString& b) { return after[a].rect.top() < after[b].rect.top(); });
    std::optional<int> shift;
    for (const QString& key : std::as_const(order)) {
        const Place& place = after[key];
        std::optional<int> offset;
        if (const auto was = before.constFind(key); was != before.constEnd())
            shift = offset = was->rect.top() - place.rect.top();
        else if (keysBefore.contains(key))
            offset = shift.value_or(0); // out of view before: it comes with its neighbours
        if (!offset) {
            leaveAsPicture(place.picture, stage, place.rect,
                           MotionTransition::rowFromTop(QSizeF(place.rect.size()), *reflow, false).insertion);
        } else if (*offset == 0) {
            stage->addStill(place.rect, place.picture);
        } else {
            leaveAsPicture(place.picture, stage, place.rect, moving(QPointF(0, *offset), {}));
        }
    }

    stage->update();
    TransitionPlayer& player = TransitionPlayer::shared();
    connect(&player, &TransitionPlayer::framed, stage, [this] { stopWhenDone(); });
    stopWhenDone();
}

void CallsListMotion::stopWhenDone() {
    if (stage_ && TransitionPlayer::shared().runningUnder(stage_) == 0)
        stop();
}

void CallsListMotion::stop() {
    delete stage_.data();
}

} // namespace corvane
