#pragma once

#include "UI/ViewModels/Design/StatusViewModel.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace corvane {

// A call's status badge: the symbol and the word its model gives, on a capsule when emphasized.
// One accessible element, "Status", valued by the word.
class StatusView : public QWidget {
    Q_OBJECT

public:
    explicit StatusView(QWidget* parent = nullptr);

    StatusViewModel& model() { return model_; }
    static QString word(CallStatus status, const CallActivity& activity,
                        const std::optional<QString>& stage) {
        return StatusViewModel::word(status, activity, stage);
    }
    void set(CallStatus status, CallActivity activity, std::optional<QString> stage = std::nullopt) {
        model_.set(status, std::move(activity), std::move(stage));
    }

    QString wordText() const;
    QWidget* mark() const { return mark_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // before: the badge shown until now, to move from; none for the first.
    void display(const StatusViewModel::Badge& badge, const StatusViewModel::Badge* before);

    StatusViewModel model_;
    QHBoxLayout* row_;
    QWidget* mark_ = nullptr;
    QLabel* word_;
};

} // namespace corvane
