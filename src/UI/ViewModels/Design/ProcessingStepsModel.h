#pragma once

#include "Pipeline/LiveStage.h"
#include "Store/CallModels.h"
#include "Support/Foundation/Date.h"

#include <QObject>
#include <QString>

#include <array>
#include <optional>

namespace corvane {

// The three steps a finished recording goes through, with the current one and its live stage.
class ProcessingStepsModel : public QObject {
    Q_OBJECT

public:
    enum class Step { recorded, transcribing, writingNotes };
    static constexpr std::array<Step, 3> steps{Step::recorded, Step::transcribing, Step::writingNotes};

    // How a step's indicator is drawn beside its title.
    enum class Indicator { done, waiting, progress, spinner };

    static QString title(Step step);
    // By the stage's label first, then by the status; recorded is never current.
    static Step current(CallStatus status, const std::optional<LiveStage>& stage);
    static Indicator indicator(Step step, Step current, const std::optional<LiveStage>& stage);
    // The determinate fraction of the current step's bar, clamped to 0…1; none: indeterminate.
    static std::optional<double> fraction(const std::optional<LiveStage>& stage);
    // "<stage> · 01:15 elapsed" for the current step with a stage, else empty.
    static QString stageLine(const LiveStage& stage, Date now);
    static QString accessibleValue(Step step, Step current, const std::optional<LiveStage>& stage);

    explicit ProcessingStepsModel(QObject* parent = nullptr);

    void set(CallStatus status, std::optional<LiveStage> stage);
    CallStatus status() const { return status_; }
    const std::optional<LiveStage>& stage() const { return stage_; }
    Step current() const { return current(status_, stage_); }

signals:
    void changed();

private:
    CallStatus status_ = CallStatus::transcribing;
    std::optional<LiveStage> stage_;
};

} // namespace corvane
