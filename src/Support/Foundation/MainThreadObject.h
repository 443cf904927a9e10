#pragma once

#include <QCoreApplication>
#include <QObject>

namespace corvane {

// Gives a process-wide object, whichever thread created it, to the main thread, where its signals
// are delivered and its state is read.
template <class T> T* onMainThread(T* object) {
    if (auto* app = QCoreApplication::instance())
        object->moveToThread(app->thread());
    return object;
}

} // namespace corvane
