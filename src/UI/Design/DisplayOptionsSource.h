#pragma once

#include "UI/Design/DisplayOptions.h"

#include <QObject>

namespace corvane {

class DisplaySettings;

// The process's display options: the desktop's settings OR the forced ones. When they change it
// emits changed() (only on a real change) and asks every widget to lay out and draw again, so
// custom widgets that read DisplayOptions::current() in sizeHint() and paintEvent() follow.
// The application creates one over the desktop and makes it current; a test makes its own over
// simulated settings. Main thread only.
class DisplayOptionsSource : public QObject {
    Q_OBJECT

public:
    explicit DisplayOptionsSource(DisplaySettings& desktop, DisplayOptions forced = DisplayOptions::forced(),
                                  QObject* parent = nullptr);
    ~DisplayOptionsSource() override;

    DisplayOptions options() const { return options_; }
    DisplaySettings& desktop() const { return desktop_; }
    DisplayOptions forcedOptions() const { return forced_; }

    // The source made current, or else one over the desktop's settings, made on first use and kept
    // for the life of the process.
    static DisplayOptionsSource& current();
    // Until this source is destroyed or another is made current.
    void makeCurrent();

signals:
    void changed(const DisplayOptions& options);

private:
    void desktopChanged();

    DisplaySettings& desktop_;
    DisplayOptions forced_;
    DisplayOptions options_;
};

} // namespace corvane
