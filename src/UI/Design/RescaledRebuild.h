#pragma once

#include <functional>

class QEvent;
class QWidget;

namespace corvane {

// Builds a view's parts again when the text scale they were built for changes: on first show
// under its root and when the root's scale changes. Later, never inside the event, since a
// text-scale refresh may still be walking the old parts.
class RescaledRebuild {
public:
    RescaledRebuild(QWidget* view, std::function<void()> rebuild)
        : view_(view), rebuild_(std::move(rebuild)) {}

    // The factor the parts are built for now; call from the rebuild.
    double built();
    // From the view's event(): Polish, Show, FontChange and Design::scaleChange look at the scale.
    void event(QEvent* event);

private:
    bool rescaled() const;

    QWidget* view_;
    std::function<void()> rebuild_;
    double builtFactor_ = 0;
    bool pending_ = false;
};

} // namespace corvane
