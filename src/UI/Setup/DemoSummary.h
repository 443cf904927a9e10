#pragma once

#include <QWidget>

namespace corvane {

// The start of a call's notes in the demo: one decision and two action items, on the stage's
// own background.
class DemoSummary : public QWidget {
    Q_OBJECT

public:
    // width: the base width, times k.
    DemoSummary(bool arrived, double width, double k, QWidget* parent = nullptr);

    static QString decision();
    static QStringList actionItems();

    // The decision and the item rows, in the order they arrive.
    QList<QWidget*> lines() const { return lines_; }

private:
    QList<QWidget*> lines_;
};

} // namespace corvane
