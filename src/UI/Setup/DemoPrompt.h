#pragma once

#include <QWidget>

namespace corvane {

// The demo's call prompt for a Slack call, on the floating panels' surface: it looks like the
// real prompt, and its buttons and toggle do nothing.
class DemoPrompt : public QWidget {
    Q_OBJECT

public:
    // k: the text scale's factor, for its width of 340 × k.
    explicit DemoPrompt(double k, QWidget* parent = nullptr);
};

} // namespace corvane
