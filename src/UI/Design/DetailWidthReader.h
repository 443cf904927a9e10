#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QWidget;

namespace corvane {

// Measures the width from a widget's left edge to the right edge of its window's content and
// reports each new whole width, later on the main thread (the pane publishes it as its
// ReadingColumn). Watches the widget and its window for resizes, moves and a new parent.
class DetailWidthReader : public QObject {
    Q_OBJECT

public:
    using Report = std::function<void(double width)>;

    DetailWidthReader(QWidget* measured, Report report);
    ~DetailWidthReader() override;

    void setReport(Report report) { report_ = std::move(report); }

    // The width to report for a content width and the widget's x in window coordinates, or none
    // when it is not positive or equals the last report.
    static std::optional<int> nextReport(double contentWidth, double x, int lastReported);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();
    void reportWidth();

    QPointer<QWidget> measured_;
    QPointer<QWidget> window_;
    Report report_;
    int reported_ = 0;
};

} // namespace corvane
