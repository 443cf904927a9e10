#pragma once

#include <QProcessEnvironment>

namespace corvane {

class DisplaySettings;

// The four accessibility display options as the views read them. Each is the desktop's setting
// OR a value forced by the test harness: CORVANE_TEST_REDUCE_MOTION, CORVANE_TEST_INCREASE_CONTRAST,
// CORVANE_TEST_REDUCE_TRANSPARENCY, CORVANE_TEST_BUTTON_SHAPES, each exactly "1". Views never read
// the platform directly.
struct DisplayOptions {
    bool reducesMotion = false;
    bool increasesContrast = false;
    bool reducesTransparency = false;
    bool showsButtonShapes = false;

    bool operator==(const DisplayOptions&) const = default;

    // Each option true exactly when its variable is "1" ("true", "01" and "" force nothing).
    static DisplayOptions forcedBy(const QProcessEnvironment& environment);
    // forcedBy the process environment, read once: a later change of a variable changes nothing.
    static DisplayOptions forced();
    // The desktop's settings OR forced, from DisplayOptionsSource::current().
    static DisplayOptions current();

    // The desktop's own settings, nothing forced.
    static DisplayOptions of(const DisplaySettings& desktop);

    DisplayOptions operator|(const DisplayOptions& other) const;
};

} // namespace corvane
