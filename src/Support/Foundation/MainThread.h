#pragma once

#include <functional>

class QObject;

namespace corvane::MainThread {

// Queues the action on the main thread's event loop.
void post(std::function<void()> action);
// Queues the action for the context object's thread; it is dropped when the object is destroyed
// before it runs.
void post(QObject* context, std::function<void()> action);
bool isCurrent();

} // namespace corvane::MainThread
