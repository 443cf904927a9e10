#pragma once

#include "Support/Setup/Failure.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace corvane {

// Everything a failure block shows for a Failure, and what its buttons do.
class FailureBlockModel : public QObject {
    Q_OBJECT

public:
    enum class Mark { attention, paused, exclamation };
    enum class ButtonStyle { prominent, bordered, destructive, link };

    struct Button {
        QString title;
        ButtonStyle style = ButtonStyle::bordered;
        std::optional<Failure::Action> action; // none: the transcript link
        bool operator==(const Button&) const = default;
    };

    struct Plan {
        Mark mark = Mark::attention;
        QString title;
        QString explanation; // empty: not shown
        QString detail;      // empty: not shown
        bool showsProgress = false;
        std::optional<double> progress; // 0…1; none: indeterminate
        QList<Button> buttons;          // the actions, then the transcript link
        bool operator==(const Plan&) const = default;
    };

    using Perform = std::function<void(const Failure::Action&)>;

    FailureBlockModel(Failure failure, std::optional<QString> detail,
                      std::function<void()> transcriptAvailable, Perform perform, QObject* parent = nullptr);

    static Plan plan(const Failure& failure, const std::optional<QString>& detail, bool transcriptAvailable);
    // The sentence to announce when a block comes on screen, or none.
    static std::optional<QString> announcement(const Failure& failure, bool applicationActive);
    // A download value as a bar shows it: clamped to 0…1, none when absent or not finite.
    static std::optional<double> barValue(std::optional<double> progress);

    const Failure& failure() const { return failure_; }
    const Plan& current() const { return plan_; }
    void setFailure(Failure failure);

    // Runs the button's action: its failure action, or the transcript.
    void trigger(const Button& button) const;
    // Once per block, when it first comes on screen.
    void shown(bool applicationActive);

signals:
    void changed();

private:
    Failure failure_;
    std::optional<QString> detail_;
    std::function<void()> transcriptAvailable_;
    Perform perform_;
    Plan plan_;
    bool announced_ = false;
};

} // namespace corvane
