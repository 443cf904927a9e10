#include "Support/Foundation/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace corvane::MainThread {

void post(std::function<void()> action) {
    auto* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, std::move(action), Qt::QueuedConnection);
}

void post(QObject* context, std::function<void()> action) {
    if (!context)
        return;
    QMetaObject::invokeMethod(context, std::move(action), Qt::QueuedConnection);
}

bool isCurrent() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace corvane::MainThread
