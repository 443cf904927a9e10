#pragma once

#include "AppModel/WindowRequest.h"

#include <QList>
#include <QObject>

namespace corvane {

// The model's queue of requests for the Calls window, and whether a text entry of that window has
// the keyboard focus. Main thread only.
class WindowRequests : public QObject {
    Q_OBJECT

public:
    explicit WindowRequests(QObject* parent = nullptr) : QObject(parent) {}

    const QList<WindowRequest>& queue() const { return queue_; }
    // The serial of the last request made; 0 before the first.
    qint64 serial() const { return serial_; }
    // Increments the serial and appends a request of the kind with it.
    WindowRequest add(WindowRequest::Kind kind);
    // Removes every queued request equal to the one carried out (kind, payload and serial).
    void fulfilled(const WindowRequest& request);

    bool textEntryHasFocus() const { return textEntryHasFocus_; }
    // Published on a later main-thread turn, logged only when it changes.
    void noteTextEntryFocus(bool hasFocus);

signals:
    void queueChanged();
    void textEntryHasFocusChanged();

private:
    QList<WindowRequest> queue_;
    qint64 serial_ = 0;
    bool textEntryHasFocus_ = false;
};

} // namespace corvane
