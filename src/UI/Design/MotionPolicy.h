#pragma once

#include "UI/Design/DisplayOptions.h"
#include "UI/Design/Motion.h"
#include "UI/Design/WindowMotion.h"

#include <QObject>
#include <QRect>

#include <functional>
#include <optional>

class QVariantAnimation;
class QWidget;

namespace corvane {

class DisplaySettings;

// How windows move. It follows the desktop's display settings: options() holds reduce motion,
// increase contrast and reduce transparency as the desktop's setting OR forced, and button shapes
// as the forced value only (views read the desktop's button shapes through DisplayOptions).
// optionsChanged() is emitted once for each real change of any field, never when nothing changed.
// The application creates one and makes it shared(); panel code reaches it there. Main thread only.
class MotionPolicy : public QObject {
    Q_OBJECT

public:
    explicit MotionPolicy(DisplaySettings& desktop, DisplayOptions forced = DisplayOptions::forced(),
                          QObject* parent = nullptr);
    ~MotionPolicy() override;

    // The policy made shared, or else one over DisplayOptionsSource::current()'s desktop, made on
    // first use and never destroyed.
    static MotionPolicy& shared();
    void makeShared();

    DisplayOptions options() const { return options_; }

    // The animation a window motion plays: none (an immediate change) under reduced motion or for
    // instant; springs of response 0.25 s (pillResize) or 0.3 s (promptCollapse), damping 1, or
    // Motion::follow.
    static std::optional<Motion> motionFor(WindowMotion motion, bool reduceMotion);

    // changes(progress) moves whatever animates to progress 0…1 of the way; completion runs once,
    // when the changes are complete. Without an animation, changes(1.0) and then completion run
    // before animate returns, and the result is null; otherwise the animation, which runs on Qt's
    // timers and deletes itself when done.
    using Changes = std::function<void(double progress)>;
    QVariantAnimation* animate(WindowMotion motion, Changes changes, std::function<void()> completion = {});

    // Animates the window's geometry to target. alongside runs once, right after the window's
    // first move (under reduced motion: after the move to target, before the completion), so that
    // its own changes and animations go with the move. A new frame animation of the same window takes over
    // from the one running: the old one stops where it is and its completion runs.
    QVariantAnimation* animateFrame(QWidget* window, QRect target, WindowMotion motion,
                                    std::function<void()> alongside = {});

signals:
    void optionsChanged();

private:
    void desktopChanged();
    DisplayOptions fromDesktop() const;

    DisplaySettings& desktop_;
    DisplayOptions forced_;
    DisplayOptions options_;
};

} // namespace corvane
