#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace corvane::test {

// Whether dbus-daemon or python3-dbusmock is missing (the tests that need them skip).
bool dbusmockIsMissing();

// A private D-Bus daemon of the test's own (no service is activated on it), and python3-dbusmock
// services on it; both end with the object.
class MockBus {
public:
    // With an address, the services go on that bus, which someone else runs (an application
    // session's bus); without, on a daemon of its own.
    explicit MockBus(const QString& existingAddress = {});
    ~MockBus();
    MockBus(const MockBus&) = delete;
    MockBus& operator=(const MockBus&) = delete;

    // Empty when the daemon did not start.
    QString address() const { return address_; }

    // Starts `python3 -m dbusmock <arguments>` with busVariable (DBUS_SESSION_BUS_ADDRESS or
    // DBUS_SYSTEM_BUS_ADDRESS) naming this bus. False when it does not start.
    bool startMock(const QStringList& arguments, const char* busVariable);
    bool mockIsRunning() const { return mock_.state() == QProcess::Running; }

private:
    QProcess bus_;
    QProcess mock_;
    QString address_;
};

} // namespace corvane::test
