#include "UI/ViewModels/Shell/ActivationPolicy.h"

#include "Support/Desktop/ExternalOpener.h"
#include "Support/Foundation/Log.h"

namespace corvane {

ActivationPolicy::ActivationPolicy(Environment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment)) {}

bool ActivationPolicy::qaMode() const {
    return environment_.qaMode ? environment_.qaMode() : ExternalOpener::qaModeIsActive();
}

void ActivationPolicy::prepare() {
    if (qaMode() || regular_)
        return;
    const auto front = environment_.frontmost ? environment_.frontmost->current() : std::nullopt;
    if (!front)
        previous_.reset();
    else if (front->pid != environment_.ownPid)
        previous_ = front;
    regular_ = true;
    Log::info(QStringLiteral("activation policy: regular"));
}

void ActivationPolicy::opened(QObject* window, const QString& title, bool isPanel, QWindow* handle) {
    if (isPanel || !window)
        return;
    if (environment_.place)
        environment_.place(handle);
    prepare();
    if (!windows_.contains(window)) {
        Log::info(QStringLiteral("window opened: ") + title);
        // A window destroyed without a close still leaves the count.
        connect(window, &QObject::destroyed, this, [this, window] { closed(window); });
    }
    windows_.insert(window, title);
}

void ActivationPolicy::closed(QObject* window) {
    const auto found = windows_.find(window);
    if (found == windows_.end())
        return;
    const QString title = found.value();
    windows_.erase(found);
    disconnect(window, &QObject::destroyed, this, nullptr);
    const int left = int(windows_.size());
    Log::info(QStringLiteral("window closed: %1, %2 still open").arg(title).arg(left));
    if (left != 0 || !regular_)
        return;
    const bool wasActive = environment_.applicationIsActive && environment_.applicationIsActive();
    regular_ = false;
    Log::info(QStringLiteral("activation policy: accessory"));
    if (wasActive && !qaMode() && previous_ && environment_.frontmost)
        environment_.frontmost->activate(*previous_);
    previous_.reset();
}

} // namespace corvane
