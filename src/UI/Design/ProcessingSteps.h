#pragma once

#include "Support/Foundation/Clock.h"
#include "Support/Foundation/TimerScheduler.h"
#include "UI/ViewModels/Design/ProcessingStepsModel.h"

#include "UI/Design/RescaledRebuild.h"

#include <QWidget>

#include <memory>

class QLabel;
class QVBoxLayout;

namespace corvane {

// The three processing steps of a finished recording, the current one with its live stage and a
// clock of how long that stage has run, redrawn every second. Set in the reading column. When a
// step moves on its indicator is replaced (a symbol replacement) and a new stage fades in.
class ProcessingSteps : public QWidget {
    Q_OBJECT

public:
    ProcessingSteps(const Clock& clock, TimerScheduler& timers, QWidget* parent = nullptr);

    ProcessingStepsModel& model() { return model_; }
    void set(CallStatus status, std::optional<LiveStage> stage) { model_.set(status, std::move(stage)); }

    // The row of a step: one accessible element named by its title.
    QWidget* row(ProcessingStepsModel::Step step) const;
    QString stageLineText() const;

protected:
    bool event(QEvent* event) override;

private:
    void rebuild();

    RescaledRebuild rescale_{this, [this] { rebuild(); }};
    void tick();

    const Clock& clock_;
    ProcessingStepsModel model_;
    QWidget* column_;
    QVBoxLayout* rows_;
    QList<QWidget*> rowWidgets_;
    // Each row's indicator as shown, for the replacement when a step moves on.
    QList<QWidget*> indicators_;
    QList<ProcessingStepsModel::Indicator> shownIndicators_;
    std::optional<QString> shownStage_;
    QLabel* stageLine_ = nullptr;
    std::unique_ptr<Timer> ticker_;
};

} // namespace corvane
