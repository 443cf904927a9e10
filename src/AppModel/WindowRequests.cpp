#include "AppModel/WindowRequests.h"

#include "Support/Foundation/Log.h"
#include "Support/Foundation/MainThread.h"

namespace corvane {

WindowRequest WindowRequests::add(WindowRequest::Kind kind) {
    WindowRequest request{std::move(kind), ++serial_};
    queue_.append(request);
    emit queueChanged();
    return request;
}

void WindowRequests::fulfilled(const WindowRequest& request) {
    if (queue_.removeAll(request) > 0)
        emit queueChanged();
}

void WindowRequests::noteTextEntryFocus(bool hasFocus) {
    // The post is dropped with this object.
    MainThread::post(this, [this, hasFocus] {
        if (textEntryHasFocus_ == hasFocus)
            return;
        textEntryHasFocus_ = hasFocus;
        Log::info(QStringLiteral("text entry focus: ") +
                  (hasFocus ? QStringLiteral("true") : QStringLiteral("false")));
        emit textEntryHasFocusChanged();
    });
}

} // namespace corvane
