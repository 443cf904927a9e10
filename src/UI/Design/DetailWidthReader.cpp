#include "UI/Design/DetailWidthReader.h"

#include <QEvent>
#include <QMetaObject>
#include <QWidget>

#include <cmath>

namespace corvane {

DetailWidthReader::DetailWidthReader(QWidget* measured, Report report)
    : QObject(measured), measured_(measured), report_(std::move(report)) {
    measured->installEventFilter(this);
    watchWindow();
    reportWidth();
}

DetailWidthReader::~DetailWidthReader() {
    if (window_ && window_ != measured_)
        window_->removeEventFilter(this);
}

std::optional<int> DetailWidthReader::nextReport(double contentWidth, double x, int lastReported) {
    const double width = std::round(contentWidth - x); // std::round rounds half away from zero
    if (!std::isfinite(width) || width <= 0 || width > 1e9)
        return std::nullopt;
    const int whole = static_cast<int>(width);
    return whole == lastReported ? std::nullopt : std::optional(whole);
}

void DetailWidthReader::watchWindow() {
    QWidget* window = measured_ ? measured_->window() : nullptr;
    if (window == window_)
        return;
    if (window_ && window_ != measured_)
        window_->removeEventFilter(this);
    window_ = window;
    if (window_ && window_ != measured_)
        window_->installEventFilter(this);
}

bool DetailWidthReader::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        if (watched == measured_)
            watchWindow();
        reportWidth();
        break;
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
        reportWidth();
        break;
    default:
        break;
    }
    return false;
}

void DetailWidthReader::reportWidth() {
    if (!measured_ || !window_)
        return;
    const double x = measured_->mapTo(window_, QPoint(0, 0)).x();
    const auto width = nextReport(window_->contentsRect().width(), x, reported_);
    if (!width)
        return;
    reported_ = *width;
    QMetaObject::invokeMethod(
        this,
        [this, value = *width] {
            if (report_)
                report_(value);
        },
        Qt::QueuedConnection);
}

} // namespace corvane
