#pragma once

#include "UI/ViewModels/Design/HealthLineModel.h"

#include <QWidget>

class QLabel;

namespace corvane {

class HealthAction;

// What the recording pill's extra row means, in words, with the button that leads to the fix:
// a short line, a longer explanation, or the short message alone on one elided line.
class HealthLine : public QWidget {
    Q_OBJECT

public:
    using Wording = HealthLineModel::Wording;

    HealthLine(HealthLineModel& model, Wording wording, QWidget* parent = nullptr);

    Wording wording() const { return wording_; }
    QLabel* message() const { return message_; }
    HealthAction* action() const { return action_; }
    // The text drawn: the whole message, or for messageOnly the elided line.
    QString shownText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void refresh();

    HealthLineModel& model_;
    Wording wording_;
    QLabel* message_;
    HealthAction* action_ = nullptr;
};

} // namespace corvane
