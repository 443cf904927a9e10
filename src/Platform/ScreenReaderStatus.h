#pragma once

#include <QObject>

#include <memory>

namespace corvane {

// Whether a screen reader actually runs: the one answer for every view that waits longer or
// says more for one. (The accessibility bus being on is not enough: every AT-SPI client turns it on.)
class ScreenReaderStatus : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~ScreenReaderStatus() override = default;

    virtual bool isRunning() const = 0;

    // The session's: on Linux the ScreenReaderEnabled property of org.a11y.Status on org.a11y.Bus.
    static std::unique_ptr<ScreenReaderStatus> session();

signals:
    void changed();
};

} // namespace corvane
