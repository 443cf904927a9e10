#pragma once

#include <QObject>

namespace corvane {

// Software updates. On Linux the package manager updates the application, so there is no feed:
// the updater never starts, no check can be made and the interface shows its no-updater text.
class Updater : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether a user-initiated check can start now.
    bool canCheckForUpdates() const { return false; }
    // Whether an updater runs; the update controls exist only then.
    bool hasController() const { return false; }
    // Starts the updater if it may run: never here, and it says nothing about it.
    void start() {}

signals:
    void changed();
};

} // namespace corvane
