#include "UI/Design/DisplayOptionsSource.h"

#include "Platform/DisplaySettings.h"

#include <QApplication>
#include <QWidget>

namespace corvane {

namespace {
DisplayOptionsSource* currentSource = nullptr;
} // namespace

DisplayOptionsSource::DisplayOptionsSource(DisplaySettings& desktop, DisplayOptions forced, QObject* parent)
    : QObject(parent), desktop_(desktop), forced_(forced), options_(DisplayOptions::of(desktop) | forced) {
    connect(&desktop_, &DisplaySettings::changed, this, &DisplayOptionsSource::desktopChanged);
}

DisplayOptionsSource::~DisplayOptionsSource() {
    if (currentSource == this)
        currentSource = nullptr;
}

DisplayOptionsSource& DisplayOptionsSource::current() {
    if (!currentSource) {
        static DisplaySettings* const desktop = DisplaySettings::system().release();
        static DisplayOptionsSource* const fallback = new DisplayOptionsSource(*desktop);
        currentSource = fallback;
    }
    return *currentSource;
}

void DisplayOptionsSource::makeCurrent() {
    currentSource = this;
}

void DisplayOptionsSource::desktopChanged() {
    const DisplayOptions next = DisplayOptions::of(desktop_) | forced_;
    if (next == options_)
        return;
    options_ = next;
    emit changed(options_);
    if (currentSource != this || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    for (QWidget* widget : QApplication::allWidgets()) {
        widget->updateGeometry();
        widget->update();
    }
}

} // namespace corvane
